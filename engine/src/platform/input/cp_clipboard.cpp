/*
 * Reads and writes the clipboard on the UI thread, through SDL when its video part is running and
 * through a mutex-guarded string otherwise.
 */
#include "cp_clipboard.h"

#include "platform/cp_ui.h"

#include <SDL.h>
#include <mutex>

namespace {

std::mutex g_mutex;
std::string g_processClipboard; // the clipboard when no window system is running

std::string withoutCarriageReturns(const char* text)
{
    std::string out;
    // Only a CR directly before an LF is dropped; a lone CR stays. At the last character p[1] is
    // the terminator, so the look ahead stays inside the text.
    for (const char* p = text; *p; ++p)
        if (!(p[0] == '\r' && p[1] == '\n'))
            out += *p;
    return out;
}

bool haveWindowSystem()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

} // namespace

std::string cp_getClipboardText()
{
    std::string text;
    // The lambda writes to a local by reference, so it must have run before this function returns.
    cp_runOnUiThread(
        [&] {
            if (!haveWindowSystem()) {
                std::lock_guard<std::mutex> lock(g_mutex);
                text = g_processClipboard;
                return;
            }
            // SDL allocates the text, and SDL_free must release it.
            if (char* held = SDL_GetClipboardText()) {
                text = withoutCarriageReturns(held);
                SDL_free(held);
            }
        },
        true);
    return text;
}

void cp_setClipboardText(const char* text)
{
    const std::string value = withoutCarriageReturns(text ? text : "");
    cp_runOnUiThread(
        [&] {
            if (!haveWindowSystem()) {
                std::lock_guard<std::mutex> lock(g_mutex);
                g_processClipboard = value;
                return;
            }
            SDL_SetClipboardText(value.c_str());
        },
        true);
}
