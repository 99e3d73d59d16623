/*
 * Creates, flies and ends the bullets, and reads their records from weapon text. CreateBullet
 * takes a bullet from the class and fills it from a record; DoBullets then moves the live ones in
 * sub-steps, where forces change the velocity, the velocity changes the position, and the new
 * position is tested against tanks, targets and collisions. A bullet flies in mode 1, goes to mode
 * 2 at its time limit and is removed once its mode is 0. What it sets off on the way goes through
 * launchFromBullet, which hands its position, heading, tank and registers to a named trigger.
 * ResetBullets has to run before the shared trail has any storage.
 */
#include "Bullet.h"

#include "common/sound/SoundCache.h"
#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/match/gameApi.h"
#include "game/match/matchPhysics.h"
#include "game/effects/gameEffects.h"
#include "game/terrain/gameTerrain.h"
#include "game/match/wind.h"
#include "graphics/particles/SGEmitterList.h"
#include "graphics/raster/primitives.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/audio/cp_sound.h"
#include "weapons/script/WeapScript.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponImages.h"
#include "weapons/packs/weaponpacks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double TIME_LIMIT = 60;
// Trail points are spaced by time and not by sub-step, so the trail's length on screen does not
// hang on the frame rate.
constexpr double TRAIL_PERIOD = 1.0 / 130;
// Drop-rise acts on a bullet within this many pixels of an enemy tank's x.
constexpr double DROP_RISE_BAND = 3;
constexpr int TRAIL_BUFFER = 75;
constexpr int BULLET_POOL_BLOCK = 250;

// The bullets' shared trail buffer of the drawing, and the rubber-bullet sound.
std::vector<IntPoint> sharedTrailStorage;
// Points into sharedTrailStorage, so it has to be set again whenever that vector is reassigned, as
// ResetBullets does.
PixelRing sharedTrail = {0, 0, nullptr};
// -1 means not loaded yet.
int rubberSound = -1;
// The homing targets of one sub-step, shared by every bullet.
std::vector<BULLET_POINT> homingTargets;

// Start values for a record before its section is read. A multiplier or speed left at zero would
// hold the bullet in place whatever its velocity.
void setDefaults(BULLET_STRUCT& record)
{
    record.easingWeight = 1.0;
    record.vxMultiplier = 1.0;
    record.vyMultiplier = 1.0;
    record.bulletSpeed = 50.0;
    record.movementTimeScalar = 1.0;
}

void playCached(int handle)
{
    getSoundCache().CachePlay(handle, BULLET_SOUND_EXPIRY);
}

// An emitter of the record's kind at the bullet, its pivot and spray angles following angle.
SGEmitterInstance* startEmitter(const char* name, int32_t type, double x, double y, double lifetime, double angle,
                                bool pivot, int32_t pivotNode, double pivotOffset, bool spray, int32_t sprayNode,
                                double sprayOffset)
{
    // Without an emitter there is nothing to aim; the null goes back to the caller, and InitBullet
    // stores it as "no emitter".
    SGEmitterInstance* emitter = startGameEmitter(name, type, x, y, lifetime);
    if (!emitter)
        return nullptr;
    SGEmitterList& emitters = getGameEmitterList();
    if (pivot)
        emitters.SetPivotAngle(emitter, pivotNode, angle + pivotOffset);
    if (spray)
        emitters.SetSprayAngle(emitter, sprayNode, angle + sprayOffset);
    return emitter;
}

// Turns the carried emitter to the bullet's present heading. The caller must have checked that the
// list still holds b.emitter, as afterMotion does.
void aimCarriedEmitter(Bullet& b)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    SGEmitterList& emitters = getGameEmitterList();
    const double angle = b.GetVisualAngle();
    if (r.bulletEmitterSetPivotAngleFlag)
        emitters.SetPivotAngle(b.emitter, r.bulletEmitterSetPivotAngleNode, angle + r.bulletEmitterSetPivotAngleOffset);
    if (r.bulletEmitterSetSprayAngleFlag)
        emitters.SetSprayAngle(b.emitter, r.bulletEmitterSetSprayAngleNode, angle + r.bulletEmitterSetSprayAngleOffset);
}

void removeEmitter(Bullet& b)
{
    // The list may have dropped the emitter already, so it is asked before the pointer is used.
    // Clearing the pointer makes a second call harmless.
    if (b.emitter && getGameEmitterList().Contains(b.emitter))
        getGameEmitterList().Remove(b.emitter);
    b.emitter = nullptr;
}

// Sets up a new or reused bullet. Every field that a former flight may have changed has to be
// written here, or the next flight starts with the old value.
void InitBullet(Bullet& b, int tank, const BULLET_STRUCT& record, double x, double y, double x2, double y2, double vx,
                double vy, const REGISTERS& registers)
{
    BulletClass& cls = bulletClass();
    b.m_mode = 1;
    b.m_x = x;
    b.m_y = y;
    b.m_x2 = x2;
    b.m_y2 = y2;
    b.m_vx = vx;
    b.m_vy = vy;
    b.m_tank = tank;
    b.m_timeOut = TIME_LIMIT;
    b.m_ax = registers.ax;
    b.m_bx = registers.bx;
    b.m_cx = registers.cx;
    b.m_dx = registers.dx;
    cls.Adopt(b, record);
    // The init hook runs when position, velocity and registers are in place but before the
    // counters below are taken from the bullet's record, so a change it makes to that record still
    // counts. The begin hook at the end sees the finished bullet.
    cls.CallHook(b, WEAPON_HOOK_INIT);

    const BULLET_STRUCT& r = b.m_bulletStruct;
    b.m_trailAccumulator = 0;
    // All trail points start at the launch position; otherwise the first trail segments would
    // reach back to where a former flight ended.
    for (BULLET_POINT& p : b.m_trail)
        p = {x, y};
    b.m_animAccumulator = 0;
    b.m_animFrame = 0;
    b.m_animDirection = 0;
    // A pooled bullet keeps its buffer from one flight to the next.
    if (b.trailPixelStorage.empty())
        b.trailPixelStorage.resize(BULLET_TRAIL_POINTS);
    std::fill(b.trailPixelStorage.begin(), b.trailPixelStorage.end(), IntPoint{0, 0});
    b.trailPixels = {int32_t(b.trailPixelStorage.size()), 0, b.trailPixelStorage.data()};
    b.m_tankCollisionFlag = false;
    b.m_tankCollisionTankNum = 0;
    b.m_terrainCollisionFlag = false;
    b.m_terrainCollisionX = 0;
    b.m_terrainCollisionY = 0;
    b.m_terrainCollisionDirtType = 0;
    b.m_bounceCount = r.bounceCount;
    b.m_bounceTerrainNormalAngle = 0;
    if (r.bulletEmitterName[0] && r.bulletEmitterType >= 0 && r.bulletEmitterType <= 3)
        b.emitter = startEmitter(r.bulletEmitterName, r.bulletEmitterType, x, y, 0, b.GetVisualAngle(),
                                 r.bulletEmitterSetPivotAngleFlag, r.bulletEmitterSetPivotAngleNode,
                                 r.bulletEmitterSetPivotAngleOffset, r.bulletEmitterSetSprayAngleFlag,
                                 r.bulletEmitterSetSprayAngleNode, r.bulletEmitterSetSprayAngleOffset);
    else if (!r.bulletEmitterName[0])
        b.emitter = nullptr;
    b.m_dropRiseSoundEffectFlag = r.dropRiseSoundEffectFlag;
    b.m_detonationTimeLeft = r.timedDetonationTime;
    b.m_rubberCount = 0;
    // The bullet runs down its own copies of the timers and the homing strength, while the record
    // keeps the full values: afterMotion adds the record's period again after each repeat launch.
    b.m_repeatTriggerTimeLeft = r.repeatTriggerTime;
    b.m_homingMagnitude = r.homingMagnitude;
    b.m_homingMagnitudeVelocity = r.homingMagnitudeVelocity;
    b.m_bulletPlasmaAnimFrame = 0;
    b.m_bulletPlasmaAnimAccum = 0;
    b.m_firstTimeFlag = true;
    cls.CallHook(b, WEAPON_HOOK_BEGIN);
}

// Slows a bullet that passes over or under an enemy tank and lets it drop, or rise with upward
// gravity, onto it. The halving is repeated in each sub-step spent in the band: a vx of 8 becomes
// 4, then 2, then 1.
void dropRise(Bullet& b)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    const int32_t count = totalTanks();
    for (int32_t i = 0; i < count; ++i) {
        const Tank* tank = getTank(i);
        if (!tank || i == b.m_tank || b.m_x < tank->m_x - DROP_RISE_BAND || b.m_x > tank->m_x + DROP_RISE_BAND)
            continue;
        b.m_vx /= 2;
        // y grows downwards, so with upward gravity (mode 2) a positive vy moves against the pull
        // and is cancelled; mode 1 is the mirror case. Speed along the pull is kept.
        if (r.gravityMode == 2 && b.m_vy > 0)
            b.m_vy = 0;
        if (r.gravityMode == 1 && b.m_vy < 0)
            b.m_vy = 0;
        if (r.dropRiseDetonationFlag) {
            launchFromBullet(b, r.dropRiseDetonationTriggerName);
            b.m_mode = 0;
        }
        // The bullet stays in the band for several sub-steps; its own flag, set again by
        // InitBullet, limits the sound to one play per flight.
        if (r.dropRiseSoundEffectFlag && b.m_dropRiseSoundEffectFlag) {
            playCached(r.dropRiseSoundEffectHandle);
            b.m_dropRiseSoundEffectFlag = false;
        }
    }
}

// Sets off the proximity trigger when a tank's position is within the distance, the limit itself
// included. The firing tank counts only with proximityAllTanksFlag, since a bullet would otherwise
// go off at its own muzzle.
void proximity(Bullet& b)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    const int32_t count = totalTanks();
    for (int32_t i = 0; i < count; ++i) {
        const Tank* tank = getTank(i);
        if (!tank || (i == b.m_tank && !r.proximityAllTanksFlag))
            continue;
        if (distanceF(b.m_x, b.m_y, tank->m_x, tank->m_y) <= r.proximityDistance) {
            launchFromBullet(b, r.proximityTriggerName);
            b.m_mode = 0;
        }
    }
}

// Pulls the bullet towards its targets in three steps: gather the candidates, cut them down to the
// closest if the record asks for it, then add a push of the current strength towards each one in
// range. Only the velocity changes, so the effect on the position shows in the next sub-step.
void homing(Bullet& b, double dt)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    if (r.homingTargetMode < 0 || r.homingTargetMode > 4)
        return;
    // The list is shared by all bullets and filled afresh for each, so nothing in it may be relied
    // on after this call.
    homingTargets.clear();
    const int32_t count = totalTanks();
    switch (r.homingTargetMode) {
    case 0:
    case 1:
    case 2:
        for (int32_t i = 0; i < count; ++i) {
            const Tank* tank = getTank(i);
            // Mode 2 takes every tank. In mode 0 the left side is true, so i must differ from the
            // firing tank; in mode 1 it is false, so only the firing tank itself matches.
            const bool wanted = r.homingTargetMode == 2 || (r.homingTargetMode == 0) == (i != b.m_tank);
            if (tank && wanted)
                homingTargets.push_back({tank->m_x, tank->m_y});
        }
        break;
    case 3:
        // Targets are live bullets whose record has the wanted name. The bullet skips itself,
        // since it may carry that name too and would be its own closest target at distance 0.
        for (const Bullet* other = bulletClass().Live().first; other; other = other->next)
            if (other != &b && std::strcmp(other->m_bulletStruct.name, r.homingTargetObjectName) == 0)
                homingTargets.push_back({other->m_x, other->m_y});
        break;
    case 4: homingTargets.push_back({r.homingTargetX, r.homingTargetY}); break;
    }
    // Leaving here also halts the growth of the strength: it builds up only while there is a
    // target.
    if (homingTargets.empty())
        return;
    if (r.homingTargetSelectionMode == 0) {
        BULLET_POINT nearest = homingTargets.front();
        double best = distanceF(b.m_x, b.m_y, nearest.x, nearest.y);
        for (const BULLET_POINT& t : homingTargets) {
            const double d = distanceF(b.m_x, b.m_y, t.x, t.y);
            // Strictly less, so of two equally distant targets the earlier one in the list stays
            // chosen.
            if (d < best) {
                best = d;
                nearest = t;
            }
        }
        homingTargets.assign(1, nearest);
    }
    // The rate grows first and the strength then uses the new rate. With dt 0.01, acceleration 100
    // and a rate of 0, the rate becomes 1 and the strength gains 0.01.
    b.m_homingMagnitudeVelocity += dt * r.homingMagnitudeAcceleration;
    b.m_homingMagnitude += dt * b.m_homingMagnitudeVelocity;
    // The limits hold the strength but not its rate, which goes on changing while the strength
    // rests at a limit.
    if (r.homingMagnitudeMinFlag && b.m_homingMagnitude < r.homingMagnitudeMin)
        b.m_homingMagnitude = r.homingMagnitudeMin;
    if (r.homingMagnitudeMaxFlag && b.m_homingMagnitude > r.homingMagnitudeMax)
        b.m_homingMagnitude = r.homingMagnitudeMax;
    for (const BULLET_POINT& t : homingTargets) {
        // Range is tested after the strength has been updated, so the strength also changes while
        // the targets are too far away to pull.
        if (distanceF(b.m_x, b.m_y, t.x, t.y) > r.homingDistance)
            continue;
        // The push has the same size at any distance within range. A negative strength turns it
        // round and drives the bullet away from the target.
        const double a = exactAtan2(t.y - b.m_y, t.x - b.m_x);
        b.m_vx += exactCos(a) * dt * b.m_homingMagnitude;
        b.m_vy += exactSin(a) * dt * b.m_homingMagnitude;
    }
}

// Tints the terrain's colour image along the oldest segment of the trail, between points n - 1 and
// n, so the mark appears behind the visible trail and not under the bullet. The dirt mask is left
// alone.
void burnTrail(Bullet& b)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    Terrain& terrain = getTerrain();
    if (!terrain.Exists())
        return;
    // At least 1, because point n - 1 must exist: a bullet without a trail burns the segment from
    // point 0 to point 1.
    const int32_t n = r.trailLength < 1 ? 1 : r.trailLength;
    const int32_t x0 = int32_t(b.m_trail[n - 1].x), y0 = int32_t(b.m_trail[n - 1].y);
    const int32_t x1 = int32_t(b.m_trail[n].x), y1 = int32_t(b.m_trail[n].y);
    const int level = r.dimTrailLevel;
    // The sign chooses the colour and the size the strength: a level of 40 blends black at opacity
    // 40, -40 blends white at 40, and 300 is held to 255.
    const uint8_t shade = level > 0 ? 0 : 255;
    const uint8_t opacity = uint8_t(std::min(std::abs(level), 255));
    // A script may have changed the size since the section was read.
    const int32_t size = std::min(r.drawSize, MAX_DRAW_SIZE);
    Image& image = terrain.ColorImage();
    blendThickLineOnce(image.pixels, image.pitch, image.format, b.trailPixels, terrain.Clip(), x0, y0, x1, y1, size,
                       shade, shade, shade, opacity);
    updateTerrainBackground(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + size + 1,
                            std::abs(y1 - y0) + size + 1);
}

// Moves the picture and plasma animations on by dt. Each keeps the time left over after whole
// frames, so its speed does not depend on the length of the sub-steps.
void advanceAnimation(Bullet& b, double dt)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    int32_t d = 1;
    if (r.bulletHorizontalDirectionFlag)
        d = b.m_vx > 0 ? 1 : b.m_vx < 0 ? -1 : 0;
    // Tested after the horizontal flag, so the vertical direction wins when both are set.
    // Direction 0, for a bullet with no speed on that axis, holds the picture still.
    if (r.bulletVerticalDirectionFlag)
        d = b.m_vy > 0 ? 1 : b.m_vy < 0 ? -1 : 0;
    if (r.bulletAnimReverseDirectionFlag)
        d = -d;
    b.m_animDirection = d;

    if (r.bulletAnimFlag && r.bulletAnimSpeed > 0) {
        b.m_animAccumulator += dt;
        // The speed is in frames per second, so this is the time of one frame. At 25 it is 0.04:
        // an accumulated 0.1 moves two frames on and leaves 0.02.
        const double period = 1000 / r.bulletAnimSpeed / 1000;
        const int32_t count = r.bulletAnimCount;
        while (b.m_animAccumulator > period) {
            b.m_animAccumulator -= period;
            if (d > 0) {
                // Wraps at both ends: with four pictures, frame 3 is followed by 0 going forwards,
                // and frame 0 by 3 going backwards in the branch below.
                b.m_animFrame = b.m_animFrame >= count - 1 || b.m_animFrame < -1 ? 0 : b.m_animFrame + 1;
            } else if (d < 0) {
                b.m_animFrame = b.m_animFrame - 1 < 0 || b.m_animFrame > count ? count - 1 : b.m_animFrame - 1;
            } else if (b.m_animFrame >= count) {
                b.m_animFrame = 0;
            } else if (b.m_animFrame < 0) {
                b.m_animFrame = count - 1;
            }
        }
    }
    // The plasma frames run forwards whatever the direction worked out above.
    if (r.bulletPlasmaAnimFlag && r.bulletPlasmaAnimSpeed > 0) {
        b.m_bulletPlasmaAnimAccum += dt;
        const double period = 1000 / r.bulletPlasmaAnimSpeed / 1000;
        while (b.m_bulletPlasmaAnimAccum > period) {
            b.m_bulletPlasmaAnimAccum -= period;
            b.m_bulletPlasmaAnimFrame =
                b.m_bulletPlasmaAnimFrame >= r.bulletPlasmaAnimCount - 1 ? 0 : b.m_bulletPlasmaAnimFrame + 1;
        }
    }
}

// The bullet's own work of one active sub-step up to its time limit.
void motion(Bullet& b, double dt)
{
    // The order matters: the velocity is complete before the position moves, and the tests further
    // down see the new position. Collision comes after the triggers, and the time limit last.
    const BULLET_STRUCT& r = b.m_bulletStruct;
    if (r.gravityMode == 1)
        b.m_vy += GRAVITY * dt;
    else if (r.gravityMode == 2)
        b.m_vy -= GRAVITY * dt;
    // Wind acts only on bullets that collide with terrain (method 0) and whose record does not
    // resist it.
    if (!r.windResistanceFlag && r.collisionMethod == 0)
        b.m_vx += dt * getWind() * WIND_FACTOR;
    if (r.forceMagnitude != 0) {
        // Degrees to radians. As y grows downwards, a force angle of 90 pushes down and 270 pushes
        // up.
        const double f = r.forceAngle * 0.01745329277777778;
        b.m_vx += exactCos(f) * r.forceMagnitude * dt;
        b.m_vy += exactSin(f) * r.forceMagnitude * dt;
    }
    if (r.drag != 0) {
        // The direction straight against the flight. The braking does not grow with speed: at
        // velocity (3, 4) with drag 10 and dt 0.01, the change is (-0.06, -0.08).
        const double a = exactAtan2(-b.m_vy, -b.m_vx);
        b.m_vx += exactCos(a) * r.drag * dt;
        b.m_vy += exactSin(a) * r.drag * dt;
    }
    // The stored velocity is not in pixels per second; bulletSpeed scales it. With the default of
    // 50, a vx of 2 moves the bullet 1 pixel in a dt of 0.01. The multipliers stretch the path
    // without touching the velocity, so angle and power stay as they were.
    b.m_x += b.m_vx * r.vxMultiplier * dt * r.bulletSpeed;
    b.m_y += b.m_vy * r.vyMultiplier * dt * r.bulletSpeed;
    // The detonation flag alone is enough, so such a bullet is also slowed in the band.
    if (r.dropRiseFlag || r.dropRiseDetonationFlag)
        dropRise(b);
    if (r.proximityFlag)
        proximity(b);
    if (r.homingFlag)
        homing(b, dt);
    if (r.verticalVelocityFlag) {
        const double m = r.verticalVelocityMagnitude;
        // The sign of the magnitude picks the direction: 5 fires once the bullet falls at 5 or
        // faster, -3 once it rises faster than 3. A magnitude of 0 fires as soon as it is no
        // longer rising.
        if ((m >= 0 && b.m_vy >= m) || (m < 0 && b.m_vy < m)) {
            launchFromBullet(b, r.verticalVelocityTriggerName);
            b.m_mode = 0;
        }
    }
    collideBullet(b, dt);
    b.m_timeOut -= dt;
    // Only a bullet still in flight times out; one that a trigger or a collision has just ended
    // keeps the mode it was given.
    if (b.m_timeOut <= 0 && b.m_mode == 1) {
        b.m_mode = 2;
        char line[128];
        std::snprintf(line, sizeof line, "Bullet Time Out: %s\n", r.name);
        cp_log("%s", line);
        getWeapScript().ConsolePrint(line);
    }
}

// The rest of the sub-step after the end-of-life trigger: trail, animation, emitter, timers.
void afterMotion(Bullet& b, double dt)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    // The shift below writes one point past length, so m_trail must hold at least MAX_TRAIL_LENGTH
    // + 2 points. A script may have raised the record's length, hence the limit here as well.
    const int32_t length = std::min(r.trailLength, MAX_TRAIL_LENGTH);
    b.m_trailAccumulator += dt;
    while (b.m_trailAccumulator > TRAIL_PERIOD) {
        // Runs from the end so that no point is overwritten before it is copied: with length 2,
        // point 2 goes to 3, 1 to 2 and 0 to 1, which frees point 0 for the present position.
        for (int32_t i = length; i >= 0; --i)
            b.m_trail[i + 1] = b.m_trail[i];
        b.m_trail[0] = {b.m_x, b.m_y};
        b.m_trailAccumulator -= TRAIL_PERIOD;
    }
    if (r.dimTrailLevel != 0)
        burnTrail(b);
    advanceAnimation(b, dt);
    if (b.emitter) {
        // A carried emitter that the list no longer holds (cleared under the bullet) is let go.
        if (getGameEmitterList().Contains(b.emitter)) {
            b.emitter->x = b.m_x;
            b.emitter->y = b.m_y;
            aimCarriedEmitter(b);
        } else {
            b.emitter = nullptr;
        }
    }
    if (r.timedDetonationFlag) {
        b.m_detonationTimeLeft -= dt;
        if (b.m_detonationTimeLeft <= 0) {
            launchFromBullet(b, r.timedDetonationTriggerName);
            b.m_mode = 0;
        }
    }
    if (r.repeatTriggerFlag) {
        b.m_repeatTriggerTimeLeft -= dt;
        // A period that is not positive launches once per sub-step instead of without end.
        if (r.repeatTriggerTime <= 0) {
            if (b.m_repeatTriggerTimeLeft <= 0) {
                launchFromBullet(b, r.repeatTriggerName);
                b.m_repeatTriggerTimeLeft = 0;
            }
        } else {
            // Makes up for periods that ended within one sub-step. With a period of 0.01, 0.01
            // left and a dt of 0.025, the time goes to -0.015, then after two launches to 0.005.
            while (b.m_repeatTriggerTimeLeft <= 0) {
                launchFromBullet(b, r.repeatTriggerName);
                b.m_repeatTriggerTimeLeft += r.repeatTriggerTime;
            }
        }
    }
}

// The bullet's part of the sub-step loop that the class template runs; MoveBullet passes this type
// to MoveInSubSteps. The explosion trigger hangs on EndOfLife, apart from the triggers that motion
// and afterMotion launch themselves.
struct Frame {
    static void Motion(Bullet& b, double dt) { motion(b, dt); }
    static void EndOfLife(Bullet& b) { launchFromBullet(b, b.m_bulletStruct.explosionTriggerName); }
    static void AfterMotion(Bullet& b, double dt) { afterMotion(b, dt); }
    static void BeforeWindUp(Bullet& b) { removeEmitter(b); }
};

// An image list: tokens up to "DONE", each a picture of the weapon data folder; "NONE" first
// clears it.
void readImageList(SectionReader& reader, const char* key, Image* (&list)[BULLET_ANIM_FRAMES], int32_t& count,
                   bool& flag, bool animation)
{
    // The old list is dropped first, so a key that appears again replaces the pictures and does
    // not add to them.
    count = 0;
    std::fill(std::begin(list), std::end(list), nullptr);
    reader.Next();
    if (reader.TokenIs("NONE")) {
        flag = false;
        return;
    }
    flag = true;
    while (!reader.TokenIs("DONE")) {
        // An empty token means that the text has run out; without this test the loop would wait
        // for DONE for ever. Pictures read so far stay in the list.
        if (!reader.Token()[0]) {
            reader.Fault("%s has no DONE", key);
            return;
        }
        // Surplus names are still read up to DONE, so that they are not taken for the next keys of
        // the section.
        if (count >= BULLET_ANIM_FRAMES) {
            reader.Fault("%s holds more than %d pictures; \"%s\" is left out", key, BULLET_ANIM_FRAMES, reader.Token());
        } else {
            Image* image = loadWeaponImage(reader.Token());
            // A frame that cannot be loaded is left out of an animation; a plasma frame stays
            // an empty entry, which the stamping reports.
            if (image || !animation)
                list[count++] = image;
            else
                reader.Fault("%s \"%s\" cannot be loaded and is left out", key, reader.Token());
        }
        reader.Next();
    }
}

} // namespace

// The one class object behind all bullets, built on first use. It is given the member that holds a
// bullet's record.
BulletClass& bulletClass()
{
    static BulletClass bullets("BULLET", "BULLET:", ACTION_BULLET, &Bullet::m_bulletStruct, BULLET_POOL_BLOCK);
    return bullets;
}

int rubberBulletSound()
{
    return rubberSound;
}

// The heading in degrees, from -180 to 180, with 90 pointing down the screen.
double Bullet::GetAngle() const
{
    return exactAtan2(GetVY(), GetVX()) * 180 / PI;
}

// A fixed visual angle affects what is shown, such as the emitters here; launches use GetAngle and
// so follow the real flight.
double Bullet::GetVisualAngle() const
{
    return m_bulletStruct.bulletVisualAngleFlag ? m_bulletStruct.bulletVisualAngle : GetAngle();
}

double Bullet::GetPower() const
{
    const double power = (exactHypot(GetVX(), GetVY()) - 1.1) / 0.11;
    // Power 0 is read as "no speed" by the formula's users, though a speed of 1.1 also works out
    // to 0. The tiny value keeps such a bullet's successors moving at about 1.1.
    return power == 0 ? 0.0001 : power;
}

// Sets the velocity from an angle in degrees and a power: 50 gives a speed of 6.6. Power 0 is a
// case of its own and stops the bullet, where the formula would give 1.1.
void Bullet::SetAnglePower(double angle, double power)
{
    const double speed = power != 0 ? power * 0.11 + 1.1 : 0;
    m_vx = exactCos(angle * PI / 180) * speed;
    m_vy = exactSin(angle * PI / 180) * speed;
}

// Starts a trigger at the bullet's position with its heading, power, tank and registers, and
// passes its serial number as the parent's. The bullet itself is not changed: a caller that means
// to end it must set m_mode.
void launchFromBullet(const Bullet& b, const char* trigger)
{
    // A record leaves a trigger it does not use empty: nothing to launch, nothing to report.
    if (!trigger[0])
        return;
    launchTrigger(trigger, b.m_x, b.m_y, b.GetAngle(), b.GetPower(), b.m_tank, REGISTERS{b.m_ax, b.m_bx, b.m_cx, b.m_dx},
                  b.m_serialNumber);
}

// The emitter is not kept: it stays where the bounce happened for its own time, while the bullet's
// carried emitter flies on.
void bounceEffects(Bullet& b)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    startEmitter(r.bounceEmitterName, r.bounceEmitterType, b.m_x, b.m_y, r.bounceEmitterTime, b.GetVisualAngle(),
                 r.bounceEmitterSetPivotAngleFlag, r.bounceEmitterSetPivotAngleNode, r.bounceEmitterSetPivotAngleOffset,
                 r.bounceEmitterSetSprayAngleFlag, r.bounceEmitterSetSprayAngleNode, r.bounceEmitterSetSprayAngleOffset);
    launchFromBullet(b, r.bounceTriggerName);
}

// Launches one bullet; the record must not be null. The angle is in degrees and the power follows
// the same formula as SetAnglePower. The launch sound comes from the record passed in, not from
// the bullet's own, so what the hooks change in the latter does not affect it.
void CreateBullet(int tank, BULLET_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                  double angle, double power, REGISTERS registers)
{
    const double speed = power != 0 ? power * 0.11 + 1.1 : 0;
    const double radians = angle * PI / 180;
    Bullet* b = bulletClass().Create(parentSerial);
    InitBullet(*b, tank, *record, x, y, x2, y2, exactCos(radians) * speed, exactSin(radians) * speed, registers);
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

void MoveBullet(Bullet& b, double deltaTime)
{
    bulletClass().MoveInSubSteps<Frame>(b, deltaTime, b.m_bulletStruct.movementTimeScalar);
    // Cleared after the whole call, so every sub-step of a bullet's first move still sees the flag
    // set.
    b.m_firstTimeFlag = false;
}

void DoBullets(double deltaTime)
{
    cp_assertGameThread("DoBullets");
    // Bullets are only marked while they move, by mode 0, and the class is given the test that
    // tells which ones are finished.
    bulletClass().Step(deltaTime, MoveBullet, [](const Bullet& b) { return b.m_mode == 0; });
}

void ResetBullets()
{
    cp_assertGameThread("ResetBullets");
    // The emitters must go before the bullets do, as the bullets hold the pointers by which they
    // are found.
    for (Bullet* b = bulletClass().Live().first; b; b = b->next)
        removeEmitter(*b);
    bulletClass().RemoveAll();
    sharedTrailStorage.assign(TRAIL_BUFFER, IntPoint{0, 0});
    sharedTrail = {TRAIL_BUFFER, 0, sharedTrailStorage.data()};
    // The sound outlives a reset, so it is loaded once; a load that gives -1 is tried again at the
    // next reset.
    if (rubberSound == -1)
        rubberSound = cp_loadWave(resolveDataPath("sfx\\rubberbullet.wav").c_str());
}

PixelRing& sharedBulletTrail()
{
    return sharedTrail;
}

bool bulletsActive()
{
    return bulletClass().Active();
}

// Loads the sounds that a launch of this record can need, following its triggers. Each step passes
// depth - 1 on, which bounds the search even where triggers lead back to one another.
void cacheBulletSounds(BULLET_STRUCT* r, int depth)
{
    if (!r)
        return;
    SoundCache& sounds = getSoundCache();
    cacheTriggerSounds(r->explosionTriggerName, depth - 1);
    if (r->soundEffectFlag)
        sounds.CacheLoad(r->soundEffectHandle);
    // At depth 1 or less only the explosion trigger and the launch sound are looked at; the
    // triggers below need a depth of at least 2.
    if (depth < 2)
        return;
    if (r->proximityFlag)
        cacheTriggerSounds(r->proximityTriggerName, depth - 1);
    if (r->verticalVelocityFlag)
        cacheTriggerSounds(r->verticalVelocityTriggerName, depth - 1);
    if (r->bounceSoundEffectFlag) {
        sounds.CacheLoad(r->bounceSoundEffectHandle);
        cacheTriggerSounds(r->bounceTriggerName, depth - 1);
    }
    if (r->timedDetonationFlag)
        cacheTriggerSounds(r->timedDetonationTriggerName, depth - 1);
    if (r->dropRiseDetonationFlag)
        cacheTriggerSounds(r->dropRiseDetonationTriggerName, depth - 1);
    if (r->repeatTriggerFlag)
        cacheTriggerSounds(r->repeatTriggerName, depth - 1);
}

// Reads one bullet section by a table that ties each key to a record field, and returns what
// ReadSection returns. The table is static and so built only once. A new field needs its entry
// here, and one in setDefaults if zero is no fit start value.
const char* loadBulletConfig(const char* text, const char* name)
{
    using B = BULLET_STRUCT;
    // These are the types 0 to 3 that InitBullet accepts for a carried emitter; a new word needs
    // that range widened.
    static const std::initializer_list<SectionWord> kEmitterTypes = {
        {"NOGRAV_MASK", 0}, {"NOGRAV", 1}, {"GRAV_MASK", 2}, {"GRAV", 3}};
    static const std::vector<SectionKey<B>> keys = {
        integerKey("DRAW_COLOR:", &B::drawColor),
        wordKey("DRAW_METHOD:", &B::drawMethod, {{"BULLET_NONE", 0}, {"BULLET_PIXEL", 1}, {"BULLET_TRAIL", 2}}),
        clampedIntegerKey("DRAW_SIZE:", &B::drawSize, 0, MAX_DRAW_SIZE),
        {"TRAIL_LENGTH:",
         [](SectionReader& r, B& record) {
             // Starts from the present value, and a failed read returns before the record is
             // touched. Lengths of 0 or less pass; burnTrail treats them as 1.
             int32_t length = record.trailLength;
             if (!r.ReadInteger("TRAIL_LENGTH:", length))
                 return;
             if (length > MAX_TRAIL_LENGTH)
                 r.Fault("TRAIL_LENGTH: %d is more than %d; it is held to %d", length, MAX_TRAIL_LENGTH,
                         MAX_TRAIL_LENGTH);
             record.trailLength = std::min(length, MAX_TRAIL_LENGTH);
         }},
        {"DRAW_ANIM:",
         [](SectionReader& r, B& record) {
             readImageList(r, "DRAW_ANIM:", record.bulletAnimList, record.bulletAnimCount, record.bulletAnimFlag, true);
         }},
        flagKey("DRAW_ANIM_ROTATE:", &B::rotateBulletAnimFlag),
        flagKey("VISUAL_ANGLE_FLAG:", &B::bulletVisualAngleFlag),
        realKey("VISUAL_ANGLE:", &B::bulletVisualAngle),
        realKey("DRAW_ANIM_SPEED:", &B::bulletAnimSpeed),
        integerKey("DRAW_ANIM_XOFFSET:", &B::bulletAnimXOffset),
        integerKey("DRAW_ANIM_YOFFSET:", &B::bulletAnimYOffset),
        flagKey("DRAW_ANIM_REVERSE_DIRECTION_FLAG:", &B::bulletAnimReverseDirectionFlag),
        flagKey("DRAW_ANIM_HORIZONTAL_DIRECTION_FLAG:", &B::bulletHorizontalDirectionFlag),
        flagKey("DRAW_ANIM_VERTICAL_DIRECTION_FLAG:", &B::bulletVerticalDirectionFlag),
        integerKey("DIM_TRAIL_LEVEL:", &B::dimTrailLevel),
        wordKey("COLLISION_METHOD:", &B::collisionMethod, {{"HIT_TERRAIN", 0}, {"HIT_AIR", 1}, {"HIT_NOTHING", 2}}),
        {"COLLISION_LOCATION:",
         [](SectionReader& r, B& record) {
             r.Next();
             if (r.TokenIs("COLLIDE_INSIDE"))
                 record.collisionLocation = false;
             else if (r.TokenIs("COLLIDE_OUTSIDE"))
                 record.collisionLocation = true;
             else
                 r.Fault("COLLISION_LOCATION: \"%s\" is not one of its words; the value is kept", r.Token());
         }},
        nameOrNoneKey("BULLET_EMITTER_NAME:", &B::bulletEmitterName),
        wordKey("BULLET_EMITTER_TYPE:", &B::bulletEmitterType, kEmitterTypes),
        flagKey("BULLET_EMITTER_SET_PIVOT_ANGLE_FLAG:", &B::bulletEmitterSetPivotAngleFlag),
        integerKey("BULLET_EMITTER_SET_PIVOT_ANGLE_NODE:", &B::bulletEmitterSetPivotAngleNode),
        realKey("BULLET_EMITTER_SET_PIVOT_ANGLE_OFFSET:", &B::bulletEmitterSetPivotAngleOffset),
        flagKey("BULLET_EMITTER_SET_SPRAY_ANGLE_FLAG:", &B::bulletEmitterSetSprayAngleFlag),
        integerKey("BULLET_EMITTER_SET_SPRAY_ANGLE_NODE:", &B::bulletEmitterSetSprayAngleNode),
        realKey("BULLET_EMITTER_SET_SPRAY_ANGLE_OFFSET:", &B::bulletEmitterSetSprayAngleOffset),
        flagKey("DROPRISE_FLAG:", &B::dropRiseFlag),
        wordKey("GRAVITY_MODE:", &B::gravityMode, {{"DOWN", 1}, {"UP", 2}}, 0),
        flagKey("BYPASS_SHIELDS_FLAG:", &B::bypassShieldsFlag),
        soundKey("DROPRISE_SOUND_EFFECT:", &B::dropRiseSoundEffectFlag, &B::dropRiseSoundEffectHandle),
        nameKey("EXPLOSION_TRIGGER:", &B::explosionTriggerName),
        flagKey("PROXIMITY_FLAG:", &B::proximityFlag),
        integerKey("PROXIMITY_DISTANCE:", &B::proximityDistance),
        nameKey("PROXIMITY_TRIGGER:", &B::proximityTriggerName),
        flagKey("PROXIMITY_ALLTANKS_FLAG:", &B::proximityAllTanksFlag),
        flagKey("HOMING_FLAG:", &B::homingFlag),
        integerKey("HOMING_DISTANCE:", &B::homingDistance),
        realKey("HOMING_MAGNITUDE:", &B::homingMagnitude),
        wordKey("HOMING_TARGET_MODE:", &B::homingTargetMode,
                {{"ENEMY_TANK", 0}, {"SOURCE_TANK", 1}, {"ALL_TANKS", 2}, {"BULLET_OBJECT", 3}, {"XY", 4}}),
        wordKey("HOMING_TARGET_SELECTION:", &B::homingTargetSelectionMode, {{"CLOSEST", 0}, {"ALL", 1}}),
        realKey("HOMING_TARGET_X:", &B::homingTargetX),
        realKey("HOMING_TARGET_Y:", &B::homingTargetY),
        nameKey("HOMING_TARGET_OBJECT_NAME:", &B::homingTargetObjectName),
        realKey("HOMING_MAGNITUDE_VELOCITY:", &B::homingMagnitudeVelocity),
        realKey("HOMING_MAGNITUDE_ACCELERATION:", &B::homingMagnitudeAcceleration),
        flagKey("HOMING_MAGNITUDE_MIN_FLAG:", &B::homingMagnitudeMinFlag),
        realKey("HOMING_MAGNITUDE_MIN:", &B::homingMagnitudeMin),
        flagKey("HOMING_MAGNITUDE_MAX_FLAG:", &B::homingMagnitudeMaxFlag),
        realKey("HOMING_MAGNITUDE_MAX:", &B::homingMagnitudeMax),
        flagKey("VERTICAL_VELOCITY_FLAG:", &B::verticalVelocityFlag),
        integerKey("VERTICAL_VELOCITY_MAGNITUDE:", &B::verticalVelocityMagnitude),
        nameKey("VERTICAL_VELOCITY_TRIGGER:", &B::verticalVelocityTriggerName),
        integerKey("BOUNCE_COUNT:", &B::bounceCount),
        realKey("BOUNCE_IMPULSE:", &B::bounceImpulse),
        nameOrNoneKey("BOUNCE_EMITTER_NAME:", &B::bounceEmitterName),
        wordKey("BOUNCE_EMITTER_TYPE:", &B::bounceEmitterType, kEmitterTypes),
        realKey("BOUNCE_EMITTER_TIME:", &B::bounceEmitterTime),
        flagKey("BOUNCE_EMITTER_SET_PIVOT_ANGLE_FLAG:", &B::bounceEmitterSetPivotAngleFlag),
        integerKey("BOUNCE_EMITTER_SET_PIVOT_ANGLE_NODE:", &B::bounceEmitterSetPivotAngleNode),
        realKey("BOUNCE_EMITTER_SET_PIVOT_ANGLE_OFFSET:", &B::bounceEmitterSetPivotAngleOffset),
        flagKey("BOUNCE_EMITTER_SET_SPRAY_ANGLE_FLAG:", &B::bounceEmitterSetSprayAngleFlag),
        integerKey("BOUNCE_EMITTER_SET_SPRAY_ANGLE_NODE:", &B::bounceEmitterSetSprayAngleNode),
        realKey("BOUNCE_EMITTER_SET_SPRAY_ANGLE_OFFSET:", &B::bounceEmitterSetSprayAngleOffset),
        soundKey("BOUNCE_SOUND_EFFECT:", &B::bounceSoundEffectFlag, &B::bounceSoundEffectHandle),
        nameKey("BOUNCE_TRIGGER:", &B::bounceTriggerName),
        flagKey("BOUNCE_SOUND_EFFECT_FORCE_ON_BOUNCY_DIRT_FLAG:", &B::bounceSoundEffectForceOnBouncyDirtFlag),
        flagKey("WIND_RESISTANCE_FLAG:", &B::windResistanceFlag),
        flagKey("TIMED_DETONATION_FLAG:", &B::timedDetonationFlag),
        realKey("TIMED_DETONATION_TIME:", &B::timedDetonationTime),
        nameKey("TIMED_DETONATION_TRIGGER:", &B::timedDetonationTriggerName),
        flagKey("DROPRISE_DETONATION_FLAG:", &B::dropRiseDetonationFlag),
        nameKey("DROPRISE_DETONATION_TRIGGER:", &B::dropRiseDetonationTriggerName),
        flagKey("NOGRAV_OFFSCREEN_OVERRIDE_FLAG:", &B::nogravOffscreenOverrideFlag),
        flagKey("BYPASS_TANK_FLAG:", &B::bulletBypassTankFlag),
        flagKey("REPEAT_TRIGGER_FLAG:", &B::repeatTriggerFlag),
        realKey("REPEAT_TRIGGER_TIME:", &B::repeatTriggerTime),
        nameKey("REPEAT_TRIGGER:", &B::repeatTriggerName),
        flagKey("BYPASS_BOUNCYDIRT_FLAG:", &B::bulletBypassBouncyDirtFlag),
        integerKey("DRAW_Z_ORDER:", &B::drawZOrder),
        integerKey("Y_CEILING:", &B::yCeiling),
        flagKey("EASING_DO_NOT_TRACK:", &B::easingDoNotTrackFlag),
        realKey("EASING_WEIGHT:", &B::easingWeight),
        flagKey("BULLET_PLASMA_FLAG:", &B::bulletPlasmaFlag),
        wordKey("BULLET_PLASMA_MODE:", &B::bulletPlasmaMode,
                {{"FIRE", 0}, {"FOG", 1}, {"GAS", 2}, {"CUSTOM1", 3}, {"CUSTOM2", 4}}),
        {"BULLET_PLASMA_ANIM:",
         [](SectionReader& r, B& record) {
             // The last argument keeps a picture that fails to load as an empty entry, so the
             // later plasma frames hold their places; DRAW_ANIM closes the gap instead.
             readImageList(r, "BULLET_PLASMA_ANIM:", record.bulletPlasmaAnimList, record.bulletPlasmaAnimCount,
                           record.bulletPlasmaAnimFlag, false);
         }},
        realKey("BULLET_PLASMA_ANIM_SPEED:", &B::bulletPlasmaAnimSpeed),
        realKey("BULLET_PLASMA_TRAIL_MULTIPLIER:", &B::bulletPlasmaTrailMult),
        flagKey("BYPASS_SIDES_FLAG:", &B::bypassSidesFlag),
        flagKey("BYPASS_BOTTOM_FLAG:", &B::bypassBottomFlag),
        realKey("DRAG:", &B::drag),
        realKey("FORCE_ANGLE:", &B::forceAngle),
        realKey("FORCE_MAGNITUDE:", &B::forceMagnitude),
        realKey("VX_MULTIPLIER:", &B::vxMultiplier),
        realKey("VY_MULTIPLIER:", &B::vyMultiplier),
        realKey("BULLET_SPEED:", &B::bulletSpeed),
        realKey("MOVEMENT_TIME_SCALAR:", &B::movementTimeScalar),
    };
    return bulletClass().ReadSection(text, name, keys, setDefaults);
}
