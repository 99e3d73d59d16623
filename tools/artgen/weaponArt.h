// The pictures that weapon objects stamp: soft 8-bit heat spots for the flames and clouds the
// plasma layers blur, and lumps of rock for debris, as an 8-bit dirt mask with a colour
// picture of the same shape. The same arguments always give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

// width x height values, rows top to bottom: `peak` at the centre of the ellipse that fills the
// picture, falling to 0 at its rim and outside it, roughened by seeded noise so that frames of
// one series differ. A `lift` above 0 moves the hottest point up by that part of the height,
// as in a flame.
std::vector<uint8_t> drawHeatSpot(int width, int height, int peak, double lift, uint32_t seed);

// A lump of rock with a ragged outline filling most of the picture: the mask is 1 inside and 0
// outside; the colour picture (RGBA, 4 bytes a pixel) is `rgb` shaded by light from the top
// left and speckled, opaque inside and clear outside.
struct RockPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> mask;
    std::vector<uint8_t> rgba;
};
RockPicture drawRock(int width, int height, uint32_t rgb, uint32_t seed);
