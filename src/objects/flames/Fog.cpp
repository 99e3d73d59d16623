/*
 * Launches fogs, moves them, lets them hurt the tanks in their circle or square and scatters their
 * stamps into a plasma layer until their time is up. Two paths work on a live fog: DoFogs steps it
 * through moveFog, and DrawFogsOnPlasma has StampFog draw it from the position, frame and
 * visibility that moveFog left. Both draw on the match's generator through rnd, so adding,
 * dropping or reordering a draw changes the numbers that later draws get. InitFog copies size,
 * density, outline and lift into live fields, and StampFog reads those, not the record.
 */
#include "Fog.h"

#include "objects/WeaponObjectScripting.h"
#include "flameMotion.h"
#include "objects/objectTerrain.h"

#include "core/math/exactMath.h"
#include "core/math/rects.h"
#include "core/math/trigTables.h"
#include "game/tanks/Tank.h"
#include "game/effects/gameEffects.h"
#include "game/match/NetRandom.h"
#include "game/match/gameRandom.h"
#include "game/match/matchPhysics.h"
#include "weapons/triggers/triggers.h"

#include <cmath>

namespace {

WeaponObjectClass<Fog, FOG_STRUCT> fogs("FOG", "FOG:", ACTION_FOG, &Fog::m_fogStruct);

// The match generator's next value below n. The scatter decides which cells of a plasma layer
// heat up, and a layer still at work holds the shot open: it is part of the match, and draws
// from the match's generator like every other choice that decides one.
int64_t rnd(uint32_t n)
{
    return int64_t(getGameRandom().Next(n));
}

// The same below a real size, as a whole number (0 without drawing for a size below 1).
int64_t scatter(double n)
{
    // The cap keeps the conversion to uint32_t in range. The fraction is cut first: 2.9 draws
    // below 2 and gives 0 or 1.
    return n >= 1 ? rnd(uint32_t(std::min(n, 4294967295.0))) : 0;
}

// The circle compares distances, while the square tests two boxes cut to whole pixels: with a
// radius of 20, a fog at x = 100 spans 80 to 120. A tank counts as TANK_REACH wide to each side in
// both, and any other shape reaches no tank.
bool inRange(const Fog& f, const Tank& tank)
{
    const FOG_STRUCT& record = f.m_fogStruct;
    const double sx = tank.m_shieldX, sy = tank.m_shieldY, r = record.damageRadius;
    switch (record.fogShape) {
    case 0: return distanceF(f.m_x, f.m_y, sx, sy) <= r + TANK_REACH;
    case 1:
        return rectsOverlap(int(sx - TANK_REACH), int(sy - TANK_REACH), int(sx + TANK_REACH), int(sy + TANK_REACH),
                            int(f.m_x - r), int(f.m_y - r), int(f.m_x + r), int(f.m_y + r));
    default: return false;
    }
}

void moveFog(Fog& f, double deltaTime)
{
    const FOG_STRUCT& record = f.m_fogStruct;
    if (f.m_mode == 1) {
        // The hook runs before the motion, but without gravity the vertical speed is then set to
        // 0, so such a fog moves only sideways whatever the hook or the launch gave it.
        fogs.CallHook(f, WEAPON_HOOK_DO, deltaTime);
        if (record.gravityFlag)
            f.m_vy += deltaTime * GRAVITY;
        else
            f.m_vy = 0;
        fallAndSettle(f.m_mode, f.m_x, f.m_y, f.m_vx, f.m_vy, deltaTime);
    } else {
        wakeIfUnsupported(f.m_mode, f.m_x, f.m_y, f.m_vx, f.m_vy);
    }
    // A fog that fallAndSettle has just ended at a side edge does no damage and draws no flicker
    // number.
    if (f.m_mode != 0) {
        // The flicker draw happens only in a step where the frame moved on; 80 of the 100 values,
        // 20 to 99, show the fog.
        if (advanceAnimation(f.m_animAccumulator, f.m_animFrame, record.fogAnimCount, record.fogAnimSpeed,
                             deltaTime) &&
            record.flickerFlag)
            f.m_showFog = rnd(100) > 19;
        // Unlike a fire's, a fog's damage reaches the tanks whatever its sign.
        for (int i = 0; i < totalTanks(); ++i)
            if (Tank* tank = getTank(i); tank && inRange(f, *tank))
                tank->AddCumulativeDamage(f.m_damagePerFrame);
    }
    f.m_burnOutTime -= deltaTime;
    if (f.m_burnOutTime < 0)
        f.m_mode = 0;
    // The late hook also reaches a fog whose time has just run out, and the mode is tested only
    // after it.
    fogs.CallHook(f, WEAPON_HOOK_LATEDO, deltaTime);
    if (f.m_mode == 0)
        fogs.WindUp(f);
}

// Adopt goes before the first hook because the record carries the hook names. The init hook can
// still change the fog's copy of the record, since the live fields are filled from it afterwards;
// from the begin hook on, size, density, outline and lift must be changed in the live fields to
// have an effect.
void InitFog(Fog& f, int tank, const FOG_STRUCT& record, double x, double y, double x2, double y2, double vx,
             double vy, REGISTERS registers)
{
    f.m_mode = 1;
    f.m_x = x;
    f.m_y = y;
    f.x2 = x2;
    f.y2 = y2;
    f.m_vx = vx;
    f.m_vy = vy;
    f.m_tank = tank;
    f.ax = registers.ax;
    f.bx = registers.bx;
    f.cx = registers.cx;
    f.dx = registers.dx;
    f.m_showFog = true;
    f.m_xOffset = f.m_yOffset = f.m_angle = 0;
    fogs.Adopt(f, record);
    fogs.CallHook(f, WEAPON_HOOK_INIT);
    const FOG_STRUCT& copy = f.m_fogStruct;
    f.m_animAccumulator = 0;
    f.m_animFrame = 0;
    f.m_burnOutTime = copy.burnTime / 1000.0;
    // One game step's share, dealt once for each moveFog call.
    f.m_damagePerFrame = copy.damagePerSecond * GAME_STEP;
    f.m_length = copy.fogSize;
    f.m_passes = copy.density;
    f.m_outlineFlag = copy.outlineFlag;
    f.m_fogYOffset = copy.yOffset;
    fogs.CallHook(f, WEAPON_HOOK_BEGIN);
}

void exportFogs(lua_State* L)
{
    using R = FOG_STRUCT;
    bindObjectRecord<R>(L, "FOG_STRUCT")
        .property("fogAnimCount", &R::fogAnimCount)
        .property("fogAnimSpeed", &R::fogAnimSpeed)
        .property("gravityFlag", &R::gravityFlag)
        .property("burnTime", &R::burnTime)
        .property("flickerFlag", &R::flickerFlag)
        .property("blitMode", &R::blitMode)
        .property("solidColor", &R::solidColor)
        .property("plasmaType", &R::plasmaType)
        .property("damagePerSecond", &R::damagePerSecond)
        .property("damageRadius", &R::damageRadius)
        .property("fogShape", &R::fogShape)
        .property("outlineFlag", &R::outlineFlag)
        .property("yOffset", &R::yOffset)
        .property("fogSize", &R::fogSize)
        .property("density", &R::density);
    using F = Fog;
    bindLiveObject(L, "Fog", fogs, "m_fogStruct", &F::m_fogStruct)
        .property("m_mode", &F::m_mode)
        .property("m_x", &F::m_x)
        .property("m_y", &F::m_y)
        .property("m_vx", &F::m_vx)
        .property("m_vy", &F::m_vy)
        .property("m_tank", &F::m_tank)
        .property("m_animAccumulator", &F::m_animAccumulator)
        .property("m_animFrame", &F::m_animFrame)
        .property("m_showFog", &F::m_showFog)
        .property("m_burnOutTime", &F::m_burnOutTime)
        .property("m_damagePerFrame", &F::m_damagePerFrame)
        .property("m_xOffset", &F::m_xOffset)
        .property("m_yOffset", &F::m_yOffset)
        .property("m_angle", &F::m_angle)
        .property("m_length", &F::m_length)
        .property("m_passes", &F::m_passes)
        .property("m_outlineFlag", &F::m_outlineFlag)
        .property("m_fogYOffset", &F::m_fogYOffset);
}

void registerFogGlobals(lua_State* L)
{
    registerObjectListGlobals(L, fogs, ObjectListNames{"Fog", "Fogs"}, CreateFog);
}

// The angle and offsets are included because StampFog leaves its last values in them. The order of
// the values is part of the hash.
void hashFogs(StateHash& hash)
{
    fogs.HashObjects(hash, [](StateHash& h, const Fog& f) {
        h.AddI32(f.m_mode);
        h.AddI32(f.m_animFrame);
        h.AddBool(f.m_showFog);
        for (double v : {f.m_x, f.m_y, f.m_vx, f.m_vy, f.m_animAccumulator, f.m_burnOutTime, f.m_damagePerFrame,
                         f.m_angle, f.m_xOffset, f.m_yOffset})
            h.AddDouble(v);
    });
}

} // namespace

// Writes m_angle and the offsets as it goes, so the fog is changed by being drawn.
void StampFog(Fog& f, PlasmaLayer& layer)
{
    const FOG_STRUCT& record = f.m_fogStruct;
    // These draws come before the early return, so a hidden fog takes them too and flicker does
    // not change their number. A length below 1 saves the draw for d.
    f.m_angle = double(rnd(360));
    const int64_t a = rnd(4);
    int64_t d = scatter(f.m_length);
    const int64_t e = rnd(3);
    if (f.m_mode == 0 || !f.m_showFog || f.m_passes <= 0)
        return;
    // The step from one radius to the next: a length of 40 with e = 2 gives 12.
    const int64_t spread = int64_t(f.m_length * 0.25 + double(e));
    // A frame out of range becomes null, which stampFlameFrame ignores. The loop still runs, so a
    // square fog makes its draws all the same.
    const Image* frame = f.m_animFrame >= 0 && f.m_animFrame < record.fogAnimCount && f.m_animFrame < FOG_MAX_FRAMES
                             ? record.frames[f.m_animFrame]
                             : nullptr;
    const double passes = std::min(f.m_passes, FOG_MAX_PASSES);
    // A fractional density rounds up: 2.5 passes give three rounds, for i = 1, 2 and 3.
    for (int i = 1; passes > i - 1; ++i) {
        if (record.fogShape == 0) {
            // Each round turns by 25 to 28 degrees, fixed for this call. One subtraction is enough
            // to wrap: 350 + 27 becomes 17.
            f.m_angle += double(a + 25);
            if (f.m_angle >= 360)
                f.m_angle -= 360;
            // An outlined circle keeps the full length as its radius, which puts the stamps on a
            // ring.
            double radius = f.m_length;
            if (!f.m_outlineFlag) {
                // Steps the radius outwards and wraps it to fill the disc: with length 40 and
                // spread 12, d goes from 20 to 32 and then to 4.
                d = double(d + spread) < f.m_length ? d + spread : int64_t(double(d + spread) - f.m_length);
                radius = double(d);
            }
            f.m_xOffset = offsetByCos(0, int(f.m_angle), int64_t(radius));
            f.m_yOffset = offsetBySin(0, int(f.m_angle), int64_t(radius));
        } else if (record.fogShape == 1) {
            // For a length of 40 this gives -40 to 39.
            f.m_xOffset = double(scatter(2 * f.m_length)) - f.m_length;
            f.m_yOffset = double(scatter(2 * f.m_length)) - f.m_length;
            if (f.m_outlineFlag) {
                // One offset, chosen by the draw, is pushed to the edge opposite its sign, so the
                // stamp lies on the square's outline: with length 40, 15 becomes -40.
                double& side = rnd(2) == 1 ? f.m_xOffset : f.m_yOffset;
                side = side > 0 ? -f.m_length : f.m_length;
            }
        }
        // y grows downwards, so subtracting m_fogYOffset lifts the stamp.
        const int px = int(f.m_xOffset + f.m_x), py = int(f.m_yOffset + f.m_y - f.m_fogYOffset);
        // Only the centre pixel is tested. A round lost to dirt is not made up for.
        if (terrainMaskAt(px, py) != 0)
            continue;
        stampFlameFrame(layer, frame, px, py, record.blitMode, record.solidColor);
    }
}

const char* loadFogConfig(const char* text, const char* name)
{
    using R = FOG_STRUCT;
    static const std::vector<SectionKey<R>> keys = {
        {"DRAW_ANIM:",
         [](SectionReader& r, R& record) {
             if (!r.ReadImageList("DRAW_ANIM:", record.frames, FOG_MAX_FRAMES, record.fogAnimCount))
                 r.Fault("DRAW_ANIM: NONE gives the fog no frames");
         }},
        realKey("DRAW_ANIM_SPEED:", &R::fogAnimSpeed),
        flagKey("GRAVITY_FLAG:", &R::gravityFlag),
        wholeRealKey("BURN_TIME:", &R::burnTime),
        flagKey("FLICKER_FLAG:", &R::flickerFlag),
        blitModeKey(&R::blitMode),
        wholeRealKey("SOLID_COLOR:", &R::solidColor),
        plasmaTypeKey(&R::plasmaType),
        realKey("DAMAGE_PER_SECOND:", &R::damagePerSecond),
        realKey("DAMAGE_RADIUS:", &R::damageRadius),
        wordKey("FOG_SHAPE:", &R::fogShape, {{"CIRCLE", 0}, {"SQUARE", 1}}),
        flagKey("OUTLINE_FLAG:", &R::outlineFlag),
        realKey("FOG_Y_OFFSET:", &R::yOffset),
        realKey("FOG_SIZE:", &R::fogSize),
        realKey("FOG_DENSITY:", &R::density),
    };
    return fogs.ReadSection(text, name, keys, nullptr);
}

// Only a positive power is scaled: 10 gives 10 * 0.11 + 1.1 = 2.2, while -5 is itself the speed.
// The record must not be null.
void CreateFog(int tank, FOG_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
               double angle, double power, REGISTERS registers)
{
    // A power of 0 launches the fog at rest, a negative one backwards.
    const double speed = power > 0 ? power * 0.11 + 1.1 : power;
    const double radians = angle / 180 * 3.1415927;
    Fog* f = fogs.Create(parentSerial);
    InitFog(*f, tank, *record, x, y, x2, y2, exactCos(radians) * speed, exactSin(radians) * speed, registers);
}

void DoFogs(double deltaTime)
{
    fogs.Step(deltaTime, moveFog, [](const Fog& f) { return f.m_mode == 0; });
}

void ResetFogs()
{
    fogs.RemoveAll();
}

void DrawFogsOnPlasma(int type)
{
    PlasmaLayer& layer = getGamePlasmaLayer(type);
    auto& live = fogs.Live();
    // The list order decides which fog draws its numbers first, so it affects where the stamps
    // land.
    for (live.CI = live.first; live.CI; live.CI = live.CI->next)
        if (live.CI->m_fogStruct.plasmaType == type)
            StampFog(*live.CI, layer);
    live.CI = live.first;
}

int totalFogs()
{
    return fogs.Count();
}

Fog* getFog(int n)
{
    return fogs.Live().empty() ? nullptr : fogs.At(n);
}

void installFogs()
{
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        // The untyped record must point to a FOG_STRUCT.
        CreateFog(tank, static_cast<FOG_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                  REGISTERS{ax, bx, cx, dx});
    };
    cls.loadConfig = loadFogConfig;
    cls.freeConfigs = [] { fogs.FreeRecords(); };
    cls.active = [] { return fogs.Active(); };
    cls.step = DoFogs;
    cls.reset = ResetFogs;
    cls.exportScripting = exportFogs;
    cls.registerGlobals = registerFogGlobals;
    cls.hashState = hashFogs;
    cls.stampPlasma = DrawFogsOnPlasma;
    setActionClass(ACTION_FOG, cls);
}
