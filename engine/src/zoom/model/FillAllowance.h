// The screen a document's elements may cover in one frame, together. Each element's own
// drawing is bounded, but a document can repeat elements without end, and every layer that
// covers the screen is drawn anew each frame: past kScreens screens of cover in a frame, the
// document's further elements are left out of that frame. Containers that draw nothing of
// their own take none of it, so a document is limited by what it paints, not by its tree.
#pragma once

#include <cstdint>

class FillAllowance {
public:
    // A shipped screen paints its area a few times over (a backdrop, panels, their texts).
    static constexpr double kScreens = 32;

    // Takes the area (in screen pixels) for the frame of that pass, the allowance whole again
    // at each new pass; false, taking nothing, past it.
    bool Take(uint64_t pass, double area, double screenArea)
    {
        if (pass != framePass) {
            framePass = pass;
            covered = 0;
        }
        if (covered + area > kScreens * screenArea)
            return false;
        covered += area;
        return true;
    }
    // True only the first time: a document says once that it reached the allowance.
    bool FirstRefusal()
    {
        const bool first = !refused;
        refused = true;
        return first;
    }

private:
    uint64_t framePass = 0;
    double covered = 0;
    bool refused = false;
};
