// One plasma layer's colours on the GPU. The tiles that a drawing pass of the layer hands over
// are converted through the layer's palette into an RGBA texture laid out like the terrain and
// drawn as textured quads, one target pixel per layer pixel at the tile's mapped corner: a
// software rasteriser fills a quad far faster than a point per lit pixel. Only the tiles of the
// current pass are drawn, so what an earlier pass left in the texture never shows. Game thread
// only; needs the drawing back end for the texture.
#pragma once

#include <cstdint>
#include <vector>

struct PlasmaColor;

class PlasmaTexture {
public:
    PlasmaTexture() = default;
    PlasmaTexture(const PlasmaTexture&) = delete;
    PlasmaTexture& operator=(const PlasmaTexture&) = delete;
    ~PlasmaTexture();

    // Starts a pass over a layer of width x height terrain pixels coloured by `palette`
    // (256 entries): a non-zero value v takes entry v's colour, 0 stays transparent.
    void Begin(const PlasmaColor* palette, int width, int height);
    // A tile of the layer: (x, y, w, h) in terrain pixels of `pixels` (the layer image, whose
    // pixel (x + 1, y + 1) is terrain pixel (x, y)), drawn with its top-left corner at
    // (screenX, screenY) of the current target.
    void AddTile(const uint8_t* pixels, int pitch, int x, int y, int w, int h, int screenX, int screenY);
    // Sends the pass's last tiles and draws them all in one blend mode.
    void Draw(int blendMode);
    // Gives the texture back; the next pass makes a new one.
    void Free();

private:
    struct Tile {
        int x, y, w, h, screenX, screenY;
    };

    bool ensureTexture(int width, int height);
    // Converts the run of neighbouring tiles and sends it to the texture.
    void sendRun();

    int texture = -1;
    int textureWidth = 0, textureHeight = 0;
    bool usable = false;
    bool refused = false; // until Free: the back end would not make the texture
    uint32_t colours[256] = {};
    std::vector<Tile> tiles;
    // Tiles side by side in one tile row go to the texture in one upload.
    const uint8_t* runPixels = nullptr;
    int runPitch = 0;
    int runX = 0, runY = 0, runW = 0, runH = 0;
    std::vector<uint32_t> packed;
};
