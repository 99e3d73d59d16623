// Colour ramps written into 32-bit RGBA pixel rows, and a four-byte colour store.
#pragma once

#include <cstdint>

// Writes |x1 - x0| + 1 pixels from x0 towards x1, red, green and blue stepping from the first
// colour; the last pixel stops one step short of the second colour. Alpha is left alone.
uint8_t* fillGradientSpan(uint8_t* row, int x0, int x1, uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1,
                          uint8_t b1);
uint8_t* setRGBA(uint8_t* rgba, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
