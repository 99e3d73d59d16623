// The jagged path of a lightning bolt and its picture: a random zig-zag from one point to
// another that steps along the line between them while it swings sideways, drawn as a thick
// line into an 8-bit image, softened with a 5 x 5 blur and coloured by a palette that runs
// from the glow's faint edge (value 0) to the core (value 255). The randomness is the engine's
// own generator: the shape is only shown and never decides a match.
#pragma once

#include "platform/display/Palette.h"

#include <cstdint>
#include <vector>

class Image;
struct PixelFormat;

class LightningBolt {
public:
    struct Point {
        int32_t x, y;
    };

    // Frees the path and sets the values of a bolt that has not been configured.
    void Reset();
    void SetRunLength(int32_t minRun, int32_t maxRun);
    void SetJumpLength(int32_t minJump, int32_t maxJump, int32_t maxYDelta);
    void SetVerticalPositions(int32_t start, int32_t top, int32_t center, int32_t bottom);
    void SetColors(uint8_t startRed, uint8_t startGreen, uint8_t startBlue, uint8_t endRed, uint8_t endGreen,
                   uint8_t endBlue, const PixelFormat& format);
    // Builds the path from (x1, y1) to (x2, y2). A range whose upper bound is not above its
    // lower bound takes the lower bound; the path closes at its end point when it would
    // outgrow its array, so steps that never advance cannot hold the game.
    void Generate(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Joins the path's points by lines of that thickness and value, clipped to the image.
    void Render(Image& image, int32_t thickness, uint8_t value) const;
    // Each pass replaces every pixel by its weighted 5 x 5 neighbourhood.
    static void Blur(Image& image, int32_t passes);
    // The image takes the palette and is its own alpha mask.
    void ApplyPalette(Image& image);

    const std::vector<Point>& Points() const { return points; }
    int32_t Count() const { return count; }
    const Palette& Colors() const { return palette; }

private:
    int32_t start = 0, top = 0, center = 0, bottom = 0;
    int32_t minRun = 0, maxRun = 0;
    int32_t minJump = 0, maxJump = 0, maxYDelta = 0;
    std::vector<Point> points; // capacity + 2 entries
    int32_t capacity = 0, count = 0;
    Palette palette;
};
