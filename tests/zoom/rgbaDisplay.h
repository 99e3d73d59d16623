// A display backend that converts pictures to 32-bit RGBA without a window or a drawing
// context, for the tests of objects that load pictures.
#pragma once

#include "platform/cp_app.h"
#include "platform/display/cp_screen.h"

inline const PixelFormat kRgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

inline const CP_DISPLAY_BACKEND kRgbaDisplay = {
    [](int, int, int) { return true; },
    [] {},
    [] { return kRgba; },
};

// Switches to the backend for a suite and back after it.
class RgbaDisplaySuite {
public:
    static void Use()
    {
        previousDisplay = cp_getDisplayBackend();
        cp_setDisplayBackend(&kRgbaDisplay);
        cp_switchGraphicsMode(CP_GRAPHICS_OPENGL);
        cp_switchGraphicsMode(CP_GRAPHICS_NONE);
    }
    static void Restore() { cp_setDisplayBackend(previousDisplay); }

private:
    static inline const CP_DISPLAY_BACKEND* previousDisplay = nullptr;
};
