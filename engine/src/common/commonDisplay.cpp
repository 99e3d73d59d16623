/*
 * Requests video modes at the sizes kept in the engine store and searches the platform's mode
 * list. The graphics mode decides the path: 2 passes the change straight to the platform, 3 may
 * request a stored size, and others do nothing. The searches read a new copy of the mode list on
 * each call.
 */
#include "commonDisplay.h"

#include "commonInput.h"
#include "commonServices.h"
#include "commonState.h"

#include "core/formats/Preferences.h"
#include "platform/display/cp_screen.h"

#include <vector>

namespace {

std::vector<CP_DISPLAY_MODE> platformModes()
{
    // A negative count is raised to zero first, since as a size_t it would become enormous.
    std::vector<CP_DISPLAY_MODE> modes(size_t(std::max(cp_getNumDisplayModes(), 0)));
    for (size_t i = 0; i < modes.size(); ++i)
        cp_getDisplayMode(int(i), &modes[i]);
    return modes;
}

int currentModeFlags()
{
    // Bit 1 is left free for setCommonFullscreen to add: resizable with vsync gives 10, and 11
    // once fullscreen is requested.
    return (cp_isResizable() ? 2 : 0) | (cp_isDesktopRes() ? 4 : 0) | (cp_getVsync() ? 8 : 0);
}

void requestStoredMode(const char* kind, int flags)
{
    Preferences& store = getCommonEngineStore();
    const std::string prefix = std::string("engine.res.") + kind;
    cp_setVideoMode(store.GetInt((prefix + ".width").c_str()), store.GetInt((prefix + ".height").c_str()),
                    commonState().config.colorDepth, flags);
    if (commonState().config.videoModeCallback)
        commonState().config.videoModeCallback();
    // Sizes already waiting are laid out before this returns, not at a later event.
    takeWaitingScreenSizes();
}

} // namespace

void setCommonFullscreen(int fullscreen)
{
    const int mode = cp_getGraphicsMode();
    if (mode == 2)
        cp_setFullscreen(fullscreen);
    if (mode != 3)
        return;
    requestStoredMode(fullscreen == 1 ? "fullscreen" : "windowed", currentModeFlags() | fullscreen);
}

void setCommonDesktopRes(int desktopRes)
{
    const int mode = cp_getGraphicsMode();
    if (mode == 2)
        cp_setDesktopRes(desktopRes);
    if (mode != 3)
        return;
    if (!cp_isFullscreen()) {
        cp_setDesktopRes(desktopRes);
        return;
    }
    // Re-requests the fullscreen size with the current flags.
    requestStoredMode("fullscreen", currentModeFlags());
}

bool findCommonDisplayMode(int* index, int width, int height, int bitsPerPixel)
{
    const std::vector<CP_DISPLAY_MODE> modes = platformModes();
    // Without a match, *index is left untouched.
    for (size_t i = 0; i < modes.size(); ++i) {
        if (modes[i].width == width && modes[i].height == height && modes[i].bitsPerPixel == bitsPerPixel) {
            *index = int(i);
            return true;
        }
    }
    return false;
}

int stepDisplayMode(const CP_DISPLAY_MODE* modes, int count, int index, int direction)
{
    // Also covers an empty list, so the remainder below never divides by zero.
    if (index < 0 || index >= count)
        return index;
    const CP_DISPLAY_MODE& m = modes[index];
    // Adding count keeps the remainder from going negative: with 5 modes, stepping back from 0
    // gives (0 - 1 + 5) % 5 = 4. The walk ends on returning to index, at once when there is a
    // single mode.
    for (int j = (index + direction + count) % count; j != index; j = (j + direction + count) % count) {
        const bool otherSize = modes[j].width != m.width || modes[j].height != m.height;
        if (otherSize && modes[j].bitsPerPixel == m.bitsPerPixel)
            return j;
    }
    return index;
}

int prevCommonDisplayMode(int index)
{
    const std::vector<CP_DISPLAY_MODE> modes = platformModes();
    return stepDisplayMode(modes.data(), int(modes.size()), index, -1);
}

int nextCommonDisplayMode(int index)
{
    const std::vector<CP_DISPLAY_MODE> modes = platformModes();
    return stepDisplayMode(modes.data(), int(modes.size()), index, 1);
}
