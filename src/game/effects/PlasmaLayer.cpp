/*
 * Runs a small heat simulation on an 8-bit picture, working only in the tiles flagged as awake.
 * StampImage writes pixels and queues the touched area in dirtyRects; Update turns elapsed time
 * into fixed steps, and each step runs the step callbacks and, in mode 1, flags the queued areas,
 * wakes neighbours and blurs. A tile whose blur sums to 0 goes back to sleep, and Flush hands the
 * tiles still flagged to the drawing callback. Init must come first, then the mode and tile size,
 * which read the picture's dimensions, and then the callbacks, which Init empties.
 */
#include "PlasmaLayer.h"

#include "core/StateHash.h"
#include "platform/cp_log.h"

#include <algorithm>
#include <cstring>

namespace {

enum Side { Top, Bottom, Left, Right };

// One blur pass over a tile, in place, row by row: the left and upper neighbours already hold
// their new values. Answers the sum of the new values.
template <int Kernel>
uint32_t blurTile(uint8_t* base, int pitch, const ClipRect& t)
{
    uint32_t sum = 0;
    for (int y = t.y1; y <= t.y2; ++y) {
        // Tiles lie inside the one-pixel frame, so the neighbours read below exist even for the
        // outermost tile and need no bounds test. A tile that reached into the frame would read
        // outside the picture.
        uint8_t* row = base + size_t(y) * size_t(pitch);
        const uint8_t* up = row - pitch;
        const uint8_t* down = row + pitch;
        for (int x = t.x1; x <= t.x2; ++x) {
            // A lone 200 under kernel 2: the pixel to its left reads R = 200 and becomes 50, the
            // pixel itself becomes (50 + 200) >> 2 = 62, and the one to its right (62 + 0) >> 2 =
            // 15.
            const unsigned L = row[x - 1], p = row[x], R = row[x + 1], U = up[x], D = down[x];
            unsigned v;
            if constexpr (Kernel == 1)
                v = (L + p + R + U + D) / 5; // even spread
            else if constexpr (Kernel == 2)
                v = (L + p + R + D) >> 2; // drawn from below: rises
            else if constexpr (Kernel == 3)
                v = (L + p + R + U) >> 2; // sinks
            else if constexpr (Kernel == 4)
                v = (p + R + U + D) >> 2; // moves left
            else
                v = (L + p + U + D) >> 2; // moves right
            row[x] = uint8_t(v);
            // No value is negative, so the sum is 0 exactly when the whole tile is 0; blur relies
            // on this to put the tile to sleep.
            sum += v;
        }
    }
    return sum;
}

} // namespace

void PlasmaLayer::Init(int width, int height, int newIterations, int newKernel, double rate)
{
    pixels.CreateDefault(width + 2, height + 2);
    mode = 0;
    // With tileCount at 0, updateTiles, Flush and HasLitTiles return early, so the freed flags are
    // not read until SetTileSize has built a new grid.
    tilesAcross = tilesDown = 0;
    tileWidth = tileHeight = 0;
    tileCount = tileTableSize = 0;
    tiles.clear();
    tileFlags.Free();
    dirtyRects.clear();
    rectModeList.clear();
    stepCallbacks.clear();
    afterUpdateCallbacks.clear();
    tileCallbacks.clear();
    // A rate of 100 gives 10 / 1000 = 0.01 seconds.
    stepPeriod = 1000 / rate / 1000;
    timeAccumulator = 0;
    iterations = newIterations;
    kernel = newKernel;
    active = false;
}

void PlasmaLayer::SetMode(int newMode)
{
    mode = newMode;
    if (mode == 1)
        SetTileSize(8, 8);
}

void PlasmaLayer::SetTileSize(int width, int height)
{
    if (width < 1 || height < 1) {
        cp_log("PlasmaLayer: tiles of %i x %i are refused\n", width, height);
        return;
    }
    tileWidth = width;
    tileHeight = height;
    const int w = pixels.width, h = pixels.height;
    // Rounds up so that a partial tile covers the rest: a layer 642 wide with tiles of 12 gives
    // 653 / 12 = 54 columns, the last running from 636 to 640 after the clamp below. The first
    // column starts at 1 and is only 11 wide.
    tilesAcross = (w + width - 1) / width;
    tilesDown = (h + height - 1) / height;
    tileCount = tilesAcross * tilesDown;
    tileTableSize = tileCount * 16;
    tileFlags.CreateDefault(tilesAcross, tilesDown);
    // Tiles cover the inner area: one pixel inside the layer on every side.
    tiles.assign(size_t(tileCount), ClipRect{});
    for (int j = 0; j < tilesDown; ++j)
        for (int i = 0; i < tilesAcross; ++i) {
            ClipRect& t = tiles[size_t(j * tilesAcross + i)];
            t.x1 = std::max(i * width, 1);
            t.x2 = std::min(i * width + width - 1, w - 2);
            t.y1 = std::max(j * height, 1);
            t.y2 = std::min(j * height + height - 1, h - 2);
        }
}

void PlasmaLayer::AddStepCallback(StepCallback callback)
{
    stepCallbacks.push_back(std::move(callback));
}

void PlasmaLayer::AddTileCallback(TileCallback callback)
{
    tileCallbacks.push_back(std::move(callback));
}

void PlasmaLayer::StampImage(const Image& image, int x, int y, StampMode how, uint8_t value)
{
    // The layer is 8-bit and takes the image's own bytes; a deeper image would write wider
    // pixels into it.
    if (!pixels.pixels || !image.pixels || image.format.bitsPerPixel != 8)
        return;
    const int w = pixels.width, h = pixels.height;
    const ClipRect inner = {1, 1, w - 2, h - 2};
    switch (how) {
    case StampMode::Copy:
        image.BlitTo(pixels.pixels, pixels.pitch, nullptr, inner, x + 1, y + 1);
        break;
    case StampMode::Transparent:
        image.BlitTo32(pixels.pixels, pixels.pitch, nullptr, inner, x + 1, y + 1);
        break;
    case StampMode::Fill:
        image.BlitTo16(pixels.pixels, pixels.pitch, nullptr, inner, x + 1, y + 1, value);
        break;
    }
    // The stamped area widened by one pixel on every side, in layer pixels.
    const int left = x + image.GetDrawX(), top = y + image.GetDrawY();
    // An image 12 wide with left = 23 covers layer pixels 24 to 35, and its rectangle runs from 23
    // to 36. With tiles of 12 that wakes columns 1 to 3, so the neighbours can take up the heat at
    // once. Areas wholly outside the layer are not queued.
    if (left < w && left + image.width + 2 > 0 && top < h && top + image.height + 2 > 0)
        dirtyRects.push_back({left, top, left + image.width + 1, top + image.height + 1});
}

void PlasmaLayer::Update(double step)
{
    // Time short of a whole period is kept for later calls. With a period of 0.01 and calls of
    // 0.004, the third call reaches 0.012, makes one step and leaves 0.002.
    timeAccumulator += step;
    bool stepped = false;
    // The period is read before every test, so a change of rate applies at once; a period
    // that is not positive makes no steps.
    while (stepPeriod > 0 && timeAccumulator > stepPeriod) {
        timeAccumulator -= stepPeriod;
        // The callbacks come before the tile update so that what they stamp is flagged and blurred
        // in the same step. They must not add step callbacks, since growing the vector would
        // invalidate this loop.
        for (const StepCallback& callback : stepCallbacks)
            callback();
        if (mode == 1)
            updateTiles();
        stepped = true;
    }
    // Runs once per call, however many steps were made.
    if (stepped)
        for (const StepCallback& callback : afterUpdateCallbacks)
            callback();
}

void PlasmaLayer::updateTiles()
{
    active = false;
    // Without a grid the tile sizes are 0, and markDirtyTiles would divide by them.
    if (tileCount == 0)
        return;
    markDirtyTiles();
    for (int pass = 0; pass < iterations; ++pass) {
        // Spreading goes before each blur, so heat lying on a tile's edge finds the neighbour
        // already awake when the blur carries it across.
        spread();
        blur();
    }
}

void PlasmaLayer::markDirtyTiles()
{
    for (const ClipRect& r : dirtyRects) {
        // Integer division truncates toward zero, as the tile columns of the stamps expect.
        const int i1 = std::max(r.x1 / tileWidth, 0), i2 = std::min(r.x2 / tileWidth, tilesAcross - 1);
        const int j1 = std::max(r.y1 / tileHeight, 0), j2 = std::min(r.y2 / tileHeight, tilesDown - 1);
        for (int j = j1; j <= j2; ++j)
            for (int i = i1; i <= i2; ++i)
                flag(i, j) = 1;
    }
    dirtyRects.clear();
}

bool PlasmaLayer::edgeHasHeat(const ClipRect& t, int side) const
{
    // Only the outermost row or column matters: a blur reads direct neighbours, so heat deeper
    // inside cannot enter the next tile yet.
    const uint8_t* base = pixels.pixels;
    const size_t pitch = size_t(pixels.pitch);
    if (side == Top || side == Bottom) {
        const uint8_t* row = base + size_t(side == Top ? t.y1 : t.y2) * pitch;
        for (int x = t.x1; x <= t.x2; ++x)
            if (row[x])
                return true;
        return false;
    }
    const int x = side == Left ? t.x1 : t.x2;
    for (int y = t.y1; y <= t.y2; ++y)
        if (base[size_t(y) * pitch + size_t(x)])
            return true;
    return false;
}

// Activity spreads to a sleeping neighbour across an edge that carries heat. The last row and
// column are woken by stamps only.
void PlasmaLayer::spread()
{
    for (int j = 0; j < tilesDown; ++j)
        for (int i = 0; i < tilesAcross; ++i) {
            if (!flag(i, j))
                continue;
            // Set before the blur, so the layer still counts as active in the step that puts its
            // last tile to sleep; the next step then finds no flag and leaves it false.
            active = true;
            const ClipRect& t = tiles[size_t(j * tilesAcross + i)];
            if (j > 0 && !flag(i, j - 1) && edgeHasHeat(t, Top))
                flag(i, j - 1) = 1;
            if (j < tilesDown - 2 && !flag(i, j + 1) && edgeHasHeat(t, Bottom))
                flag(i, j + 1) = 1;
            if (i > 0 && !flag(i - 1, j) && edgeHasHeat(t, Left))
                flag(i - 1, j) = 1;
            if (i < tilesAcross - 2 && !flag(i + 1, j) && edgeHasHeat(t, Right))
                flag(i + 1, j) = 1;
        }
}

void PlasmaLayer::blur()
{
    uint32_t (*pass)(uint8_t*, int, const ClipRect&) = nullptr;
    switch (kernel) {
    case 1: pass = blurTile<1>; break;
    case 2: pass = blurTile<2>; break;
    case 3: pass = blurTile<3>; break;
    case 4: pass = blurTile<4>; break;
    case 5: pass = blurTile<5>; break;
    default: break; // blurs nothing and puts no tile to sleep
    }
    for (int j = 0; j < tilesDown; ++j)
        for (int i = 0; i < tilesAcross; ++i) {
            if (!flag(i, j))
                continue;
            const ClipRect& t = tiles[size_t(j * tilesAcross + i)];
            // The last column or row can hold nothing but frame. A layer 37 wide with tiles of 12
            // has a fourth column from 36 to 35, which is dropped here.
            if (t.x2 < t.x1 || t.y2 < t.y1) {
                flag(i, j) = 0;
                continue;
            }
            if (pass && pass(pixels.pixels, pixels.pitch, t) == 0)
                flag(i, j) = 0;
        }
}

void PlasmaLayer::Flush()
{
    if (mode != 1 || tileCallbacks.empty() || tileCount == 0)
        return;
    // Only the newest callback draws; adding one replaces the earlier ones in effect without
    // removing them.
    const TileCallback& draw = tileCallbacks.back();
    for (int j = 0; j < tilesDown; ++j)
        for (int i = 0; i < tilesAcross; ++i)
            if (flag(i, j)) {
                const ClipRect& t = tiles[size_t(j * tilesAcross + i)];
                // Subtracting 1 turns layer positions into terrain positions, while the pixel
                // pointer stays at the layer's origin. The column from 12 to 23 is passed as x =
                // 11, width 12.
                draw(pixels.pixels, pixels.pitch, t.x1 - 1, t.y1 - 1, t.x2 - t.x1 + 1, t.y2 - t.y1 + 1);
            }
}

bool PlasmaLayer::HasLitTiles() const
{
    if (mode != 1 || tileCount == 0)
        return false;
    for (int j = 0; j < tileFlags.height; ++j) {
        // The rows are read directly because flag() is not a const method.
        const uint8_t* row = tileFlags.pixels + size_t(j) * size_t(tileFlags.pitch);
        if (std::any_of(row, row + tileFlags.width, [](uint8_t flag) { return flag != 0; }))
            return true;
    }
    return false;
}

void PlasmaLayer::Hash(StateHash& hash) const
{
    hash.AddI32(mode);
    hash.AddBool(active);
    hash.AddI32(iterations);
    hash.AddI32(kernel);
    hash.AddDouble(stepPeriod);
    hash.AddDouble(timeAccumulator);
    hash.AddI32(pixels.width);
    hash.AddI32(pixels.height);
    // Rows are hashed by width rather than pitch, so any padding bytes stay out of the result.
    for (int y = 0; pixels.pixels && y < pixels.height; ++y)
        hash.AddBytes(pixels.pixels + size_t(y) * size_t(pixels.pitch), size_t(pixels.width));
    for (int y = 0; tileFlags.pixels && y < tileFlags.height; ++y)
        hash.AddBytes(tileFlags.pixels + size_t(y) * size_t(tileFlags.pitch), size_t(tileFlags.width));
    hash.AddU32(uint32_t(dirtyRects.size()));
    for (const ClipRect& r : dirtyRects)
        for (int v : {r.x1, r.y1, r.x2, r.y2})
            hash.AddI32(v);
}

void PlasmaLayer::Clear()
{
    for (int j = 0; j < tilesDown; ++j)
        for (int i = 0; i < tilesAcross; ++i) {
            if (!flag(i, j))
                continue;
            const ClipRect& t = tiles[size_t(j * tilesAcross + i)];
            // Callbacks, settings and the time in timeAccumulator are left as they are.
            for (int y = t.y1; y <= t.y2; ++y)
                if (t.x2 >= t.x1)
                    std::memset(pixels.pixels + size_t(y) * size_t(pixels.pitch) + size_t(t.x1), 0,
                                size_t(t.x2 - t.x1 + 1));
            flag(i, j) = 0;
        }
    dirtyRects.clear();
    rectModeList.clear();
}

void stampTerrainImageCopy(PlasmaLayer& layer, const Image& image, int x, int y)
{
    // The 0 is a placeholder: StampImage reads the value only in Fill mode.
    layer.StampImage(image, x, y, PlasmaLayer::StampMode::Copy, 0);
}

void stampTerrainImage(PlasmaLayer& layer, const Image& image, int x, int y)
{
    layer.StampImage(image, x, y, PlasmaLayer::StampMode::Transparent, 0);
}

void stampTerrainImageFill(PlasmaLayer& layer, const Image& image, int x, int y, uint8_t value)
{
    layer.StampImage(image, x, y, PlasmaLayer::StampMode::Fill, value);
}
