/*
 * Runs the bouncing balls from launch to end. CreateSuperBall fills a ball, adopts its record and
 * derives the per-ball timings; DoSuperBalls then passes the balls to moveSuperBall, which handles
 * motion, bounces, animation, damage and lifetime between two script hooks. The superBalls object
 * holds the shared list and records, and m_mode tells the steps whether a ball moves or is
 * finished. installSuperBalls connects all this to the action table. Y grows downward throughout.
 */
#include "SuperBall.h"
#include "objects/objectCameraPoints.h"

#include "objects/dirt/dirtMarks.h"
#include "objects/objectTerrain.h"

#include "core/StateHash.h"
#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/tanks/Tank.h"
#include "game/match/gameApi.h"
#include "game/match/matchPhysics.h"
#include "graphics/images/Image.h"
#include "platform/cp_app.h"
#include "weapons/WeaponTerrain.h"
#include "weapons/terrainSurface.h"
#include "weapons/triggers/triggers.h"

#include <algorithm>
#include <cmath>

namespace {

SuperBallClass superBalls("SUPERBALL", "SUPERBALL:", ACTION_SUPERBALL, &SuperBall::m_superBallStruct);

// Turns velocity into terrain units a second: a vx of 2 moves the ball 40 units in one second. The
// bounce code also uses it as the divisor for its small steps, where the same vx gives 0.1.
constexpr double MOTION_SCALE = 20;
constexpr double LEAST_BOUNCE_SPEED = 0.8;
constexpr double LEAST_SIDEWAYS_SPEED = 0.05;
constexpr int32_t SPLAT_NO_REFRESH = 128;

// The casts cut toward zero, so -0.5 would read column 0; moveSuperBall rules out points beyond
// the edges before it asks.
bool solidAt(double x, double y)
{
    return terrainMaskAt(int32_t(x), int32_t(y)) != 0;
}

// Starting values for a record, handed to ReadSection: gravity pulls down unless the section says
// otherwise.
void setDefaults(SUPERBALL_STRUCT& r)
{
    r.gravityMode = 1;
}

SectionKey<SUPERBALL_STRUCT> superBallFramesKey()
{
    return {"DRAW_ANIM:", [](SectionReader& r, SUPERBALL_STRUCT& record) {
                r.ReadImageList("DRAW_ANIM:", record.animFrames, SUPERBALL_MAX_FRAMES, record.animCount);
            }};
}

// Milliseconds, kept unsigned: a time below 0 is taken as 0.
SectionKey<SUPERBALL_STRUCT> activeTimeKey()
{
    return {"ACTIVE_TIME:", [](SectionReader& r, SUPERBALL_STRUCT& record) {
                // Read as signed so that a negative entry can be seen and clamped: -5 becomes 0,
                // where a direct cast would give a huge time. If the key cannot be read, the
                // record keeps its value.
                int32_t value = 0;
                if (r.ReadInteger("ACTIVE_TIME:", value))
                    record.activeTime = uint32_t(r.Clamped("ACTIVE_TIME:", value, 0, INT32_MAX));
            }};
}

void launchHitTrigger(SuperBall& b, int32_t tank)
{
    launchTrigger(b.m_superBallStruct.hitTriggerName, b.m_x, b.m_y, b.GetAngle(), b.GetPower(), tank,
                  REGISTERS{b.m_ax, b.m_bx, b.m_cx, b.m_dx}, b.m_serialNumber);
}

void splat(const SUPERBALL_STRUCT& r, int32_t x, int32_t y)
{
    if (r.splatMode == 1)
        markBouncyDirt(x, y, r.splatThickness);
    else if (r.splatMode == 2)
        markGlueDirt(x, y, r.splatThickness);
}

// Handles a ball whose new position is inside dirt: paint the strike, back out, measure the slope,
// mirror the velocity and step clear. The order matters, since painting needs the point of impact
// and the slope is measured from the point backed out to.
void bounceOffTerrain(SuperBall& b, double dt)
{
    const Image& ground = objectTerrainMask();
    const SUPERBALL_STRUCT& r = b.m_superBallStruct;
    const int32_t tx = int32_t(b.m_x), ty = int32_t(b.m_y);
    b.m_mode = 2;

    int lx = tx, ly = ty, rx = tx, ry = ty;
    // Paints the impact point, then walks the surface one step at a time to each side, the end
    // points carrying over between rounds. A splatSize of 4 gives 1 + 4 + 4 = 9 marks; 0 gives
    // only the first.
    if (r.splatMode == 1 || r.splatMode == 2) {
        splat(r, tx, ty);
        int heading = 3;
        for (int32_t i = 0; i < r.splatSize; ++i) {
            traceSurfaceLeft(ground, lx, ly, heading, 1);
            splat(r, lx, ly);
        }
        heading = 1;
        for (int32_t i = 0; i < r.splatSize; ++i) {
            traceSurfaceRight(ground, rx, ry, heading, 1);
            splat(r, rx, ry);
        }
    }
    if (r.splatMode != SPLAT_NO_REFRESH) {
        // The rectangle spans the impact point and both end points, widened by the thickness. With
        // tx 100, lx 95, rx 106 and t 3, left is 92 and the width 106 - 92 + 3 + 1 = 18, that is
        // columns 92 to 109.
        const int32_t t = r.splatThickness;
        const int32_t left = std::min({tx, lx, rx}) - t;
        const int32_t top = std::min({ty, ly, ry}) - t;
        updateTerrainBackground(left, top, std::max({tx, lx, rx}) - left + t + 1, std::max({ty, ly, ry}) - top + t + 1);
    }

    // Backs out along the path by a twentieth of the velocity at a time. The budget ends the loop
    // after about twenty steps, so a ball deep in dirt or with no velocity cannot hang the game.
    double budget = dt;
    while (solidAt(b.m_x, b.m_y) && budget > 0) {
        b.m_x -= b.m_vx / MOTION_SCALE;
        b.m_y -= b.m_vy / MOTION_SCALE;
        budget -= dt / MOTION_SCALE;
    }
    // Settles on the middle of the cell, then probes one small step ahead, back toward the surface
    // just left.
    b.m_x = int32_t(b.m_x) + 0.5;
    b.m_y = int32_t(b.m_y) + 0.5;

    double px = b.m_x + b.m_vx / MOTION_SCALE, py = b.m_y + b.m_vy / MOTION_SCALE;
    lx = rx = int(px);
    ly = ry = int(py);
    shiftToAir(ground, px, py, b.m_vx, b.m_vy);
    int leftHeading = airDirectionLeft(ground, px, py), rightHeading = airDirectionRight(ground, px, py);
    traceSurfaceLeft(ground, lx, ly, leftHeading, 3);
    traceSurfaceRight(ground, rx, ry, rightHeading, 3);

    // The slope runs from the right trace end to the left one, and theta works out as 2a - v. On
    // flat ground a is 180 degrees, so a ball falling at 45 degrees leaves at 315, which is 45
    // degrees upward.
    const double a = exactAtan2(double(ly - ry), double(lx - rx));
    const double v = exactAtan2(b.m_vy, b.m_vx);
    const double theta = a + exactAtan2(-exactSin(v - a), exactCos(v - a));
    // A nonzero bounceImpulse replaces the incoming speed. Otherwise the speed is kept but raised
    // to the minimum: velocity (0.3, 0.4) has speed 0.5 and leaves with 0.8.
    const double speed =
        r.bounceImpulse != 0 ? r.bounceImpulse : std::max(std::sqrt(b.m_vx * b.m_vx + b.m_vy * b.m_vy), LEAST_BOUNCE_SPEED);
    b.m_vx = speed * exactCos(theta);
    b.m_vy = speed * exactSin(theta);
    // Keeps a ball from bouncing straight up and down on one spot: 0.01 becomes 0.05, -0.01
    // becomes -0.05, and exactly 0 goes right.
    if (b.m_vx > -LEAST_SIDEWAYS_SPEED && b.m_vx < LEAST_SIDEWAYS_SPEED)
        b.m_vx = b.m_vx < 0 ? -LEAST_SIDEWAYS_SPEED : LEAST_SIDEWAYS_SPEED;
    // Moves one unit at a quarter turn from the slope. With a at 180 degrees this is 270, straight
    // up, so swapping the left and right ends above would push the ball into the ground.
    b.m_x += exactCos(a + 1.570795);
    b.m_y += exactSin(a + 1.570795);
    b.m_mode = solidAt(b.m_x, b.m_y) ? 0 : 1;
}

// Applies one step of damage to each tank in reach and runs the hit trigger. A ball without
// positive damage returns at once and so launches no hit trigger either.
void damageTanksInReach(SuperBall& b, double dt)
{
    const SUPERBALL_STRUCT& r = b.m_superBallStruct;
    if (!(b.m_damagePerFrame > 0))
        return;
    for (int32_t i = 0; i < totalTanks(); ++i) {
        Tank* tank = getTank(i);
        if (!tank || distanceF(tank->m_shieldX, tank->m_shieldY, b.m_x, b.m_y) > r.damageRadius + TANK_REACH)
            continue;
        tank->AddCumulativeDamage(b.m_damagePerFrame);
        // The ball's own flag means the trigger is armed. After a launch it is cleared, and the
        // next tank in reach arms it again with the full delay. The countdown therefore runs only
        // while a tank is in reach. A record without the trigger gets past here only if a script
        // has set the ball's flag.
        if (r.hitTriggerFlag && !b.m_hitTriggerFlag) {
            b.m_hitTriggerDelayTimeLeft = r.hitTriggerDelayTime;
            b.m_hitTriggerFlag = true;
        } else if (!r.hitTriggerFlag && !b.m_hitTriggerFlag) {
            continue;
        }
        b.m_hitTriggerDelayTimeLeft -= dt;
        if (b.m_hitTriggerDelayTimeLeft > 0)
            continue;
        // Being in reach is not enough to launch; the ball's point must also pass the tank's hit
        // test. If it does not, the trigger stays armed and is tried again later.
        if (tank->HitTest(b.m_x, b.m_y)) {
            launchHitTrigger(b, i);
            b.m_hitTriggerFlag = false;
        }
    }
}

// One step of one ball. The first hook runs before the mode is tested, so a script can halt the
// motion for this step. The late hook runs before the final test, so it can still see and change a
// finish.
void moveSuperBall(SuperBall& b, double dt)
{
    const SUPERBALL_STRUCT& r = b.m_superBallStruct;
    superBalls.CallHook(b, WEAPON_HOOK_DO, dt);
    if (b.m_mode == 1) {
        b.m_oldX = b.m_x;
        b.m_oldY = b.m_y;
        // Velocity changes before position, so this step's gravity already counts in this step's
        // movement.
        if (r.gravityMode == 1)
            b.m_vy += dt * GRAVITY;
        else if (r.gravityMode == 2)
            b.m_vy -= dt * GRAVITY;
        b.m_x += MOTION_SCALE * dt * b.m_vx;
        b.m_y += MOTION_SCALE * dt * b.m_vy;

        // Only one case applies per step. The side, bottom and top tests come first so that the
        // terrain mask is read only inside its bounds. At the bottom edge the ball is thrown
        // upward and keeps its vx, without splat or slope.
        const int width = weaponTerrain().Width(), height = weaponTerrain().Height();
        if (b.m_x < 0 || b.m_x >= width)
            b.m_mode = 0;
        else if (b.m_y >= height - 1)
            b.m_vy = -r.bounceImpulse;
        else if (b.m_y <= 0) {
            // Above the top, a ball under downward gravity lives on because it will fall back; one
            // that is still or rising without such gravity is ended.
            if ((r.gravityMode == 0 || r.gravityMode == 2) && b.m_vy <= 0)
                b.m_mode = 0;
        } else if (r.collisionMethod == 0 && solidAt(b.m_x, b.m_y))
            bounceOffTerrain(b, dt);

        // At most one frame is advanced per step, and the remainder is carried over so the average
        // rate holds.
        b.m_animAccumulator += dt;
        if (b.m_animAccumulator > b.m_animSpeed) {
            b.m_animAccumulator -= b.m_animSpeed;
            if (++b.m_animFrame >= r.animCount)
                b.m_animFrame = 0;
        }
        damageTanksInReach(b, dt);
    }
    b.m_activeTime += dt;
    if (b.m_activeTime > b.m_endTime)
        b.m_mode = 0;
    superBalls.CallHook(b, WEAPON_HOOK_LATEDO, dt);
    if (b.m_mode == 0)
        superBalls.WindUp(b);
}

void hashSuperBalls(StateHash& hash)
{
    superBalls.HashObjects(hash, [](StateHash& h, const SuperBall& b) {
        h.AddI32(b.m_mode);
        h.AddI32(b.m_animFrame);
        h.AddI32(b.m_hitTriggerFlag ? 1 : 0);
        for (double v : {b.m_x, b.m_y, b.m_vx, b.m_vy, b.m_activeTime, b.m_animAccumulator, b.m_hitTriggerDelayTimeLeft})
            h.AddDouble(v);
    });
}

} // namespace

// 0 is to the right and 90 straight down, since y grows downward.
double SuperBall::GetAngle() const
{
    return exactAtan2(m_vy, m_vx) * 180 / 3.1415927;
}

// Reverses the speed formula of CreateSuperBall: a speed of 6.6 gives (6.6 - 1.1) / 0.11 = 50.
// Speeds below 1.1 give a negative power.
double SuperBall::GetPower() const
{
    const double power = (std::sqrt(m_vx * m_vx + m_vy * m_vy) - 1.1) / 0.11;
    return power == 0 ? 0.0001 : power;
}

SuperBallClass& superBallClass()
{
    return superBalls;
}

const char* loadSuperBallConfig(const char* text, const char* name)
{
    using S = SUPERBALL_STRUCT;
    // Static, so the table is built on the first call and reused for later sections.
    static const std::vector<SectionKey<S>> keys = {
        wordKey("BLIT_MODE:", &S::blitMode,
                {{"SCREEN", 1}, {"PIXEL", 2}, {"FIRE", 3}, {"GAS", 4}, {"FOG", 5}, {"CUSTOM1", 6}, {"CUSTOM2", 7}}, 0),
        clampedIntegerKey("PIXEL_COLOR:", &S::pixelColor, 0, 255),
        integerKey("PIXEL_SIZE:", &S::pixelSize),
        superBallFramesKey(),
        realKey("DRAW_ANIM_SPEED:", &S::animSpeed),
        activeTimeKey(),
        realKey("BOUNCE_IMPULSE:", &S::bounceImpulse),
        wordKey("GRAVITY_MODE:", &S::gravityMode, {{"DOWN", 1}, {"UP", 2}}, 0),
        wordKey("COLLISION_METHOD:", &S::collisionMethod, {{"HIT_TERRAIN", 0}, {"HIT_NOTHING", 2}}),
        realKey("DAMAGE_PER_SECOND:", &S::damagePerSecond),
        realKey("DAMAGE_RADIUS:", &S::damageRadius),
        wordKey("SPLAT_MODE:", &S::splatMode, {{"RUBBER", 1}, {"GLUE", 2}}, 0),
        integerKey("SPLAT_SIZE:", &S::splatSize),
        integerKey("SPLAT_THICKNESS:", &S::splatThickness),
        integerKey("XOFFSET:", &S::xOffset),
        integerKey("YOFFSET:", &S::yOffset),
        flagKey("HIT_TRIGGER_FLAG:", &S::hitTriggerFlag),
        realKey("HIT_TRIGGER_DELAY_TIME:", &S::hitTriggerDelayTime),
        nameKey("HIT_TRIGGER_NAME:", &S::hitTriggerName),
        flagKey("EASING_DO_NOT_TRACK:", &S::easingDoNotTrackFlag),
    };
    return superBalls.ReadSection(text, name, keys, setDefaults);
}

void CreateSuperBall(int tank, SUPERBALL_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                     double y2, double angle, double power, REGISTERS registers)
{
    // Even power 0 leaves a speed of 1.1; power 50 gives 6.6. GetPower must be changed along with
    // this.
    const double speed = power * 0.11 + 1.1;
    const double radians = angle / 180 * 3.1415927;
    SuperBall* b = superBalls.Create(parentSerial);
    b->m_mode = 1;
    b->m_x = x;
    b->m_y = y;
    b->m_x2 = x2;
    b->m_y2 = y2;
    b->m_vx = exactCos(radians) * speed;
    b->m_vy = exactSin(radians) * speed;
    b->m_tank = tank;
    b->m_ax = registers.ax;
    b->m_bx = registers.bx;
    b->m_cx = registers.cx;
    b->m_dx = registers.dx;
    // From here on the ball's own record is used. The INIT hook runs before the values below are
    // derived, so its edits to that record count, while anything it writes to the fields set below
    // is overwritten. BEGIN sees the finished ball.
    superBalls.Adopt(*b, *record);
    superBalls.CallHook(*b, WEAPON_HOOK_INIT);
    const SUPERBALL_STRUCT& r = b->m_superBallStruct;
    b->m_animAccumulator = 0;
    b->m_animFrame = 0;
    b->m_activeTime = 0;
    // Turns frames a second into seconds a frame: 20 gives 0.05. A rate of 0 gives infinity, so
    // the frame never advances.
    b->m_animSpeed = 1000 / r.animSpeed / 1000;
    b->m_endTime = r.activeTime / 1000.0;
    // Fixed to one GAME_STEP; damageTanksInReach adds it once per call without scaling by its dt.
    b->m_damagePerFrame = r.damagePerSecond * GAME_STEP;
    // Starts armed with no delay, so the first touch can launch at once; the record's delay
    // applies only between launches.
    b->m_hitTriggerFlag = r.hitTriggerFlag;
    b->m_hitTriggerDelayTimeLeft = 0;
    superBalls.CallHook(*b, WEAPON_HOOK_BEGIN);
}

void DoSuperBalls(double deltaTime)
{
    cp_assertGameThread("DoSuperBalls");
    superBalls.Step(deltaTime, moveSuperBall, [](const SuperBall& b) { return b.m_mode == 0; });
}

void ResetSuperBalls()
{
    cp_assertGameThread("ResetSuperBalls");
    superBalls.RemoveAll();
}

void installSuperBalls()
{
    ActionClass cls;
    // The action table is untyped, so the record passed in must be a SUPERBALL_STRUCT, and the
    // four loose doubles are packed into REGISTERS.
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateSuperBall(tank, static_cast<SUPERBALL_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                        REGISTERS{ax, bx, cx, dx});
    };
    cls.loadConfig = loadSuperBallConfig;
    cls.freeConfigs = [] { superBalls.FreeRecords(); };
    cls.active = [] { return superBalls.Active(); };
    cls.step = DoSuperBalls;
    cls.reset = ResetSuperBalls;
    cls.draw = [](int pass) {
        // Draws in pass 0 only, so that further passes do not draw the balls again.
        if (pass == 0)
            DrawSuperBalls();
    };
    cls.clear = ResetSuperBalls;
    cls.exportScripting = exportSuperBallScripting;
    cls.registerGlobals = registerSuperBallGlobals;
    cls.hashState = hashSuperBalls;
    cls.cameraPoints = superBallCameraPoints;
    cls.stampPlasma = DrawSuperBallsOnPlasma;
    setActionClass(ACTION_SUPERBALL, cls);
}
