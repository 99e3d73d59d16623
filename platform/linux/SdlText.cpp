/*
 * Turns SDL's UTF-8 into code points and pairs a key press with its own text.
 */
#include "SdlText.h"

#include <SDL.h>
#include <cstring>
#include <iterator>
#include <utf8cpp/utf8.h>

std::u32string decodeUtf8(const char* text)
{
    std::string valid;
    utf8::replace_invalid(text, text + std::strlen(text), std::back_inserter(valid));
    return utf8::utf8to32(valid);
}

std::u32string takeTypedText()
{
    SDL_Event next;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 || next.type != SDL_TEXTINPUT)
        return U"";
    // This filtered get would skip over other events, so the peek has to come first.
    if (SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) != 1)
        return U"";
    return decodeUtf8(next.text.text);
}
