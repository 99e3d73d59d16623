/*
 * Reads and hands over pixels, an empty rgba meaning no picture.
 */
#include "ScreenPicture.h"

#include "platform/display/cp_glview.h"

#include <utility>

void ScreenPicture::Read(int w, int h)
{
    width = w;
    height = h;
    if (!cp_glReadFramebuffer(w, h, rgba))
        rgba.clear();
}

bool ScreenPicture::TakeInto(ScreenPicture& taker)
{
    if (Empty())
        return false;
    // Moving leaves width and height behind, hence the reset.
    taker = std::move(*this);
    *this = ScreenPicture{};
    return true;
}
