// The destructible landscape of a match. It keeps two pictures of the same ground: the dirt
// mask (one byte per pixel, 0 air, anything else solid), which is all the simulation reads,
// and the colour image in the display's format, painted in strata that follow the surface,
// which is what is drawn. It is generated from the match's shared random generator, so two
// devices given the same seed build the same ground, and its mask travels as zlib snapshots.
// Game thread only.
#pragma once

#include "graphics/raster/ClipRect.h"
#include "graphics/images/Image.h"
#include "platform/display/PixelFormat.h"

#include <cstdint>
#include <vector>

class BankFile;
class StateHash;

// One pixel column. The generator writes top (the first solid row); the dirt fall owns the
// rest and reuses top for the falling run once dirt starts to fall.
struct TerrainColumn {
    uint8_t falling = 0;
    int32_t top = 0;
    int32_t fallTop = 0;
    int32_t fallBottom = 0;
    uint8_t dirty = 0;
    int32_t dirtyTop = 0;
    int32_t dirtyBottom = 0;
};

enum TerrainType {
    TERRAIN_HILL = 0,   // profile A
    TERRAIN_VALLEY = 1, // profile A upside down
    TERRAIN_CLIFF = 2,  // profile B
    TERRAIN_FLATS = 3,  // profile C
    TERRAIN_RANDOM = 4, // one of the four, drawn first
};

class Terrain {
public:
    // The largest terrain this build makes; the game's is 800 x 425.
    static constexpr int32_t kMaxWidth = 4096;
    static constexpr int32_t kMaxHeight = 4096;

    Terrain() = default;
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // Builds a new terrain: the mask from the type's profile, then the painted strata. A size
    // outside 1 .. kMaxWidth x 1 .. kMaxHeight is refused with a log line and leaves the
    // terrain as it was (false). A type outside 0..4 gives flat ground.
    bool Generate(int32_t width, int32_t height, int32_t type, const PixelFormat& format);
    // Frees both images and the columns; the terrain is empty (size -1) again.
    void Free();
    // Converts the colour image to another display format; false when that fails.
    bool Reformat(const PixelFormat& format);

    // The mask as one zlib stream into the buffer: its compressed length, or -1 when it does
    // not fit (or there is no terrain).
    int32_t SaveSnapshot(uint8_t* buffer, int32_t capacity) const;
    // Inflates a snapshot into the mask; true only when exactly the mask's size came out. A
    // snapshot that is corrupt, short or too long leaves the mask as it was. The colour image
    // is not repainted: the mask alone decides what shows.
    bool RestoreSnapshot(const uint8_t* data, int32_t length);
    // Whether the snapshot holds exactly the current mask.
    bool CompareSnapshot(const uint8_t* data, int32_t length) const;

    // Tint and flag the solid pixels of a square of side 2r - 1 around (x, y): A sets bit 0x40
    // (bouncy dirt, painted 248, 37, 251), B bit 0x20 (glue, painted 233, 233, 0), each at
    // opacity 200 and clearing the other bit.
    void MarkSquareA(int32_t x, int32_t y, int32_t r);
    void MarkSquareB(int32_t x, int32_t y, int32_t r);

    // The 8-bit images of the strata ("rock1" ... "rock6"); without them the strata are
    // shaded black. Not owned.
    void SetArtBank(const BankFile* bank) { artBank = bank; }

    // Adds the size, the mask, the colour image and the columns.
    void Hash(StateHash& hash) const;

    bool Exists() const { return width > 0; }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    int32_t MinTop() const { return minTop; }
    double Scale() const { return scale; }
    int32_t Type() const { return terrainType; }
    const ClipRect& Clip() const { return clipRect; }
    Image& Mask() { return dirtMask; }
    const Image& Mask() const { return dirtMask; }
    Image& ColorImage() { return image; }
    const Image& ColorImage() const { return image; }
    std::vector<TerrainColumn>& Columns() { return columns; }
    const std::vector<TerrainColumn>& Columns() const { return columns; }
    // The mask value at (x, y), both clamped into the terrain; 0 (air) without a terrain.
    uint8_t MaskAt(int32_t x, int32_t y) const;

private:
    struct StrataLayer;

    void BuildProfile(int32_t type);
    void ProfileA();
    void ProfileB();
    void ProfileC();
    int32_t AddSlope(int32_t i, double x);
    int32_t FlatRun(int32_t i);
    void PaintStrata();
    void ComputeStrata(std::vector<StrataLayer>& layers) const;
    void DrawStrata(const std::vector<StrataLayer>& layers);
    void MarkSquare(int32_t x, int32_t y, int32_t r, uint8_t bit, uint8_t red, uint8_t green, uint8_t blue);
    // The mask's bytes, rows with their padding: what a snapshot holds.
    int32_t MaskBytes() const { return dirtMask.pitch * height; }

    PixelFormat pixelFormat = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    Image image;
    Image dirtMask;
    int32_t width = -1;
    int32_t height = -1;
    ClipRect clipRect = {0, 0, 0, 0};
    std::vector<TerrainColumn> columns;
    int32_t minTop = 0;
    double scale = 1.0;
    int32_t terrainType = 0;
    const BankFile* artBank = nullptr;
};
