// A picture of the screen (RGBA rows, top row first) with the size it was read at: what a run's
// screenshot writes, kept by the view that presented it. Game thread.
#pragma once

#include <cstdint>
#include <vector>

struct ScreenPicture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    // The current framebuffer at that size; no picture when it cannot be read.
    void Read(int w, int h);
    bool Empty() const { return rgba.empty(); }
    // Hands the picture over, leaving none; false when there was none.
    bool TakeInto(ScreenPicture& taker);
};
