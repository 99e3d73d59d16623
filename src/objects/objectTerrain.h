// The match's terrain as the weapon objects touch it: the dirt mask read with its coordinates
// clamped into the terrain (a terrain without pixels reads air everywhere), and cells written
// into the mask and the colour image, clipped to the terrain. Game thread only.
#pragma once

#include <cstdint>

class Image;

// How far the rectangle that a dirt-moving object hands to dirt fall reaches past the dirt it
// moved.
constexpr int DIRT_ZONE_MARGIN = 6;

int32_t objectTerrainWidth();
int32_t objectTerrainHeight();
// The mask byte at (x, y), each clamped into the terrain; 0 (air) without a terrain.
uint8_t terrainMaskAt(int32_t x, int32_t y);
// The dirt mask for the surface walks; an image without pixels while there is no terrain.
const Image& objectTerrainMask();
// Writes the mask value and the colour of one cell; nothing outside the terrain.
void putTerrainMask(int32_t x, int32_t y, uint8_t value);
void putTerrainColor(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b);
