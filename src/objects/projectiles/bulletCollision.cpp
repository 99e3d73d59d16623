// A bullet meets the edges of the field, the terrain and the tanks once in every active
// sub-step, after it has moved: it may end (mode 2 with its explosion, mode 0 without) or
// bounce off the surface it hit.
#include "Bullet.h"
#include "objects/dirt/dirtMarks.h"

#include "common/sound/SoundCache.h"
#include "core/math/exactMath.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/match/gameApi.h"
#include "game/match/matchPhysics.h"
#include "game/terrain/gameTerrain.h"
#include "weapons/terrainSurface.h"

#include <algorithm>
#include <cmath>

namespace {

// Decides in collideBullet what a moved bullet has run into and writes the outcome into the bullet
// itself: its mode, position, velocity, bounce count and collision fields. The edges of the field
// come first, and a bullet dealt with there meets neither dirt nor tanks in that call. Inside,
// collisionMethod picks the terrain test, and the tank test follows from wherever that left the
// bullet. A terrain hit normally backs the bullet out, records the cell one step ahead, then ends
// or bounces it.
constexpr double HALF_PI = 1.570795;
constexpr double MIN_BOUNCE_SPEED = 0.8;
constexpr double RUBBER_STOP_SPEED = 0.5;
constexpr int32_t RUBBER_BOUNCE_LIMIT = 20;
constexpr uint8_t DIRT_KIND_BITS = 0x60;
constexpr uint8_t BOUNCY_DIRT = 0x40;
constexpr int SURFACE_STEPS = 3;

uint8_t cell(const Terrain& t, double x, double y)
{
    return t.MaskAt(int32_t(x), int32_t(y));
}

// Both bits count: 0x45 is bouncy, while 0x20 and 0x60 are not.
bool bouncy(uint8_t dirt)
{
    return (dirt & DIRT_KIND_BITS) == BOUNCY_DIRT;
}

double rawSpeed(const Bullet& b)
{
    return exactHypot(b.m_vx, b.m_vy);
}

// The bottom is checked here too because collideBullet returns straight after: a bullet that may
// leave by the sides still ends once it is below a closed bottom.
void sides(Bullet& b, const Terrain& t)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    if (!r.bypassSidesFlag || (!r.bypassBottomFlag && b.m_y >= t.Height()))
        b.m_mode = 0;
}

// bypassBottomFlag matters only with no bounces left; while some remain the bullet bounces off the
// bottom regardless.
void bottom(Bullet& b, const Terrain& t)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    if (b.m_bounceCount <= 0) {
        if (!r.bypassBottomFlag) {
            b.m_mode = 2;
            b.m_y = t.Height() - 1;
        }
        return;
    }
    b.m_y = t.Height() - 1;
    b.m_bounceCount -= 1;
    b.m_bounceTerrainNormalAngle = 270;
    // Y grows downwards, so the negated magnitude sends the bullet up whichever way it moved:
    // without an impulse, velocity 3, 4 leaves as 3, -4.
    const double direction = exactAtan2(-std::fabs(b.m_vy), b.m_vx);
    const double speed = r.bounceImpulse != 0 ? r.bounceImpulse : std::max(rawSpeed(b), MIN_BOUNCE_SPEED);
    b.m_vx = speed * exactCos(direction);
    b.m_vy = speed * exactSin(direction);
    if (b.m_mode == 1)
        bounceEffects(b);
    if (r.bounceSoundEffectFlag)
        getSoundCache().CachePlay(r.bounceSoundEffectHandle, BULLET_SOUND_EXPIRY);
}

// Half the speed in the mirrored direction; it ends when too slow or after too many.
void rubberBounce(Bullet& b, double direction)
{
    const double speed = rawSpeed(b) / 2;
    b.m_vx = speed * exactCos(direction);
    b.m_vy = speed * exactSin(direction);
    if (speed < RUBBER_STOP_SPEED)
        b.m_mode = 2;
    // Tested before the increment, so a count of 20 on entry ends the bullet and 19 does not.
    if (b.m_rubberCount++ >= RUBBER_BOUNCE_LIMIT)
        b.m_mode = 2;
}

// Takes the line between two points traced along the surface from the hit cell as the tangent and
// mirrors the velocity in it. The step dx, dy must lead from the bullet to the cell it hit.
void bounceOffTerrain(Bullet& b, const Terrain& t, double dx, double dy, bool onBouncy)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    const Image& mask = t.Mask();
    b.m_x = std::trunc(b.m_x) + 0.5;
    b.m_y = std::trunc(b.m_y) + 0.5;
    double px = b.m_x + dx, py = b.m_y + dy;
    const int qx = int(std::trunc(px)), qy = int(std::trunc(py));
    shiftToAir(mask, px, py, b.m_vx, b.m_vy);
    int leftDirection = airDirectionLeft(mask, px, py);
    int rightDirection = airDirectionRight(mask, px, py);
    int ax = qx, ay = qy, bx = qx, by = qy;
    traceSurfaceLeft(mask, ax, ay, leftDirection, SURFACE_STEPS);
    traceSurfaceRight(mask, bx, by, rightDirection, SURFACE_STEPS);
    const double s = exactAtan2(double(ay - by), double(ax - bx));
    const double a = exactAtan2(b.m_vy, b.m_vx);
    // Flipping the sine mirrors the angle about the tangent, so n is 2s - a up to full turns. With
    // s = pi, velocity 3, 4 is turned towards 3, -4 and the normal below comes out as 270 degrees,
    // as for the bottom.
    const double reflected = exactAtan2(-exactSin(a - s), exactCos(a - s));
    const double n = s + reflected;
    b.m_x += exactCos(s + HALF_PI);
    b.m_y += exactSin(s + HALF_PI);
    b.m_bounceTerrainNormalAngle = s * 180 / PI + 90;

    const bool rubber = onBouncy && !r.bulletBypassBouncyDirtFlag;
    if (rubber)
        playSfx(rubberBulletSound());
    else if ((!onBouncy || r.bounceSoundEffectForceOnBouncyDirtFlag) && r.bounceSoundEffectFlag && b.m_bounceCount >= 1)
        getSoundCache().CachePlay(r.bounceSoundEffectHandle, BULLET_SOUND_EXPIRY);

    if (b.m_bounceCount < 1) {
        if (rubber) {
            // Set before rubberBounce, which can only change the mode to 2; the other way round a
            // spent bullet would fly on.
            b.m_mode = cell(t, b.m_x, b.m_y) ? 2 : 1;
            rubberBounce(b, n);
        } else {
            // Reached only with collisionLocation set, as hitDirt has already ended the other
            // bullets that cannot bounce.
            b.m_x += dx;
            b.m_y += dy;
            b.m_mode = 2;
        }
        return;
    }
    b.m_mode = cell(t, b.m_x, b.m_y) ? 2 : 1;
    if (rubber) {
        rubberBounce(b, n);
        return;
    }
    b.m_bounceCount -= 1;
    const double speed = r.bounceImpulse != 0 ? r.bounceImpulse : std::max(rawSpeed(b), MIN_BOUNCE_SPEED);
    b.m_vx = speed * exactCos(n);
    b.m_vy = speed * exactSin(n);
    if (b.m_mode == 1)
        bounceEffects(b);
}

// Must run before the caller moves the bullet forward, since it adds the step itself; hitDirt then
// reads the dirt type for glue and bounciness.
void recordHit(Bullet& b, const Terrain& t, double dx, double dy)
{
    b.m_terrainCollisionFlag = true;
    b.m_terrainCollisionX = int32_t(b.m_x + dx);
    b.m_terrainCollisionY = int32_t(b.m_y + dy);
    b.m_terrainCollisionDirtType = cell(t, b.m_x + dx, b.m_y + dy);
}

void hitDirt(Bullet& b, const Terrain& t, double dt, double dx, double dy)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    if (!cell(t, b.m_x, b.m_y) || b.m_mode != 1)
        return;
    // Goes back about twenty steps at most whatever dt is, since dt only counts them; dx and dy
    // already hold a twentieth of the velocity.
    if (!b.m_firstTimeFlag && dt > 0)
        for (double left = dt; left > 0 && cell(t, b.m_x, b.m_y); left -= dt / 20) {
            b.m_x -= dx;
            b.m_y -= dy;
        }
    recordHit(b, t, dx, dy);
    if (b.m_terrainCollisionDirtType & DIRT_GLUE_BIT)
        b.m_bounceCount = 0;
    const bool onBouncy = bouncy(uint8_t(b.m_terrainCollisionDirtType));
    if (!r.collisionLocation && b.m_bounceCount <= 0 && !(onBouncy && !r.bulletBypassBouncyDirtFlag)) {
        b.m_x += dx;
        b.m_y += dy;
        b.m_mode = 2;
        return;
    }
    bounceOffTerrain(b, t, dx, dy, onBouncy);
}

// The reverse of hitDirt, for bullets that travel inside dirt and end on reaching air; bounces
// left make no difference.
void hitAir(Bullet& b, const Terrain& t, double dt, double dx, double dy)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    if (cell(t, b.m_x, b.m_y) || b.m_mode != 1)
        return;
    if (dt > 0)
        for (double left = dt; left > 0 && !cell(t, b.m_x, b.m_y); left -= dt / 20) {
            b.m_x -= dx;
            b.m_y -= dy;
        }
    recordHit(b, t, dx, dy);
    b.m_x += dx;
    b.m_y += dy;
    if (!r.bypassSidesFlag)
        b.m_x = std::min(std::max(b.m_x, 0.0), double(t.Width()));
    if (!r.bypassBottomFlag)
        b.m_y = std::min(std::max(b.m_y, 0.0), double(t.Height()));
    b.m_mode = 2;
}

// The loop does not stop at a hit, so with several tanks hit the highest number is kept.
void hitTanks(Bullet& b)
{
    const int32_t count = totalTanks();
    for (int32_t i = 0; i < count; ++i) {
        const Tank* tank = getTank(i);
        if (tank && tank->HitTest(b.m_x, b.m_y) == 2) {
            b.m_mode = 2;
            b.m_tankCollisionFlag = true;
            b.m_tankCollisionTankNum = i;
        }
    }
}

} // namespace

void collideBullet(Bullet& b, double dt)
{
    const BULLET_STRUCT& r = b.m_bulletStruct;
    const Terrain& t = getTerrain();
    if (!t.Exists())
        return;
    if (b.m_x < 0 || b.m_x >= t.Width()) {
        sides(b, t);
        return;
    }
    if (b.m_y >= t.Height()) {
        bottom(b, t);
        return;
    }
    // Only a bullet moving up or level is caught here; in other gravity modes one above the field
    // goes on to the ceiling test.
    if ((r.gravityMode == 0 || r.gravityMode == 2) && b.m_y <= 0 && b.m_vy <= 0) {
        if (!r.nogravOffscreenOverrideFlag)
            b.m_mode = 0;
        return;
    }
    if (b.m_y <= r.yCeiling)
        return;
    const double dx = b.m_vx * r.vxMultiplier / 20, dy = b.m_vy * r.vyMultiplier / 20;
    if (r.collisionMethod == 0)
        hitDirt(b, t, dt, dx, dy);
    else if (r.collisionMethod == 1)
        hitAir(b, t, dt, dx, dy);
    if (!r.bulletBypassTankFlag)
        hitTanks(b);
}
