/*
 * Builds walls of dirt upwards from a point, row by row, and registers them as a weapon action.
 * CreateMagicWall makes the object and InitMagicWall derives its edges and colour steps between
 * the init and begin hooks. DoMagicWalls then calls moveMagicWall, which gathers time and has
 * layRow write a row into the terrain mask and colour image. m_mode is 1 while the wall grows;
 * layRow sets it to 0 at the end, which leads to winding up and marks the wall as done for the
 * list.
 */
#include "MagicWall.h"
#include "objects/objectCameraPoints.h"

#include "objects/WeaponObjectScripting.h"
#include "objects/objectTerrain.h"
#include "game/terrain/dirtFall.h"
#include "game/match/gameApi.h"

#include "core/math/exactMath.h"
#include "game/effects/gameEffects.h"
#include "graphics/particles/SGEmitterList.h"
#include "weapons/CameraInterest.h"
#include "weapons/triggers/triggers.h"

#include <cmath>

namespace {

// A row is laid each time this much game time has gathered (strictly more).
constexpr double ROW_TIME = 0.02;
// The wall stops when its top comes this close to the top of the terrain.
constexpr double TOP_MARGIN = 15;

WeaponObjectClass<MagicWall, MAGICWALL_STRUCT> walls("MAGICWALL", "MAGICWALL:", ACTION_MAGICWALL,
                                                      &MagicWall::m_magicWallStruct);

// Takes one byte out of a packed colour: 0x00102030 gives 0x30 (red) at shift 0, 0x20 (green) at 8
// and 0x10 (blue) at 16.
int channel(uint32_t colour, int shift)
{
    return int(colour >> shift & 0xff);
}

// The emitter may have left the game's list before the wall is finished, so membership is checked
// before removal. Clearing the pointer keeps later code from using it.
void dropEmitter(MagicWall& w)
{
    SGEmitterList& emitters = getGameEmitterList();
    if (w.emitter && emitters.Contains(w.emitter))
        emitters.Remove(w.emitter);
    w.emitter = nullptr;
}

void layRow(MagicWall& w)
{
    const MAGICWALL_STRUCT& record = w.m_magicWallStruct;
    // The height grows first, so the first row lies just above the launch point: with m_y at 300
    // it is row 299.
    w.m_height += 1;
    // Read again from the record for this row, so a script can change the width during growth.
    // m_left stays put, which means that a wider wall extends to the right only.
    w.m_width = record.width;
    const int row = int(w.m_y - w.m_height);
    const int first = int(w.m_left);
    const uint8_t dirt = uint8_t(record.dirtIndex);
    // Covers m_width columns from the left edge: 10 to 14 for a first column of 10 and a width of
    // 5.
    for (int c = first; w.m_width > c - first; ++c) {
        // Cells that are already solid keep both their mask value and their colour.
        if (terrainMaskAt(c, row) != 0)
            continue;
        putTerrainMask(c, row, dirt);
        putTerrainColor(c, row, uint8_t(int(w.m_r)), uint8_t(int(w.m_g)), uint8_t(int(w.m_b)));
    }
    updateTerrainBackground(first, row, int(w.m_width), 2);
    // Stepped after the row is painted, so the bottom row has the plain low colour.
    w.m_r += w.m_rStep;
    w.m_g += w.m_gStep;
    w.m_b += w.m_bStep;
    w.top = w.m_y - w.m_height;
    // The stored pointer is used only while the game's list still holds that emitter.
    if (w.emitter && getGameEmitterList().Contains(w.emitter)) {
        w.emitter->x = w.m_x;
        w.emitter->y = w.top;
    }
    // With m_y at 100 and a height of 200 the wall ends after 85 rows, when its top reaches 15. A
    // height of 0 or less still gives one row, since the test follows the laying.
    if (w.m_height >= record.height || w.m_y - w.m_height <= TOP_MARGIN) {
        w.m_mode = 0;
        dropEmitter(w);
        // The rectangle spans the rows from the top down to the launch point, with one extra
        // column on the right.
        markDirtZone(int(w.m_left), int(w.m_y - w.m_height), int(w.m_left) + int(w.m_width) + 1, int(w.m_y), true);
    }
}

void moveMagicWall(MagicWall& w, double deltaTime)
{
    if (w.m_mode == 1) {
        walls.CallHook(w, WEAPON_HOOK_DO, deltaTime);
        w.m_stepAccumulator += deltaTime;
        // At most one row is laid per call, and time beyond it waits for later calls. A step of
        // 0.05 s lays one row and leaves 0.03; steps of 1/60 s lay nothing on the first call and a
        // row on the second.
        if (w.m_stepAccumulator > ROW_TIME) {
            w.m_stepAccumulator -= ROW_TIME;
            layRow(w);
        }
        walls.CallHook(w, WEAPON_HOOK_LATEDO, deltaTime);
    }
    // Tested outside the block above, so a wall whose mode a script has set to 0 is wound up as
    // well.
    if (w.m_mode == 0)
        walls.WindUp(w);
}

void InitMagicWall(MagicWall& w, int tank, const MAGICWALL_STRUCT& record, double x, double y, double x2, double y2,
                   double vx, double vy, REGISTERS registers)
{
    // A new wall's mode defaults to 0, which means finished, so it has to be set before the wall
    // is first stepped.
    w.m_mode = 1;
    w.m_x = x;
    w.m_y = y;
    w.m_x2 = x2;
    w.m_y2 = y2;
    w.m_vx = vx;
    w.m_vy = vy;
    w.top = y;
    w.m_tank = tank;
    w.m_ax = registers.ax;
    w.m_bx = registers.bx;
    w.m_cx = registers.cx;
    w.m_dx = registers.dx;
    walls.Adopt(w, record);
    // Runs before the edges, colours and emitter are worked out below, so a script can still
    // change the record's size, colours or emitter here and have them take full effect.
    walls.CallHook(w, WEAPON_HOOK_INIT);

    const MAGICWALL_STRUCT& copy = w.m_magicWallStruct;
    w.m_width = copy.width;
    // Centres the wall on the launch point: x = 200 and width 50 give 175 to 225.
    w.m_left = w.m_x - copy.width * 0.5;
    w.m_right = w.m_left + copy.width;
    w.m_height = 0;
    w.m_stepAccumulator = 0;
    w.m_r = channel(copy.lowColor, 0);
    w.m_g = channel(copy.lowColor, 8);
    w.m_b = channel(copy.lowColor, 16);
    w.m_rStep = w.m_gStep = w.m_bStep = 0;
    // A height of 0 would divide by zero; the steps then stay 0 and the single row has the low
    // colour.
    if (copy.height != 0) {
        // This is integer division, so the steps are whole numbers cut towards zero. From 100 to
        // 180 over 60 rows the step is 1 and the last row has 159; a difference smaller than the
        // height gives a step of 0, and that channel keeps its low value.
        w.m_rStep = (channel(copy.highColor, 0) - channel(copy.lowColor, 0)) / copy.height;
        w.m_gStep = (channel(copy.highColor, 8) - channel(copy.lowColor, 8)) / copy.height;
        w.m_bStep = (channel(copy.highColor, 16) - channel(copy.lowColor, 16)) / copy.height;
    }
    w.emitter = startGameEmitter(copy.emitterName, copy.emitterType, w.m_x, w.m_y, 0);
    // By now the start values are in place, so what this hook writes to them is kept. A new record
    // width still reaches layRow, but m_left no longer follows it.
    walls.CallHook(w, WEAPON_HOOK_BEGIN);
}

void cacheMagicWallSounds(void* record, int)
{
    const auto* wall = static_cast<const MAGICWALL_STRUCT*>(record);
    cacheLaunchSound(wall->soundEffectFlag, wall->soundEffectHandle);
}

void exportMagicWalls(lua_State* L)
{
    bindObjectRecord<MAGICWALL_STRUCT>(L, "MAGICWALL_STRUCT")
        .property("width", &MAGICWALL_STRUCT::width)
        .property("height", &MAGICWALL_STRUCT::height)
        .property("lowColor", &MAGICWALL_STRUCT::lowColor)
        .property("highColor", &MAGICWALL_STRUCT::highColor)
        .property("dirtIndex", &MAGICWALL_STRUCT::dirtIndex)
        .property("emitterName", &MAGICWALL_STRUCT::emitterName)
        .property("emitterType", &MAGICWALL_STRUCT::emitterType);
    // The colour steps are doubles, so a script can set finer ones than the whole numbers worked
    // out at creation: with 0.5 a channel rises by one every second row.
    bindLiveObject(L, "MagicWall", walls, "m_magicWallStruct", &MagicWall::m_magicWallStruct)
        .property("m_mode", &MagicWall::m_mode)
        .property("m_x", &MagicWall::m_x)
        .property("m_y", &MagicWall::m_y)
        .property("m_x2", &MagicWall::m_x2)
        .property("m_y2", &MagicWall::m_y2)
        .property("m_vx", &MagicWall::m_vx)
        .property("m_vy", &MagicWall::m_vy)
        .property("m_tank", &MagicWall::m_tank)
        .property("m_ax", &MagicWall::m_ax)
        .property("m_bx", &MagicWall::m_bx)
        .property("m_cx", &MagicWall::m_cx)
        .property("m_dx", &MagicWall::m_dx)
        .property("m_left", &MagicWall::m_left)
        .property("m_right", &MagicWall::m_right)
        .property("m_width", &MagicWall::m_width)
        .property("m_height", &MagicWall::m_height)
        .property("m_stepAccumulator", &MagicWall::m_stepAccumulator)
        .property("m_r", &MagicWall::m_r)
        .property("m_g", &MagicWall::m_g)
        .property("m_b", &MagicWall::m_b)
        .property("m_rStep", &MagicWall::m_rStep)
        .property("m_gStep", &MagicWall::m_gStep)
        .property("m_bStep", &MagicWall::m_bStep);
}

void registerMagicWallGlobals(lua_State* L)
{
    registerObjectListGlobals(L, walls, ObjectListNames{"MagicWall", "MagicWalls"}, CreateMagicWall);
}

// Adds the mode, position, extent, timing and current colour to the state hash. The colour steps
// and the right edge are not among the values.
void hashMagicWalls(StateHash& hash)
{
    walls.HashObjects(hash, [](StateHash& h, const MagicWall& w) {
        h.AddI32(w.m_mode);
        for (double v : {w.m_x, w.m_y, w.m_left, w.m_width, w.m_height, w.m_stepAccumulator, w.m_r, w.m_g, w.m_b})
            h.AddDouble(v);
    });
}

} // namespace

const char* loadMagicWallConfig(const char* text, const char* name)
{
    // Built once, on the first call. The two colours are read in packed form, which is what
    // channel takes apart.
    static const std::vector<SectionKey<MAGICWALL_STRUCT>> keys = {
        integerKey("WIDTH:", &MAGICWALL_STRUCT::width),
        integerKey("HEIGHT:", &MAGICWALL_STRUCT::height),
        integerKey("DIRT_INDEX:", &MAGICWALL_STRUCT::dirtIndex),
        packedColorKey("LOW_COLOR:", &MAGICWALL_STRUCT::lowColor),
        packedColorKey("HIGH_COLOR:", &MAGICWALL_STRUCT::highColor),
        nameKey("EMITTER_NAME:", &MAGICWALL_STRUCT::emitterName),
        emitterTypeKey(&MAGICWALL_STRUCT::emitterType),
    };
    return walls.ReadSection(text, name, keys, nullptr);
}

void FreeMagicWallConfigs()
{
    walls.FreeRecords();
}

void CreateMagicWall(int tank, MAGICWALL_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                     double y2, double angle, double power, REGISTERS registers)
{
    // Power 100 gives a speed of 12.1, and power 0 still gives 1.1. The velocity is stored on the
    // object but does not move the wall, as its step never reads it.
    const double speed = power * 0.11 + 1.1;
    const double radians = angle / 180 * 3.1415927;
    MagicWall* w = walls.Create(parentSerial);
    InitMagicWall(*w, tank, *record, x, y, x2, y2, exactCos(radians) * speed, exactSin(radians) * speed, registers);
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

void DoMagicWalls(double deltaTime)
{
    // A mode of 0 means done here, the reverse of the dirtball's numbering.
    walls.Step(deltaTime, moveMagicWall, [](const MagicWall& w) { return w.m_mode == 0; });
}

// A wall removed half-built stays in the terrain as far as it was laid; its emitter goes with
// the game's emitters in the same reset.
void ResetMagicWalls()
{
    walls.RemoveAll();
}

// Paints nothing, since the wall is seen through the terrain; its one effect is on the live list's
// own state.
void DrawMagicWalls()
{
    walls.Live().CI = walls.Live().first;
}

bool magicWallsActive()
{
    return walls.Active();
}

int totalMagicWalls()
{
    return walls.Count();
}

MagicWall* getMagicWall(int n)
{
    // The empty list is handled first, so At is not called without a wall to return.
    return walls.Live().empty() ? nullptr : walls.At(n);
}

void magicWallCameraPoints(CameraInterest& interest)
{
    // The point of interest rises with the wall: m_y = 300 with 40 rows laid gives y = 260.
    walls.ForEachLive([&](const MagicWall& w) { interest.Add(w.m_x, w.m_y - w.m_height, 3, 30); });
}

void installMagicWalls()
{
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateMagicWall(tank, static_cast<MAGICWALL_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                        REGISTERS{ax, bx, cx, dx});
    };
    cls.cacheSounds = cacheMagicWallSounds;
    cls.loadConfig = loadMagicWallConfig;
    cls.freeConfigs = FreeMagicWallConfigs;
    cls.active = magicWallsActive;
    cls.step = DoMagicWalls;
    cls.reset = ResetMagicWalls;
    cls.clear = ResetMagicWalls;
    cls.exportScripting = exportMagicWalls;
    cls.registerGlobals = registerMagicWallGlobals;
    cls.hashState = hashMagicWalls;
    cls.cameraPoints = magicWallCameraPoints;
    // The draw callback receives a pass number and acts on pass 0 alone.
    cls.draw = [](int pass) {
        if (pass == 0)
            DrawMagicWalls();
    };
    setActionClass(ACTION_MAGICWALL, cls);
}
