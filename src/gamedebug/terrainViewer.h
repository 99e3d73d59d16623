// What the Terrain Viewer window does to the live terrain, apart from its drawing: the picture
// of the dirt mask with its overlays, painting dirt of any kind and colour, and saving and
// restoring the whole terrain (mask, colours and tank poses) through three files of the
// temporary folder. Game thread only, between two updates of the match.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Terrain;

// The picture's size and the texture that holds it.
constexpr int TERRAIN_PICTURE_WIDTH = 800;
constexpr int TERRAIN_PICTURE_HEIGHT = 425;
constexpr int TERRAIN_TEXTURE_WIDTH = 1024;
constexpr int TERRAIN_TEXTURE_HEIGHT = 512;

// 800 x 425 pixels of 32-bit RGBA, bytes R, G, B, A in memory, rows top first.
struct TerrainPicture {
    std::vector<uint32_t> pixels;
    void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b);
    void Blend(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    uint32_t At(int x, int y) const;
};

struct TerrainOverlays {
    bool tanks = true;
    bool dirtFall = false;
    bool dirtZones = false;
    bool dirtHolds = false;
};

// The mask through the viewer's palette (a grey ramp; bit 64 full red, bit 32 full green, any
// of the bits 16 to 1 full blue), then the overlays: a white cross on every tank, the dirt
// fall's bounds of every falling column, red and green, the top and bottom of every run of
// two or more solid pixels, red and green, and the held dirt zones in blue.
void buildTerrainPicture(const Terrain& terrain, const TerrainOverlays& overlays, TerrainPicture& picture);

struct TerrainBrush {
    bool circle = false;
    float size = 7;           // pixels, 1 to 36
    uint8_t flags = 128;      // the mask byte painted
    float colour[4] = {0, 0.5f, 0, 1}; // RGBA, 0 to 1
};

// The brush's outline into the picture around the terrain point.
void outlineTerrainBrush(const TerrainBrush& brush, int x, int y, TerrainPicture& picture);
// Paints the brush into the mask and the colour image at the terrain point; the changed
// rectangle goes to the terrain texture.
void paintTerrainBrush(Terrain& terrain, const TerrainBrush& brush, int x, int y);

// The three files in the folder: "terrain_viewer_saved_mask.bmp",
// "terrain_viewer_saved_image.png" and "terrain_viewer_saved_tankstate.bin" (five doubles a tank).
void saveTerrainState(const Terrain& terrain, const std::string& folder);
// Mask and colours only when both files are 800 x 425; the tanks whenever their file opens,
// as many as it holds.
void restoreTerrainState(Terrain& terrain, const std::string& folder);

// A name the "Save Terrain" button may write into the chosen folder: not empty, no separator,
// no "..".
bool isPlainFileName(const char* name);
