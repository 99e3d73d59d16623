/*
 * Runs the fires from launch to removal. CreateFire turns angle and power into a velocity, takes a
 * new object from the list fires and has InitFire fill it; DoFires then moves each one through
 * moveFire until its mode is 0, which marks it as finished for the list. Each fire works from its
 * own copy of the record, so motion, damage and drawing read that copy and not the loaded record.
 * DrawFiresOnPlasma only reads what the last step left. installFires hands these functions to the
 * weapon scripting.
 */
#include "Fire.h"
#include "objects/objectCameraPoints.h"

#include "objects/WeaponObjectScripting.h"
#include "flameMotion.h"

#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "game/tanks/Tank.h"
#include "game/effects/gameEffects.h"
#include "game/match/gameRandom.h"
#include "game/match/matchPhysics.h"
#include "game/match/wind.h"
#include "weapons/CameraInterest.h"
#include "weapons/triggers/triggers.h"

#include <cmath>

namespace {

WeaponObjectClass<Fire, FIRE_STRUCT> fires("FIRE", "FIRE:", ACTION_FIRE, &Fire::m_fireStruct);

// Every tank in reach takes the same full amount, with no falloff: at a damageRadius of 30 the
// limit is 30 + TANK_REACH from the shield centre.
void burnTanks(const Fire& f)
{
    const FIRE_STRUCT& record = f.m_fireStruct;
    for (int i = 0; i < totalTanks(); ++i)
        if (Tank* tank = getTank(i);
            tank && distanceF(f.m_x, f.m_y, tank->m_shieldX, tank->m_shieldY) <= record.damageRadius + TANK_REACH)
            tank->AddCumulativeDamage(f.m_damagePerFrame);
}

void moveFire(Fire& f, double deltaTime)
{
    const FIRE_STRUCT& record = f.m_fireStruct;
    if (f.m_mode == 1) {
        // The hook comes before gravity, wind and motion, so a velocity it sets already counts in
        // this step. A resting fire does not get it.
        fires.CallHook(f, WEAPON_HOOK_DO, deltaTime);
        if (record.gravityFlag)
            f.m_vy += deltaTime * GRAVITY;
        f.m_vx += getWind() * WIND_FACTOR * deltaTime;
        fallAndSettle(f.m_mode, f.m_x, f.m_y, f.m_vx, f.m_vy, deltaTime);
    } else {
        // A fire woken here is back in mode 1 but does not move until the next step.
        wakeIfUnsupported(f.m_mode, f.m_x, f.m_y, f.m_vx, f.m_vy);
    }
    // fallAndSettle may just have ended the fire at a side edge; it then neither animates nor
    // burns.
    if (f.m_mode != 0) {
        // advanceAnimation has to stand first: with flickerFlag tested before it, a steady fire
        // would stop animating. A number is drawn only when the frame moved on, and a value up to
        // 19 hides the fire until the next draw.
        if (advanceAnimation(f.m_animAccumulator, f.m_animFrame, record.fireAnimCount, record.fireAnimSpeed,
                             deltaTime) &&
            record.flickerFlag)
            f.m_showFire = commonNetRndAt(100, __FILE__, __LINE__) > 19;
        if (f.m_damagePerFrame > 0)
            burnTanks(f);
    }
    // The time also runs while the fire falls. At exactly 0 it still lives for one more step.
    f.m_burnOutTime -= deltaTime;
    if (f.m_burnOutTime < 0)
        f.m_mode = 0;
    // A fire that has just ended still gets this hook. The mode is tested after it, so a change
    // the hook makes to m_mode decides whether the fire winds up.
    fires.CallHook(f, WEAPON_HOOK_LATEDO, deltaTime);
    if (f.m_mode == 0)
        fires.WindUp(f);
}

// The order matters: the record carries the hook names, so Adopt precedes the first hook; the init
// hook can still change the fire's copy, from which the time and damage are then worked out; the
// begin hook finds them ready and may override them.
void InitFire(Fire& f, int tank, const FIRE_STRUCT& record, double x, double y, double x2, double y2, double vx,
              double vy, REGISTERS registers)
{
    f.m_mode = 1;
    f.m_x = x;
    f.m_y = y;
    f.m_x2 = x2;
    f.m_y2 = y2;
    f.m_vx = vx;
    f.m_vy = vy;
    f.m_tank = tank;
    f.m_ax = registers.ax;
    f.m_bx = registers.bx;
    f.m_cx = registers.cx;
    f.m_dx = registers.dx;
    f.m_showFire = true;
    fires.Adopt(f, record);
    fires.CallHook(f, WEAPON_HOOK_INIT);
    const FIRE_STRUCT& copy = f.m_fireStruct;
    f.m_animAccumulator = 0;
    f.m_animFrame = 0;
    // From milliseconds to seconds: a burnTime of 2500 gives 2.5.
    f.m_burnOutTime = copy.burnTime / 1000.0;
    // The share of one game step; moveFire deals it once a call without looking at deltaTime.
    f.m_damagePerFrame = copy.damagePerSecond * GAME_STEP;
    fires.CallHook(f, WEAPON_HOOK_BEGIN);
}

// A frame beyond those loaded stamps nothing.
void drawFire(const Fire& f, PlasmaLayer& layer)
{
    const FIRE_STRUCT& record = f.m_fireStruct;
    if (f.m_mode == 0 || !f.m_showFire || f.m_animFrame < 0 || f.m_animFrame >= record.fireAnimCount ||
        f.m_animFrame >= FIRE_MAX_FRAMES)
        return;
    stampFlameFrame(layer, record.frames[f.m_animFrame], int(f.m_x), int(f.m_y), record.blitMode, record.solidColor);
}

void exportFires(lua_State* L)
{
    using R = FIRE_STRUCT;
    bindObjectRecord<R>(L, "FIRE_STRUCT")
        .property("fireAnimCount", &R::fireAnimCount)
        .property("fireAnimSpeed", &R::fireAnimSpeed)
        .property("gravityFlag", &R::gravityFlag)
        .property("burnTime", &R::burnTime)
        .property("flickerFlag", &R::flickerFlag)
        .property("blitMode", &R::blitMode)
        .property("solidColor", &R::solidColor)
        .property("plasmaType", &R::plasmaType)
        .property("damagePerSecond", &R::damagePerSecond)
        .property("damageRadius", &R::damageRadius);
    using F = Fire;
    bindLiveObject(L, "Fire", fires, "m_fireStruct", &F::m_fireStruct)
        .property("m_mode", &F::m_mode)
        .property("m_x", &F::m_x)
        .property("m_y", &F::m_y)
        .property("m_x2", &F::m_x2)
        .property("m_y2", &F::m_y2)
        .property("m_vx", &F::m_vx)
        .property("m_vy", &F::m_vy)
        .property("m_tank", &F::m_tank)
        .property("m_ax", &F::m_ax)
        .property("m_bx", &F::m_bx)
        .property("m_cx", &F::m_cx)
        .property("m_dx", &F::m_dx)
        .property("m_animAccumulator", &F::m_animAccumulator)
        .property("m_animFrame", &F::m_animFrame)
        .property("m_showFire", &F::m_showFire)
        .property("m_burnOutTime", &F::m_burnOutTime)
        .property("m_damagePerFrame", &F::m_damagePerFrame);
}

void registerFireGlobals(lua_State* L)
{
    registerObjectListGlobals(L, fires, ObjectListNames{"Fire", "Fires"}, CreateFire);
}

// The values enter in a fixed order, so adding, dropping or moving one changes the hash.
void hashFires(StateHash& hash)
{
    fires.HashObjects(hash, [](StateHash& h, const Fire& f) {
        h.AddI32(f.m_mode);
        h.AddI32(f.m_animFrame);
        h.AddBool(f.m_showFire);
        for (double v : {f.m_x, f.m_y, f.m_vx, f.m_vy, f.m_animAccumulator, f.m_burnOutTime, f.m_damagePerFrame})
            h.AddDouble(v);
    });
}

} // namespace

// The key table is built at the first call and kept; each entry ties a key to the field it fills.
const char* loadFireConfig(const char* text, const char* name)
{
    using R = FIRE_STRUCT;
    static const std::vector<SectionKey<R>> keys = {
        {"DRAW_ANIM:",
         [](SectionReader& r, R& record) {
             if (!r.ReadImageList("DRAW_ANIM:", record.frames, FIRE_MAX_FRAMES, record.fireAnimCount))
                 r.Fault("DRAW_ANIM: NONE gives the fire no frames");
         }},
        realKey("DRAW_ANIM_SPEED:", &R::fireAnimSpeed),
        flagKey("GRAVITY_FLAG:", &R::gravityFlag),
        wholeRealKey("BURN_TIME:", &R::burnTime),
        flagKey("FLICKER_FLAG:", &R::flickerFlag),
        blitModeKey(&R::blitMode),
        wholeRealKey("SOLID_COLOR:", &R::solidColor),
        plasmaTypeKey(&R::plasmaType),
        realKey("DAMAGE_PER_SECOND:", &R::damagePerSecond),
        realKey("DAMAGE_RADIUS:", &R::damageRadius),
    };
    return fires.ReadSection(text, name, keys, nullptr);
}

// The record must not be null. An angle of 0 launches along +x and 90 along +y, towards the bottom
// row. A power of 100 gives a speed of 100 * 0.11 + 1.1 = 12.1, and a power of 0 still gives 1.1.
void CreateFire(int tank, FIRE_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                double angle, double power, REGISTERS registers)
{
    const double speed = power * 0.11 + 1.1;
    const double radians = angle / 180 * 3.1415927;
    Fire* f = fires.Create(parentSerial);
    InitFire(*f, tank, *record, x, y, x2, y2, exactCos(radians) * speed, exactSin(radians) * speed, registers);
}

void DoFires(double deltaTime)
{
    fires.Step(deltaTime, moveFire, [](const Fire& f) { return f.m_mode == 0; });
}

void ResetFires()
{
    fires.RemoveAll();
}

void DrawFiresOnPlasma(int type)
{
    PlasmaLayer& layer = getGamePlasmaLayer(type);
    auto& live = fires.Live();
    // The walk uses the list's own cursor, so nothing called in the loop may move CI; afterwards
    // it is put back on the first fire.
    for (live.CI = live.first; live.CI; live.CI = live.CI->next)
        if (live.CI->m_fireStruct.plasmaType == type)
            drawFire(*live.CI, layer);
    live.CI = live.first;
}

int totalFires()
{
    return fires.Count();
}

Fire* getFire(int n)
{
    return fires.Live().empty() ? nullptr : fires.At(n);
}

void fireCameraPoints(CameraInterest& interest)
{
    // Resting fires count as much as falling ones.
    fires.ForEachLive([&](const Fire& f) { interest.Add(f.m_x, f.m_y, 2, 10); });
}

void installFires()
{
    ActionClass cls;
    // The record arrives untyped and must point to a FIRE_STRUCT.
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateFire(tank, static_cast<FIRE_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                   REGISTERS{ax, bx, cx, dx});
    };
    cls.loadConfig = loadFireConfig;
    cls.freeConfigs = [] { fires.FreeRecords(); };
    cls.active = [] { return fires.Active(); };
    cls.step = DoFires;
    cls.reset = ResetFires;
    cls.clear = ResetFires;
    cls.exportScripting = exportFires;
    cls.registerGlobals = registerFireGlobals;
    cls.hashState = hashFires;
    cls.cameraPoints = fireCameraPoints;
    cls.stampPlasma = DrawFiresOnPlasma;
    setActionClass(ACTION_FIRE, cls);
}
