/*
 * Fires a beam at the nearest other tank and keeps it flashing on screen for a set time.
 * Everything that affects the match happens at creation: InitZapper picks the target, traces the
 * beam, starts the emitter and deals the damage, in that order, because each step needs the beam's
 * end or the target found before it. Later moves only flash the opacity, count the time and run
 * the hooks, and drawing reads the stored end points. Mode 1 means alive and 0 ended, the reverse
 * of Shrapnel.
 */
#include "Zapper.h"
#include "objects/objectCameraPoints.h"

#include "objects/WeaponObjectScripting.h"
#include "objects/objectTerrain.h"

#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "game/effects/GameParticleList.h"
#include "game/tanks/Tank.h"
#include "game/match/gameApi.h"
#include "game/effects/gameEffects.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/particles/SGEmitterList.h"
#include "platform/cp_log.h"
#include "weapons/CameraInterest.h"
#include "weapons/triggers/triggers.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The beam hurts its target when it ends this close to the target's shield centre.
constexpr double HIT_DISTANCE = 14;
// Shorter than a pixel, so the trace cannot step over a thin wall of dirt that lies straight
// across its way.
constexpr double BEAM_STEP = 0.3;

WeaponObjectClass<Zapper, ZAPPER_STRUCT> zappers("ZAPPER", "ZAPPER:", ACTION_ZAPPER, &Zapper::m_zapperStruct);

// The nearest tank other than the zapper's own: a later tank wins only when it is nearer than
// the whole pixels of the best so far. -1 for none.
int findTarget(const Zapper& z, int& best)
{
    // Also the limit of the search: a tank 9999 pixels away or farther is not found.
    best = 9999;
    int target = -1;
    for (int i = 0; i < totalTanks(); ++i) {
        const Tank* tank = getTank(i);
        if (i == z.m_tank || !tank)
            continue;
        const double d = distanceF(z.m_startX, z.m_startY, tank->m_shieldX, tank->m_shieldY);
        if (d < best) {
            // Dropping the fraction favours the earlier tank: after one at 100.7 the best is 100,
            // so a later one at 100.3 does not replace it.
            best = int(d);
            target = i;
        }
    }
    return target;
}

// Walks the beam from the start towards the target until dirt or the distance is covered.
void traceBeam(Zapper& z, const Tank& target, int best)
{
    const double a = angleBetweenPointsF(z.m_startX, z.m_startY, target.m_shieldX, target.m_shieldY);
    const double sx = BEAM_STEP * exactCos(a * 3.14159 / 180), sy = BEAM_STEP * exactSin(a * 3.14159 / 180);
    // The target is less than a pixel away, so the beam stays at its start; the loop below would
    // otherwise take one step.
    if (best <= 0)
        return;
    // The beam may pass the distance by less than one step: for 100 pixels it takes 334 steps and
    // covers 100.2.
    double r = best;
    do {
        // The mask is tested before moving, so a beam that starts in dirt has no length, and one
        // that is stopped ends on the dirt pixel itself.
        if (terrainMaskAt(int(z.m_x), int(z.m_y)) != 0)
            break;
        z.m_x += sx;
        z.m_y += sy;
        r -= BEAM_STEP;
    } while (r > 0);
}

void startEmitter(const Zapper& z)
{
    const ZAPPER_STRUCT& record = z.m_zapperStruct;
    // The type picks the particle list below, so a value outside the known range, which a script
    // could set, ends here.
    if (!record.emitterName[0] || record.emitterType < PARTICLES_NOGRAV_MASK || record.emitterType > PARTICLES_GRAV)
        return;
    SGEmitterList& emitters = getGameEmitterList();
    SGEmitterInstance* emitter = emitters.Add(record.emitterName, &getGameParticleList(record.emitterType), nullptr,
                                              z.m_x, z.m_y, record.emitterTime);
    if (!emitter || !emitters.Contains(emitter))
        return;
    // The direction of the beam as traced, from its start to where it stopped; the record's
    // offsets are added to it. The emitter is not kept in the Zapper, so later moves do not steer
    // it.
    const double b = angleBetweenPointsF(z.m_startX, z.m_startY, z.m_x, z.m_y);
    if (record.emitterSetPivotAngleFlag)
        emitters.SetPivotAngle(emitter, record.emitterSetPivotAngleNode, b + record.emitterSetPivotAngleOffset);
    if (record.emitterSetSprayAngleFlag)
        emitters.SetSprayAngle(emitter, record.emitterSetSprayAngleNode, b + record.emitterSetSprayAngleOffset);
}

// The opacity walks one unit per flash time between the bounds, touching each once a turn.
void flash(Zapper& z, double deltaTime)
{
    const ZAPPER_STRUCT& record = z.m_zapperStruct;
    z.m_flashAccumulator += deltaTime;
    int units = 0;
    while (z.m_flashAccumulator > z.m_flashTime) {
        // Bounds the work of one step when deltaTime is long or the flash time tiny: the whole
        // flash times left over are dropped and only the remainder is carried on.
        if (++units > MAX_FLASH_UNITS_PER_STEP) {
            z.m_flashAccumulator = std::fmod(z.m_flashAccumulator, z.m_flashTime);
            break;
        }
        // A step past a bound turns back to the unit just inside it. With bounds 100 and 102 the
        // opacity runs 100, 101, 102, 101, 100, 101: at 102 the next value 103 becomes 101 and the
        // direction -1, and at 100 the value 99 becomes 101 and the direction 1.
        const int n = z.m_alpha + z.m_alphaDir;
        const int m = n <= record.highAlpha ? n : record.highAlpha - 1;
        z.m_alpha = m >= record.lowAlpha ? m : record.lowAlpha + 1;
        if (n > record.highAlpha || m < record.lowAlpha)
            z.m_alphaDir = m < record.lowAlpha ? 1 : -1;
        z.m_flashAccumulator -= z.m_flashTime;
    }
}

// Any mode other than 1 ends the zapper, so a script cannot leave one that never ends.
void moveZapper(Zapper& z, double deltaTime)
{
    if (z.m_mode == 1) {
        zappers.CallHook(z, WEAPON_HOOK_DO, deltaTime);
        flash(z, deltaTime);
        z.m_activeTime += deltaTime;
        if (z.m_activeTime > z.m_endTime)
            z.m_mode = 0;
        // Runs in the last step too, where it finds mode 0 already set. The mode is read again
        // after it, so the hook has the final word on whether the Zapper ends.
        zappers.CallHook(z, WEAPON_HOOK_LATEDO, deltaTime);
    }
    if (z.m_mode != 1) {
        z.m_mode = 0;
        zappers.WindUp(z);
    }
}

void InitZapper(Zapper& z, int tank, const ZAPPER_STRUCT& record, double x, double y, double x2, double y2,
                REGISTERS registers)
{
    z.m_mode = 1;
    z.m_startX = z.m_x = x;
    z.m_startY = z.m_y = y;
    z.m_x2 = x2;
    z.m_y2 = y2;
    z.m_tank = tank;
    z.m_ax = registers.ax;
    z.m_bx = registers.bx;
    z.m_cx = registers.cx;
    z.m_dx = registers.dx;
    zappers.Adopt(z, record);
    zappers.CallHook(z, WEAPON_HOOK_INIT);

    // Read after the init hook, so the changes a script makes there to this Zapper's own record
    // count for the beam, its timing and its damage.
    const ZAPPER_STRUCT& copy = z.m_zapperStruct;
    z.m_activeTime = 0;
    // The record holds milliseconds and the moves count seconds: 1500 becomes 1.5.
    z.m_endTime = copy.activeTime / 1000.0;
    z.m_alpha = copy.lowAlpha;
    z.m_alphaDir = 1;
    int best = 0;
    const int target = findTarget(z, best);
    // With nobody to aim at, the Zapper ends before any emitter, damage or begin hook;
    // CreateZapper still plays the launch sound.
    if (target < 0) {
        z.m_mode = 0;
        return;
    }
    const Tank& aim = *getTank(target);
    traceBeam(z, aim, best);
    // Seconds for one unit of opacity, with a flash being the way up and back: 2 flashes a second
    // between 100 and 200 give 1000 / (2 * 2 * 100) / 1000 = 0.0025. A rate of 0 or equal bounds
    // divide by zero and give infinity.
    z.m_flashTime = (1000 / (copy.flashPerSecond * 2 * std::abs(copy.highAlpha - copy.lowAlpha))) / 1000;
    // A rate of 0 never flashes; a negative or undefined one would walk for ever.
    if (!(z.m_flashTime > 0)) {
        if (copy.flashPerSecond != 0 && copy.highAlpha != copy.lowAlpha)
            cp_log("ZAPPER \"%s\": a flash rate of %g per second is refused; the beam does not flash\n", copy.name,
                   copy.flashPerSecond);
        // The accumulator can never exceed infinity, so flash leaves the opacity at its low bound.
        z.m_flashTime = std::numeric_limits<double>::infinity();
    }
    z.m_flashAccumulator = 0;
    startEmitter(z);
    // Measured from where the beam stopped, so dirt close to the tank does not save it: a beam
    // stopped 10 pixels short still hurts, one stopped 20 short does not.
    if (distanceF(z.m_x, z.m_y, aim.m_shieldX, aim.m_shieldY) <= HIT_DISTANCE)
        tankDamage(target, copy.damage);
    zappers.CallHook(z, WEAPON_HOOK_BEGIN);
}

void drawZapper(const Zapper& z)
{
    if (z.m_mode != 1)
        return;
    const PALETTEENTRY& c = z.m_zapperStruct.color;
    cp_3d_setBlendMode(1);
    // The opacity and the colour parts go from 0..255 to 0..1, so an m_alpha of 51 draws at 0.2.
    cp_3d_drawLine(int(terrainToScreenX(int(z.m_startX))), int(terrainToScreenY(int(z.m_startY))),
                   int(terrainToScreenX(int(z.m_x))), int(terrainToScreenY(int(z.m_y))), c.peRed / 255.0,
                   c.peGreen / 255.0, c.peBlue / 255.0, z.m_alpha / 255.0);
}

void cacheZapperSounds(void* record, int)
{
    const auto* zapper = static_cast<const ZAPPER_STRUCT*>(record);
    cacheLaunchSound(zapper->soundEffectFlag, zapper->soundEffectHandle);
}

void exportZappers(lua_State* L)
{
    using R = ZAPPER_STRUCT;
    bindObjectRecord<R>(L, "ZAPPER_STRUCT")
        .property("color", &R::color)
        .property("lowAlpha", &R::lowAlpha)
        .property("highAlpha", &R::highAlpha)
        .property("flashPerSecond", &R::flashPerSecond)
        .property("emitterName", &R::emitterName)
        .property("emitterType", &R::emitterType)
        .property("emitterTime", &R::emitterTime)
        .property("emitterSetPivotAngleFlag", &R::emitterSetPivotAngleFlag)
        .property("emitterSetPivotAngleNode", &R::emitterSetPivotAngleNode)
        .property("emitterSetPivotAngleOffset", &R::emitterSetPivotAngleOffset)
        .property("emitterSetSprayAngleFlag", &R::emitterSetSprayAngleFlag)
        .property("emitterSetSprayAngleNode", &R::emitterSetSprayAngleNode)
        .property("emitterSetSprayAngleOffset", &R::emitterSetSprayAngleOffset)
        .property("activeTime", &R::activeTime)
        .property("damage", &R::damage)
        .property("easingDoNotTrackFlag", &R::easingDoNotTrackFlag);
    using Z = Zapper;
    // The flash time and the end time are worked out once, at creation. A script that later
    // changes the rate or active time in the record has to set m_flashTime or m_endTime as well;
    // new opacity bounds are used at once, but at the old pace.
    bindLiveObject(L, "Zapper", zappers, "m_zapperStruct", &Z::m_zapperStruct)
        .property("m_mode", &Z::m_mode)
        .property("m_startX", &Z::m_startX)
        .property("m_startY", &Z::m_startY)
        .property("m_x", &Z::m_x)
        .property("m_y", &Z::m_y)
        .property("m_x2", &Z::m_x2)
        .property("m_y2", &Z::m_y2)
        .property("m_tank", &Z::m_tank)
        .property("m_ax", &Z::m_ax)
        .property("m_bx", &Z::m_bx)
        .property("m_cx", &Z::m_cx)
        .property("m_dx", &Z::m_dx)
        .property("m_alpha", &Z::m_alpha)
        .property("m_alphaDir", &Z::m_alphaDir)
        .property("m_flashTime", &Z::m_flashTime)
        .property("m_flashAccumulator", &Z::m_flashAccumulator)
        .property("m_activeTime", &Z::m_activeTime)
        .property("m_endTime", &Z::m_endTime);
}

void registerZapperGlobals(lua_State* L)
{
    registerObjectListGlobals(L, zappers, ObjectListNames{"Zapper", "Zappers"}, CreateZapper);
}

void hashZappers(StateHash& hash)
{
    zappers.HashObjects(hash, [](StateHash& h, const Zapper& z) {
        h.AddI32(z.m_mode);
        h.AddI32(z.m_alpha);
        h.AddI32(z.m_alphaDir);
        for (double v : {z.m_x, z.m_y, z.m_flashAccumulator, z.m_activeTime})
            h.AddDouble(v);
    });
}

} // namespace

const char* loadZapperConfig(const char* text, const char* name)
{
    using R = ZAPPER_STRUCT;
    static const std::vector<SectionKey<R>> keys = {
        paletteKey("COLOR:", &R::color),
        integerKey("LOW_ALPHA:", &R::lowAlpha),
        integerKey("HIGH_ALPHA:", &R::highAlpha),
        realKey("FLASH_PER_SECOND:", &R::flashPerSecond),
        nameKey("EMITTER_NAME:", &R::emitterName),
        emitterTypeKey(&R::emitterType),
        realKey("EMITTER_TIME:", &R::emitterTime),
        flagKey("EMITTER_SET_PIVOT_ANGLE_FLAG:", &R::emitterSetPivotAngleFlag),
        integerKey("EMITTER_SET_PIVOT_ANGLE_NODE:", &R::emitterSetPivotAngleNode),
        realKey("EMITTER_SET_PIVOT_ANGLE_OFFSET:", &R::emitterSetPivotAngleOffset),
        flagKey("EMITTER_SET_SPRAY_ANGLE_FLAG:", &R::emitterSetSprayAngleFlag),
        integerKey("EMITTER_SET_SPRAY_ANGLE_NODE:", &R::emitterSetSprayAngleNode),
        realKey("EMITTER_SET_SPRAY_ANGLE_OFFSET:", &R::emitterSetSprayAngleOffset),
        integerKey("ACTIVE_TIME:", &R::activeTime),
        integerKey("DAMAGE:", &R::damage),
        flagKey("EASING_DO_NOT_TRACK:", &R::easingDoNotTrackFlag),
    };
    return zappers.ReadSection(text, name, keys, nullptr);
}

// The unnamed angle and power are ignored, since the beam aims itself; they stay so that the
// signature fits the shared creation calls.
void CreateZapper(int tank, ZAPPER_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                  double, double, REGISTERS registers)
{
    Zapper* z = zappers.Create(parentSerial);
    InitZapper(*z, tank, *record, x, y, x2, y2, registers);
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

void DoZappers(double deltaTime)
{
    zappers.Step(deltaTime, moveZapper, [](const Zapper& z) { return z.m_mode == 0; });
}

void DrawZappers()
{
    auto& live = zappers.Live();
    // Walks with the list's own cursor instead of a local one, so nothing called from drawZapper
    // may move it; afterwards it is put back on the first item.
    for (live.CI = live.first; live.CI; live.CI = live.CI->next)
        drawZapper(*live.CI);
    live.CI = live.first;
}

void ResetZappers()
{
    zappers.RemoveAll();
}

int totalZappers()
{
    return zappers.Count();
}

Zapper* getZapper(int n)
{
    // An empty list is answered here, before At is asked for an item.
    return zappers.Live().empty() ? nullptr : zappers.At(n);
}

void zapperCameraPoints(CameraInterest& interest)
{
    zappers.ForEachLive([&](const Zapper& z) {
        if (!z.m_zapperStruct.easingDoNotTrackFlag)
            interest.Add(z.m_x2, z.m_y2, z.m_x, z.m_y, 3, 30);
    });
}

void installZappers()
{
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateZapper(tank, static_cast<ZAPPER_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                     REGISTERS{ax, bx, cx, dx});
    };
    cls.cacheSounds = cacheZapperSounds;
    cls.loadConfig = loadZapperConfig;
    cls.freeConfigs = [] { zappers.FreeRecords(); };
    cls.active = [] { return zappers.Active(); };
    cls.step = DoZappers;
    cls.reset = ResetZappers;
    cls.clear = ResetZappers;
    cls.exportScripting = exportZappers;
    cls.registerGlobals = registerZapperGlobals;
    cls.hashState = hashZappers;
    cls.cameraPoints = zapperCameraPoints;
    // Drawing in one pass only keeps the translucent beam from being laid over itself.
    cls.draw = [](int pass) {
        if (pass == 0)
            DrawZappers();
    };
    setActionClass(ACTION_ZAPPER, cls);
}
