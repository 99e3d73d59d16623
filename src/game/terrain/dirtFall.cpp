/*
 * Drops loose dirt one row at a time in each marked terrain column. A marked rectangle becomes a
 * moving span per column, kept in the terrain's own column records, and the timed step shifts mask
 * and colour pixels down inside that span until it closes. The match's DirtFallState carries the
 * held rectangles, the leftover time and the sound position, while the loaded sounds are shared by
 * the whole process. ResetDirtFall loads those sounds, so it has to run before a rumble can be
 * heard.
 */
#include "dirtFall.h"

#include "Terrain.h"
#include "gameTerrain.h"
#include "game/match/Match.h"
#include "game/match/gameApi.h"
#include "game/match/matchPhysics.h"

#include "core/StateHash.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_app.h"
#include "weapons/packs/weaponpacks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The rumble's sounds, loaded once for the process.
int rockSounds[6] = {-1, -1, -1, -1, -1, -1};

constexpr double SUB_STEP = 1.0 / 30;
constexpr double RUMBLE_PERIOD = 0.774;
constexpr int32_t SOUND_IDLE = DirtFallState::SOUND_IDLE;

DirtFallState& fall()
{
    return getMatch().dirtFall;
}

bool solid(const Terrain& t, int32_t x, int32_t y)
{
    return t.MaskAt(x, y) != 0;
}

// The row settles on the air directly above a solid run: up out of solid ground, or down
// through air to the ground and back up one.
int32_t settle(const Terrain& t, int32_t x, int32_t row)
{
    // With dirt in rows 10 to 12, air in 13 to 15 and ground from 16, row 11 settles on 9 and row
    // 14 on 15.
    if (solid(t, x, row)) {
        while (row > 0 && solid(t, x, row))
            --row;
    } else {
        // Without ground below, the search ends on the last row, which then counts as the place to
        // land.
        while (!solid(t, x, row) && row < t.Height() - 1)
            ++row;
        if (solid(t, x, row))
            --row;
    }
    return row;
}

// Turns a rectangle into one falling span per column, from the air above the dirt to the lowest
// air row it can fill.
void markColumns(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Terrain& t = getTerrain();
    if (!t.Exists())
        return;
    const int32_t w = t.Width(), h = t.Height();
    y1 = std::min(std::max(y1, 0), h - 1);
    y2 = std::max(std::min(y2, h - 1), y1);
    x1 = std::min(std::max(x1, 0), w - 1);
    x2 = std::min(x2, w - 1);
    std::vector<TerrainColumn>& columns = t.Columns();
    // At least one column is handled: with a width of 800, x1 = 810 and x2 = 820 both clamp to
    // column 799.
    for (int32_t x = x1; x <= std::max(x1, x2); ++x) {
        TerrainColumn& c = columns[size_t(x)];
        const bool wasFalling = c.falling != 0;
        if (wasFalling) {
            // A column still falling takes the union of both spans, so a second hit does not cut
            // the first fall short.
            c.top = std::min(y1, c.top);
            c.fallBottom = std::max(c.fallBottom, y2);
        } else {
            c.top = y1;
            c.fallBottom = y2;
        }
        c.top = settle(t, x, c.top);
        c.fallBottom = settle(t, x, c.fallBottom);
        c.fallTop = c.top;
        // An empty span means nothing hangs here. Otherwise the refresh range starts afresh, or
        // grows if the column was already falling.
        if (c.top < c.fallBottom) {
            if (wasFalling) {
                c.dirtyTop = std::min(c.dirtyTop, c.top);
                c.dirtyBottom = std::max(c.dirtyBottom, c.fallBottom);
            } else {
                c.dirtyTop = c.top;
                c.dirtyBottom = c.fallBottom;
            }
            c.falling = 1;
            c.dirty = 1;
        } else {
            c.falling = 0;
        }
    }
}

// Moves the colour image of column x down one row between top and bottom; the top pixel
// becomes black.
void shiftColourColumn(Image& image, int32_t x, int32_t top, int32_t bottom)
{
    const int bytes = image.format.bitsPerPixel / 8;
    if (bytes < 2 || bytes > 4)
        return;
    uint8_t* column = static_cast<uint8_t*>(image.pixels) + size_t(x) * size_t(bytes);
    // Copying from the bottom up reads each row before it is overwritten.
    for (int32_t y = bottom; y > top; --y)
        std::memcpy(column + size_t(y) * size_t(image.pitch), column + size_t(y - 1) * size_t(image.pitch),
                    size_t(bytes));
    std::memset(column + size_t(top) * size_t(image.pitch), 0, size_t(bytes));
}

// Moves one column's span down a row. With dirt in rows 10 to 12 and a span of 9 to 15, three
// calls bring the dirt to rows 13 to 15; fallBottom then climbs from 15 to meet fallTop at 12 and
// the column stops.
void fallOneRow(Terrain& t, int32_t x)
{
    TerrainColumn& c = t.Columns()[size_t(x)];
    fall().anyFalling = true;
    const int32_t f = c.fallTop, b = c.fallBottom;
    if (f < b) {
        Image& mask = t.Mask();
        uint8_t* column = static_cast<uint8_t*>(mask.pixels) + x;
        for (int32_t y = b; y > f; --y)
            column[size_t(y) * size_t(mask.pitch)] = column[size_t(y - 1) * size_t(mask.pitch)];
        column[size_t(f) * size_t(mask.pitch)] = 0;
        // The colours shift from c.top, which stays put during the fall, while the mask shifts
        // from the advancing fallTop.
        shiftColourColumn(t.ColorImage(), x, c.top, b);
        c.fallTop = f + 1;
        // Dirt that has landed is no longer moved.
        while (solid(t, x, c.fallBottom) && c.fallBottom > c.fallTop)
            --c.fallBottom;
    }
    if (c.fallTop >= c.fallBottom)
        c.falling = 0;
    c.dirty = 1;
    // The refresh range only widens here, so it covers the rows passed through since the column
    // was marked.
    c.dirtyTop = std::min(c.dirtyTop, c.fallTop);
    c.dirtyBottom = std::max(c.dirtyBottom, c.fallBottom);
    updateTerrainBackground(x, c.dirtyTop, 1, c.dirtyBottom - c.dirtyTop + 1);
}

void rumble()
{
    DirtFallState& state = fall();
    // The timer rests at a full period, so the first step with falling dirt sounds at once.
    if (!state.anyFalling) {
        state.soundTimer = RUMBLE_PERIOD;
        state.soundIndex = SOUND_IDLE;
        return;
    }
    state.soundTimer += GAME_STEP;
    if (state.soundTimer < RUMBLE_PERIOD)
        return;
    while (state.soundTimer >= RUMBLE_PERIOD) {
        state.soundTimer -= RUMBLE_PERIOD;
        // The idle index 6 also wraps to 0, so each new rumble begins with the first sound.
        state.soundIndex = state.soundIndex >= 5 ? 0 : state.soundIndex + 1;
    }
    playSfx(rockSounds[state.soundIndex]);
}

void loadRockSounds()
{
    for (int i = 0; i < 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sfx\\rocks_%d.wav", i + 1);
        rockSounds[i] = cp_loadWave(resolveDataPath(name).c_str());
    }
}

} // namespace

int markDirtZone(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool held)
{
    cp_assertGameThread("markDirtZone");
    if (held) {
        // A held zone keeps its raw coordinates; they are clamped and settled at release, against
        // the terrain as it is then.
        DirtZone* zone = fall().heldZones.add_last();
        zone->x1 = x1;
        zone->y1 = y1;
        zone->x2 = x2;
        zone->y2 = y2;
        return 1;
    }
    markColumns(x1, y1, x2, y2);
    return 1;
}

void DoDirtFall(double dt)
{
    cp_assertGameThread("DoDirtFall");
    DirtFallState& state = fall();
    Terrain& t = getTerrain();
    state.subStepAccumulator += dt;
    // Leftover time carries over: a dt of 0.08 from zero moves two rows and keeps about 0.013. A
    // call too short for a sub-step leaves anyFalling as it was, so the rumble does not break off
    // between rows.
    while (state.subStepAccumulator > SUB_STEP) {
        state.subStepAccumulator -= SUB_STEP;
        state.anyFalling = false;
        if (!t.Exists())
            continue;
        for (int32_t x = 0; x < t.Width(); ++x)
            if (t.Columns()[size_t(x)].falling)
                fallOneRow(t, x);
    }
    rumble();
}

void dropAllDirt()
{
    cp_assertGameThread("dropAllDirt");
    DirtFallState& state = fall();
    // Zones that overlap merge in markColumns, because the later one finds the column already
    // falling.
    for (const DirtZone* z = state.heldZones.first; z; z = z->next)
        markColumns(z->x1, z->y1, z->x2, z->y2);
    state.heldZones.clear();
}

bool isDirtFalling()
{
    const Terrain& t = getTerrain();
    if (!t.Exists())
        return false;
    for (const TerrainColumn& c : t.Columns())
        if (c.falling)
            return true;
    return false;
}

bool areDirtZonesHeld()
{
    DirtFallState& state = fall();
    // Not a pure read: the list's CI is set to the first zone as well.
    state.heldZones.CI = state.heldZones.first;
    return !state.heldZones.empty();
}

void ResetDirtFall()
{
    cp_assertGameThread("ResetDirtFall");
    DirtFallState& state = fall();
    state.subStepAccumulator = 0;
    state.anyFalling = false;
    state.soundTimer = RUMBLE_PERIOD;
    state.soundIndex = SOUND_IDLE;
    // Slot 0 alone decides whether the sounds are loaded, so later resets reuse them.
    if (rockSounds[0] == -1)
        loadRockSounds();
    state.heldZones.clear();
}

void ClearDirtRefreshFlags()
{
    Terrain& t = getTerrain();
    if (!t.Exists())
        return;
    // A column still in motion keeps its mark, since its pixels will change again.
    for (TerrainColumn& c : t.Columns())
        if (!c.falling)
            c.dirty = 0;
}

void hashDirtFall(StateHash& hash)
{
    DirtFallState& state = fall();
    hash.AddDouble(state.subStepAccumulator);
    hash.AddBool(state.anyFalling);
    for (const DirtZone* z = state.heldZones.first; z; z = z->next)
        for (int32_t v : {z->x1, z->y1, z->x2, z->y2})
            hash.AddI32(v);
}
