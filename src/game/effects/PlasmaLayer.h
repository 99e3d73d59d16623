// A plasma layer: an 8-bit picture the size of the terrain plus a one-pixel frame, into which
// weapon objects stamp small 8-bit images. At a fixed rate the layer blurs its content with
// one of five kernels, so stamped values spread, drift and fade to 0 by integer truncation.
// Only tiles that hold non-zero values are blurred and drawn; the game view draws them by
// mapping values through a palette.
//
// Layer pixel (x + 1, y + 1) belongs to terrain pixel (x, y); the frame stays 0 and acts as a
// cold border.
#pragma once

#include "graphics/raster/ClipRect.h"
#include "graphics/images/Image.h"

#include <cstdint>
#include <functional>
#include <vector>

class StateHash;

class PlasmaLayer {
public:
    using StepCallback = std::function<void()>;
    // The layer's pixels and pitch, and a tile's position and size in terrain pixels.
    using TileCallback = std::function<void(uint8_t* pixels, int pitch, int x, int y, int width, int height)>;

    PlasmaLayer() = default;
    PlasmaLayer(const PlasmaLayer&) = delete;
    PlasmaLayer& operator=(const PlasmaLayer&) = delete;

    // A zeroed layer for a terrain of width x height, in mode 0 without tiles and without
    // callbacks, stepping `rate` times a second.
    void Init(int width, int height, int iterations, int kernel, double rate);
    // Mode 1 works on tiles, first of 8 x 8.
    void SetMode(int newMode);
    // A size below 1 is refused with a log line.
    void SetTileSize(int width, int height);
    void AddStepCallback(StepCallback callback);
    void AddTileCallback(TileCallback callback);

    // Stamps an 8-bit image whose top-left corner (after its drawing offsets) lands at terrain
    // (x, y), clipped to the inner area, and marks the area for the next step. Images of
    // another depth are refused.
    enum class StampMode { Copy, Transparent, Fill };
    void StampImage(const Image& image, int x, int y, StampMode how, uint8_t value);

    // Turns game time into steps: the step callbacks, then (in mode 1) the tile update.
    void Update(double step);
    // Hands every active tile to the current (newest) tile callback.
    void Flush();
    // Empties the active tiles and forgets the marked areas; the active flag stays until the
    // next step.
    void Clear();
    bool IsActive() const { return active; }
    // Whether a tile is flagged: the tiles that Flush would hand out.
    bool HasLitTiles() const;
    // What decides the layer's next steps, and so whether it holds a shot open: its pixels,
    // tiles and marked areas, its rate, passes and kernel, and the time it has not stepped yet.
    void Hash(StateHash& hash) const;

    Image pixels;
    int32_t mode = 0;
    int32_t tilesAcross = 0, tilesDown = 0;
    int32_t tileWidth = 0, tileHeight = 0;
    Image tileFlags; // one byte per tile, row-major: not 0 = active
    int32_t tileCount = 0, tileTableSize = 0;
    std::vector<ClipRect> tiles; // inclusive layer pixels, row-major
    std::vector<ClipRect> dirtyRects;
    std::vector<ClipRect> rectModeList;
    std::vector<StepCallback> stepCallbacks;
    std::vector<StepCallback> afterUpdateCallbacks;
    std::vector<TileCallback> tileCallbacks;
    double stepPeriod = 0; // seconds per step
    double timeAccumulator = 0;
    int32_t iterations = 0;
    int32_t kernel = 0;
    bool active = false;

private:
    void updateTiles();
    void markDirtyTiles();
    void spread();
    void blur();
    bool edgeHasHeat(const ClipRect& tile, int side) const;
    uint8_t& flag(int i, int j) { return tileFlags.pixels[size_t(j) * size_t(tileFlags.pitch) + size_t(i)]; }
};

// The stamps of the weapon objects: every pixel, the non-zero pixels, or `value` where the
// image is not 0.
void stampTerrainImageCopy(PlasmaLayer& layer, const Image& image, int x, int y);
void stampTerrainImage(PlasmaLayer& layer, const Image& image, int x, int y);
void stampTerrainImageFill(PlasmaLayer& layer, const Image& image, int x, int y, uint8_t value);
