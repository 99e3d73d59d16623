/*
 * Keeps the list of live Shrapnels and runs each through its blast, its emitter and its end.
 * installShrapnels hands the entry points to the game; loadShrapnelConfig reads the records,
 * CreateShrapnel sets up an object from one, and DoShrapnels passes the live ones to moveShrapnel.
 * Mode 0 means alive and mode 1 finished, and script hooks may change it between the steps of a
 * move. The blast waits for the first move, so creating a Shrapnel hurts nobody yet.
 */
#include "Shrapnel.h"
#include "objects/objectCameraPoints.h"

#include "Explosion.h"

#include "core/StateHash.h"
#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/tanks/Tank.h"
#include "game/match/gameApi.h"
#include "game/match/matchPhysics.h"
#include "platform/cp_app.h"
#include "weapons/triggers/triggers.h"

#include <algorithm>
#include <cmath>

namespace {

ShrapnelClass shrapnels("SHRAPNEL", "SHRAPNEL:", ACTION_SHRAPNEL, &Shrapnel::m_shrapnelStruct);

// The radius divides the damage: a radius below 1 is refused and the blast left out.
SectionKey<SHRAPNEL_STRUCT> radiusKey()
{
    return {"RADIUS:", [](SectionReader& r, SHRAPNEL_STRUCT& record) {
                int32_t value = 0;
                if (!r.ReadInteger("RADIUS:", value))
                    return;
                if (value < 1)
                    r.Fault("RADIUS: %d is below 1; the value is kept", value);
                else
                    record.radius = value;
            }};
}

EmitterAim aimOf(const SHRAPNEL_STRUCT& r)
{
    return {r.emitterSetPivotAngleFlag, r.emitterSetPivotAngleNode, r.emitterSetPivotAngleOffset,
            r.emitterSetSprayAngleFlag, r.emitterSetSprayAngleNode, r.emitterSetSprayAngleOffset};
}

double launchDirection(const Shrapnel& s)
{
    return exactAtan2(s.m_vy, s.m_vx) * 180 / 3.1415927;
}

void blast(Shrapnel& s)
{
    const SHRAPNEL_STRUCT& r = s.m_shrapnelStruct;
    // The section reader refuses such a radius, but scripts can reach the field too, so it is
    // tested again before the division below.
    if (r.radius < 1)
        return;
    const int32_t x = int32_t(s.m_x), y = int32_t(s.m_y);
    for (int32_t i = 0; i < totalTanks(); ++i) {
        Tank* tank = getTank(i);
        if (!tank)
            continue;
        const int32_t d = int32_t(distanceF(x, y, int32_t(tank->m_shieldX), int32_t(tank->m_shieldY)));
        if (d - SHRAPNEL_TANK_REACH > r.radius)
            continue;
        // Damage is full up to FULL_DAMAGE_DISTANCE and then falls in a straight line: with damage
        // 50 and radius 100, a tank 10 pixels beyond that distance takes 50 / 100 * 90 = 45. The
        // cast to double matters, since 50 / 100 in integers would be 0.
        const int32_t damage = int32_t(std::trunc(double(r.damage) / r.radius *
                                                  (r.radius - std::max(d, FULL_DAMAGE_DISTANCE) + FULL_DAMAGE_DISTANCE)));
        tankDamage(i, damage);
        if (!r.throwTankFlag)
            continue;
        const double angle = r.throwTankAngleFlag ? r.throwTankAngle : blastThrowAngle(x, y, *tank);
        tank->ThrowTank(angle, blastThrowPower(r.throwTankStyle, r.throwTankMagnitude, damage));
    }
}

// The test on emitterTime has to match the one in moveShrapnel: an emitter with time 0 was carried
// and goes with its Shrapnel, while a timed one was already let go and runs on.
void windUp(Shrapnel& s)
{
    shrapnels.WindUp(s);
    if (s.m_shrapnelStruct.emitterTime == 0)
        s.emitter.Remove();
    else
        s.emitter.Release();
}

void moveShrapnel(Shrapnel& s, double deltaTime)
{
    const SHRAPNEL_STRUCT& r = s.m_shrapnelStruct;
    // A mode other than 0 and 1, set by a script, ends the Shrapnel as 1 does, so it never
    // stays in the list for ever.
    if (s.m_mode != 0) {
        s.m_mode = 1;
        windUp(s);
        return;
    }
    // This hook runs before the blast, so in the first step a script can still change the position
    // or the record that the blast uses. Setting the mode here does not stop that blast, because
    // the mode is not tested again until the late hook has run.
    shrapnels.CallHook(s, WEAPON_HOOK_DO, deltaTime);
    if (!s.m_launchFlag) {
        if (r.emitterName[0]) {
            s.emitter.Start(r.emitterName, r.emitterType, s.m_x, s.m_y, r.emitterTime);
            s.emitter.Aim(aimOf(r), launchDirection(s));
            // A timed emitter is aimed once and let go; only one with time 0 is moved and aimed
            // again in each step below.
            if (r.emitterTime != 0)
                s.emitter.Release();
        }
        blast(s);
        s.m_launchFlag = true;
    }
    if (r.emitterTime == 0) {
        s.emitter.MoveTo(s.m_x, s.m_y);
        s.emitter.Aim(aimOf(r), launchDirection(s));
    }
    // The lifetime counts fixed game steps, and deltaTime goes only to the hooks. With a totalTime
    // of 0 the Shrapnel still gets one whole step, blast included, before it ends.
    s.m_timeAccumulator += GAME_STEP;
    if (s.m_timeAccumulator >= r.totalTime)
        s.m_mode = 1;
    shrapnels.CallHook(s, WEAPON_HOOK_LATEDO, deltaTime);
    // Catches both a lifetime that has run out and a mode set by either hook, so the winding up
    // happens in the same step.
    if (s.m_mode != 0) {
        s.m_mode = 1;
        windUp(s);
    }
}

// The velocity, the second point and the registers are left out of the hash; a new field that
// changes during a move has to be added here to be covered.
void hashShrapnels(StateHash& hash)
{
    shrapnels.HashObjects(hash, [](StateHash& h, const Shrapnel& s) {
        h.AddI32(s.m_mode);
        h.AddI32(s.m_launchFlag ? 1 : 0);
        for (double v : {s.m_x, s.m_y, s.m_timeAccumulator})
            h.AddDouble(v);
    });
}

} // namespace

ShrapnelClass& shrapnelClass()
{
    return shrapnels;
}

const char* loadShrapnelConfig(const char* text, const char* name)
{
    using S = SHRAPNEL_STRUCT;
    static const std::vector<SectionKey<S>> keys = {
        radiusKey(),
        integerKey("DAMAGE:", &S::damage),
        flagKey("THROW_TANK_FLAG:", &S::throwTankFlag),
        wordKey("THROW_TANK_STYLE:", &S::throwTankStyle, {{"SCALED", 0}}, 1),
        realKey("THROW_TANK_MAGNITUDE:", &S::throwTankMagnitude),
        flagKey("THROW_TANK_ANGLE_FLAG:", &S::throwTankAngleFlag),
        realKey("THROW_TANK_ANGLE:", &S::throwTankAngle),
        nameKey("EMITTER_NAME:", &S::emitterName),
        realKey("EMITTER_TIME:", &S::emitterTime),
        emitterTypeKey(&S::emitterType),
        flagKey("EMITTER_SET_PIVOT_ANGLE_FLAG:", &S::emitterSetPivotAngleFlag),
        integerKey("EMITTER_SET_PIVOT_ANGLE_NODE:", &S::emitterSetPivotAngleNode),
        realKey("EMITTER_SET_PIVOT_ANGLE_OFFSET:", &S::emitterSetPivotAngleOffset),
        flagKey("EMITTER_SET_SPRAY_ANGLE_FLAG:", &S::emitterSetSprayAngleFlag),
        integerKey("EMITTER_SET_SPRAY_ANGLE_NODE:", &S::emitterSetSprayAngleNode),
        realKey("EMITTER_SET_SPRAY_ANGLE_OFFSET:", &S::emitterSetSprayAngleOffset),
        realKey("TOTAL_TIME:", &S::totalTime),
        flagKey("EASING_DO_NOT_TRACK:", &S::easingDoNotTrackFlag),
    };
    return shrapnels.ReadSection(text, name, keys, nullptr);
}

void CreateShrapnel(int tank, SHRAPNEL_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                    double y2, double angle, double power, REGISTERS registers)
{
    // A power of 0 gives no speed at all, while any other power gets a base of 1.1: power 100
    // gives 12.1. moveShrapnel uses the velocity only as a direction for the emitter and does not
    // add it to the position.
    const double speed = power != 0 ? power * 0.11 + 1.1 : 0;
    const double radians = angle * 3.1415927 / 180;
    Shrapnel* s = shrapnels.Create(parentSerial);
    s->m_mode = 1;
    s->m_tank = tank;
    s->m_x = x;
    s->m_y = y;
    s->m_x2 = x2;
    s->m_y2 = y2;
    s->m_vx = exactCos(radians) * speed;
    s->m_vy = exactSin(radians) * speed;
    s->m_ax = registers.ax;
    s->m_bx = registers.bx;
    s->m_cx = registers.cx;
    s->m_dx = registers.dx;
    s->emitter.Release();
    shrapnels.Adopt(*s, *record);
    shrapnels.CallHook(*s, WEAPON_HOOK_INIT);
    // Set after the init hook, so whatever that hook wrote to these three fields is replaced. The
    // begin hook comes later and its changes stay: a mode other than 0 set there ends the Shrapnel
    // on its first move, before any blast.
    s->m_timeAccumulator = 0;
    s->m_launchFlag = false;
    s->m_mode = 0;
    shrapnels.CallHook(*s, WEAPON_HOOK_BEGIN);
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

void DoShrapnels(double deltaTime)
{
    cp_assertGameThread("DoShrapnels");
    shrapnels.Step(deltaTime, moveShrapnel, [](const Shrapnel& s) { return s.m_mode == 1; });
}

void ResetShrapnels()
{
    cp_assertGameThread("ResetShrapnels");
    shrapnels.RemoveAll();
}

void installShrapnels()
{
    ActionClass cls;
    // The game passes records of all kinds as void*, so the cast holds only while this class is
    // registered under ACTION_SHRAPNEL. The four loose doubles become the registers.
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateShrapnel(tank, static_cast<SHRAPNEL_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                       REGISTERS{ax, bx, cx, dx});
    };
    cls.cacheSounds = [](void* record, int) {
        auto* r = static_cast<SHRAPNEL_STRUCT*>(record);
        cacheLaunchSound(r->soundEffectFlag, r->soundEffectHandle);
    };
    cls.loadConfig = loadShrapnelConfig;
    cls.freeConfigs = [] { shrapnels.FreeRecords(); };
    cls.active = [] { return shrapnels.Active(); };
    cls.step = DoShrapnels;
    cls.reset = ResetShrapnels;
    cls.clear = ResetShrapnels;
    cls.exportScripting = exportShrapnelScripting;
    cls.registerGlobals = registerShrapnelGlobals;
    cls.hashState = hashShrapnels;
    cls.cameraPoints = shrapnelCameraPoints;
    setActionClass(ACTION_SHRAPNEL, cls);
}
