// Rubber and glue painted into the terrain's dirt: the solid pixels of a square get the dirt
// mask's bouncy bit 0x40 or glue bit 0x20 (each clears the other) and their colour is blended
// towards the kind's own. Game thread only.
#pragma once

#include <cstdint>

constexpr uint8_t DIRT_GLUE_BIT = 0x20;
constexpr uint8_t DIRT_RUBBER_BIT = 0x40;

// Over the square of side 2t - 1 centred on (x, y): nothing for t below 1 or a first row or
// column above the terrain's top or left; the square stops at the terrain's right and bottom.
void markBouncyDirt(int32_t x, int32_t y, int32_t thickness);
void markGlueDirt(int32_t x, int32_t y, int32_t thickness);
