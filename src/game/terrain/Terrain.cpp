// Generating the terrain: the column profile of each terrain type and the mask filled below
// it. Every random number comes from the match's shared generator, in exactly the order
// written here, so that two devices draw the same sequence.
#include "Terrain.h"

#include "game/match/gameRandom.h"

#include "platform/cp_app.h"
#include "platform/cp_log.h"

#include <algorithm>
#include <cstring>

namespace {

// The place passed along is this one line, so it does not tell which caller made the draw.
int32_t rnd(int32_t n)
{
    return commonNetRndAt(n, __FILE__, __LINE__);
}

// Below this width the generator's slopes and flat runs could advance by no column at all,
// and its loops would never end.
constexpr int32_t MIN_WIDTH = 320;

// Every solid pixel of a new terrain.
constexpr uint8_t GENERATED_DIRT = 128;

} // namespace

Terrain::~Terrain()
{
    Free();
}

// Also run by the destructor, so a terrain has to be destroyed on the game thread. The pixel
// format, the terrain type and the art bank are kept.
void Terrain::Free()
{
    cp_assertGameThread("Terrain::Free");
    image.Free();
    dirtMask.Free();
    width = height = -1;
    clipRect = {0, 0, 0, 0};
    columns.clear();
    minTop = 0;
    scale = 1.0;
}

bool Terrain::Generate(int32_t w, int32_t h, int32_t type, const PixelFormat& format)
{
    cp_assertGameThread("Terrain::Generate");
    // Checked before Free, so a refused size leaves the old terrain standing.
    if (w < MIN_WIDTH || w > kMaxWidth || h < 1 || h > kMaxHeight) {
        cp_log("Terrain: a terrain of %d x %d is refused (width %d..%d, height 1..%d)\n", w, h, MIN_WIDTH, kMaxWidth,
               kMaxHeight);
        return false;
    }
    pixelFormat = format;
    Free();
    width = w;
    height = h;
    const PixelFormat eightBit = PixelFormat::Make(8, 0, 0, 0, 0);
    if (!dirtMask.Create(w, h, &eightBit)) {
        // The size is already set here; Free puts it back to -1 so that Exists() answers false.
        Free();
        return false;
    }
    clipRect = {0, 0, w - 1, h - 1};
    // The highest row the slopes may reach: 109 for a height of 425. The scale is 1.25 for a width
    // of 800.
    minTop = int32_t(h * 0.2583);
    scale = w / 640.0;
    columns.assign(size_t(w), TerrainColumn{});
    // Stored before the random type is resolved, so Type() goes on answering TERRAIN_RANDOM.
    terrainType = type;

    if (type == TERRAIN_RANDOM)
        type = rnd(4);
    BuildProfile(type);

    int32_t lowest = 0;
    for (const TerrainColumn& c : columns)
        lowest = std::max(lowest, c.top);
    // Rows count downwards, so the lowest ground is the largest top. At height 425 ground is 425 -
    // 72 = 353; if the lowest top is 300, every column moves down by 53, which keeps the shape.
    // Ground already that low is not raised.
    const int32_t ground = h - int32_t(minTop / 1.5);
    if (lowest < ground)
        for (TerrainColumn& c : columns)
            c.top += ground - lowest;

    for (int32_t i = 0; i < w; ++i)
        for (int32_t y = std::max(columns[size_t(i)].top, 0); y < h; ++y)
            dirtMask.pixels[size_t(y) * size_t(dirtMask.pitch) + size_t(i)] = GENERATED_DIRT;

    PaintStrata();
    return true;
}

void Terrain::BuildProfile(int32_t type)
{
    switch (type) {
    case TERRAIN_HILL: ProfileA(); break;
    case TERRAIN_VALLEY:
        ProfileA();
        // Mirrors the hill top to bottom: at height 425 a top of 300 becomes 125, while 371
        // becomes 54 and is held at minTop, 109.
        for (TerrainColumn& c : columns)
            c.top = std::max(minTop, height - c.top);
        break;
    case TERRAIN_CLIFF: ProfileB(); break;
    case TERRAIN_FLATS: ProfileC(); break;
    default: break; // every top stays 0: flat ground once lowered
    }
}

// A straight slope to the right of column i; the ground falls away towards the nearer edge.
// Answers the last column written.
int32_t Terrain::AddSlope(int32_t i, double x)
{
    const int32_t dir = i >= width / 2 ? 1 : -1;
    double len = scale * (rnd(10) + 2);
    // Steepness below 1 is widened to 1, since it is cut to a whole number for the draw's bound
    // and would otherwise make it 0. A scale of 0.5 thus draws with a bound of 2.
    const double xs = x < 1 && x > -1 ? (x < 0 ? -1.0 : 1.0) : x;
    int32_t rise = dir * rnd(2 * int32_t(xs));
    // The second draw is made only when the first misses, so the count of numbers used depends on
    // their values; reordering these tests changes all the ground that follows.
    if (rnd(20) == 1)
        rise = rise * -2;
    else if (rnd(6) == 1)
        rise = dir * (rnd(4) + 2);
    // At the last column the length becomes 0: the loop does not run, nothing is divided by it,
    // and i comes back unchanged.
    if (len + i >= width)
        len = width - i - 1;
    double y = columns[size_t(i)].top;
    for (int32_t c = i + 1; c <= i + len; ++c) {
        // y keeps the fraction, so a gentle rise still adds up: 4 over a length of 6.25 is 0.64 a
        // column. Only the stored top is cut and clamped, to 109..371 at height 425.
        y = y + rise / len;
        columns[size_t(c)].top = std::min(std::max(int32_t(y), minTop), height - minTop / 2);
    }
    return i + int32_t(len);
}

int32_t Terrain::FlatRun(int32_t i)
{
    int32_t n = int32_t(scale * (rnd(10) + 5));
    if (i + n >= width)
        n = width - 1 - i;
    for (int32_t c = i + 1; c <= i + n; ++c)
        columns[size_t(c)].top = columns[size_t(i)].top;
    return n > 0 ? i + n : i;
}

void Terrain::ProfileA()
{
    columns[0].top = int32_t((rnd(60) + height) * 0.66);
    const int32_t third = int32_t(width * 0.331);
    const int32_t twoThirds = int32_t(width * 0.66);
    const int32_t sixth = int32_t(width * 0.1656);
    const int32_t edge = int32_t(width * 0.83);
    int32_t i = 0;
    // A draw whose position test fails leaves i where it is and the loop draws again; that number
    // is used up all the same. The flat run has no such test, so the walk can go on from any
    // column.
    while (width > 1 && i < width - 1) {
        const int32_t m = rnd(6);
        if (m == 0) {
            i = FlatRun(i);
        } else if (m == 1 || m == 2) {
            if (i < third || i > edge)
                i = AddSlope(i, scale * 5);
        } else if (m == 3) {
            // The steepest slopes start only in the middle third. The test covers the first of the
            // three; the others may run past it.
            if (third < i && i < twoThirds) {
                i = AddSlope(i, scale * 15);
                i = AddSlope(i, scale * 25);
                i = AddSlope(i, scale * 15);
            }
        } else if (sixth < i && i < edge) {
            i = AddSlope(i, scale * 5);
            i = AddSlope(i, scale * 15);
            i = AddSlope(i, scale * 5);
        }
    }
}

void Terrain::ProfileB()
{
    columns[0].top = height - minTop;
    int32_t i = 0;
    while (i < int32_t(width * 0.3)) {
        const int32_t m = rnd(6);
        if (m <= 1)
            i = FlatRun(i);
        else if (m == 5)
            i = AddSlope(i, scale);
    }
    // Steep slopes with no flat runs make the cliff. Each starts left of the middle, where
    // AddSlope mostly climbs.
    while (i < int32_t(width * 0.4921))
        i = AddSlope(i, scale * 12);
    while (i < width - 1) {
        const int32_t m = rnd(6);
        if (m <= 1)
            i = FlatRun(i);
        else if (m == 5)
            i = AddSlope(i, int32_t(scale));
    }
    // Half the time the profile is mirrored left to right, so the cliff can face either way.
    if (rnd(2) == 1 && width > 1)
        for (int32_t k = 0; k < width / 2; ++k)
            std::swap(columns[size_t(k)].top, columns[size_t(width - 1 - k)].top);
    for (TerrainColumn& c : columns)
        c.top = std::max(c.top, minTop);
}

void Terrain::ProfileC()
{
    columns[0].top = int32_t((height + rnd(40)) * 0.625);
    int32_t i = 0;
    while (i < width - 1) {
        const int32_t m = rnd(8);
        // Unlike in the other profiles, no draw is idle here: each adds a flat run or a gentle
        // slope.
        if (m <= 1)
            i = FlatRun(i);
        else
            i = AddSlope(i, scale);
    }
    for (TerrainColumn& c : columns)
        c.top = std::max(c.top, minTop);
}

uint8_t Terrain::MaskAt(int32_t x, int32_t y) const
{
    if (width <= 0 || !dirtMask.pixels)
        return 0;
    // A point outside reads the nearest edge pixel: in 800 x 425, (-5, 500) reads (0, 424).
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return dirtMask.pixels[size_t(y) * size_t(dirtMask.pitch) + size_t(x)];
}
