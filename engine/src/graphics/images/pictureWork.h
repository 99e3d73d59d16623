// What making pictures from files costs, in the steps of the SVG drawing-cost count (a
// nanosecond or a few of one core each), for a caller that bounds the pictures of a whole
// document together rather than each alone: every file tried costs its opening and its bytes
// (read, parsed or inflated), every picture its pixels (decoded or drawn into, converted,
// kept and packed onto a sheet), and an SVG picture the steps of its drawing on top.
#pragma once

#include <cstdint>
#include <limits>

constexpr uint64_t kPictureFileSteps = uint64_t(1) << 16;
constexpr uint64_t kPictureByteSteps = 4;
constexpr uint64_t kPicturePixelSteps = 32;

// The steps of trying a file of the size; a negative size counts as 0.
inline uint64_t pictureFileSteps(int64_t bytes)
{
    return kPictureFileSteps + (bytes > 0 ? uint64_t(bytes) : 0) * kPictureByteSteps;
}

// The steps of the pixels of a picture of the size, drawing left out; a negative side counts
// as 0.
inline uint64_t picturePixelSteps(int64_t width, int64_t height)
{
    const uint64_t w = width > 0 ? uint64_t(width) : 0, h = height > 0 ? uint64_t(height) : 0;
    return w * h * kPicturePixelSteps;
}

// The work one load may take and what it took. A loader spends every part as it goes,
// whether the picture is made in the end or not, and refuses a part that would take `taken`
// past `limit` before doing it (overLimit then tells the caller that the limit refused it,
// not the file).
struct PictureWork {
    uint64_t limit = std::numeric_limits<uint64_t>::max();
    uint64_t taken = 0;
    bool overLimit = false;

    // Spends the steps when they fit, else marks the load refused.
    bool Take(uint64_t steps)
    {
        if (overLimit || taken > limit || steps > limit - taken) {
            overLimit = true;
            return false;
        }
        taken += steps;
        return true;
    }
    uint64_t Left() const { return taken < limit ? limit - taken : 0; }
};
