#include "DisplayLoss.h"

#include "platform/cp_log.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>
#include <unistd.h>

namespace {

int onLostDisplay(Display*)
{
    cp_log("Display: the connection to the X server is lost; the game ends\n");
    // Nothing can draw or answer any more; the exit handlers would run beside the game thread.
    _exit(1);
}

} // namespace

void endOnLostDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        XSetIOErrorHandler(onLostDisplay);
}
