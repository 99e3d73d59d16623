/*
 * Moves the live Cruisers over the terrain, from launch to the trigger that ends them, and hands
 * the kind to the game. CreateCruiser places one in air, picks its direction and starts its
 * emitter and timers. DoCruisers then runs moveCruiser on the list, which calls the script hooks,
 * takes a moveStep when one is due, and handles time-out, repeats, animation and emitter. The
 * steps talk to each other through m_mode: a test only sets it, moveCruiser turns 2 or 3 into a
 * trigger launch, and 0 leads to windUp and removal. Times are counted in seconds.
 */
#include "Cruiser.h"
#include "objects/objectCameraPoints.h"

#include "objects/objectTerrain.h"
#include "objects/dirt/dirtMarks.h"

#include "core/StateHash.h"
#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "game/match/gameApi.h"
#include "game/tanks/Tank.h"
#include "graphics/images/Image.h"
#include "platform/cp_app.h"
#include "weapons/WeaponTerrain.h"
#include "weapons/terrainSurface.h"
#include "weapons/triggers/triggers.h"

#include <algorithm>
#include <cmath>

namespace {

// The one class object that all functions here share. The last argument names the member in which
// each Cruiser holds its record by value, so a change made there stays with that Cruiser.
CruiserClass cruisers("CRUISER", "CRUISER:", ACTION_CRUISER, &Cruiser::m_cruiserStruct);

// Upper limits for the walks in GetAngle. The walks add up, so 10 samples reach at most 3 + 4 +
// ... + 12 = 75 pixels each way, 5 samples reach 25 and 3 samples reach 12.
constexpr int32_t LAUNCH_ANGLE_SAMPLES = 10;
constexpr int32_t CRAWL_ANGLE_SAMPLES = 3;
constexpr int32_t TRIGGER_ANGLE_SAMPLES = 5;
constexpr int MAX_REPEATS_PER_STEP = 100;

// "DRAW_ANIM:": "NONE", or frames up to "DONE"; an animation without a loaded frame has
// nothing to draw and is off.
SectionKey<CRUISER_STRUCT> cruiserFramesKey()
{
    return {"DRAW_ANIM:", [](SectionReader& r, CRUISER_STRUCT& record) {
                record.animFlag = r.ReadImageList("DRAW_ANIM:", record.animFrames, CRUISER_MAX_FRAMES,
                                                  record.animCount) &&
                                  record.animCount > 0;
            }};
}

// The values are matched by position, so their order must stay that of EmitterAim's fields.
EmitterAim aimOf(const CRUISER_STRUCT& r)
{
    return {r.cruiserEmitterSetPivotAngleFlag, r.cruiserEmitterSetPivotAngleNode,
            r.cruiserEmitterSetPivotAngleOffset, r.cruiserEmitterSetSprayAngleFlag,
            r.cruiserEmitterSetSprayAngleNode,   r.cruiserEmitterSetSprayAngleOffset};
}

// m_angle reads the surface from left to right, so a leftward Cruiser is turned by half a circle:
// flat ground gives 1 going right and 181 going left. The sum is not wrapped and can pass 360.
double facing(const Cruiser& c)
{
    return c.m_direction == 1 ? c.m_angle : c.m_angle + 180;
}

// The right and left walks each need their own starting heading, so the heading must be asked for
// again whenever the Cruiser arrives at a new surface.
int airDirection(const Cruiser& c, double x, double y)
{
    const Image& ground = objectTerrainMask();
    return c.m_direction == 1 ? airDirectionRight(ground, x, y) : airDirectionLeft(ground, x, y);
}

// True when the walk runs against the travel direction, as it does on the underside of an
// overhang.
bool headingReversed(const Cruiser& c)
{
    return (c.m_direction == 1 && c.m_moveDir == 3) || (c.m_direction == 0 && c.m_moveDir == 1);
}

// The angle is measured afresh at the current position with more samples than a crawl step uses,
// so it can differ from m_angle. The power is fixed at 1.0, whatever power the Cruiser was
// launched with.
void launch(const Cruiser& c, const char* trigger)
{
    launchTrigger(trigger, c.m_x, c.m_y, c.GetAngle(TRIGGER_ANGLE_SAMPLES), 1.0, c.m_tank,
                  REGISTERS{c.m_ax, c.m_bx, c.m_cx, c.m_dx}, c.m_serialNumber);
}

// Returns 1 for right and 0 for left. Downhill mode goes right for slopes below 180, which fall to
// the right, and left for the others: 30 gives 1 and 340 gives 0. Flat ground, which GetAngle
// reports as 1, has no downhill side, so vx decides there.
int32_t chooseDirection(int32_t mode, double vx, double angle)
{
    if (mode == 2) {
        if (angle >= -2 && angle < 2)
            return vx > 0 ? 1 : 0;
        return angle < 180 ? 1 : 0;
    }
    // On an underside the rightward walk moves left on the screen, so the choice is swapped to
    // keep to the launch's horizontal sense: vx > 0 with an angle of 181 gives 0. A vx of 0 gives
    // 0 before the reverse mode flips it.
    const bool underneath = angle > 90 && angle <= 270;
    int32_t direction = vx > 0 ? (underneath ? 0 : 1) : vx < 0 ? (underneath ? 1 : 0) : 0;
    if (mode == 1)
        direction = 1 - direction;
    return direction;
}

// One move step: crawl, slide or fall, then the tests that can end the Cruiser.
void moveStep(Cruiser& c)
{
    const CRUISER_STRUCT& r = c.m_cruiserStruct;
    const int width = weaponTerrain().Width(), height = weaponTerrain().Height();
    const int speed = r.cruiserPixelMoveSpeed;
    bool fell = false;
    const uint8_t under = terrainMaskAt(c.m_pt.x, c.m_pt.y);
    if (under != 0) {
        // Glue ends the step's movement as well as the Cruiser: the position stays where it
        // touched.
        if ((under & DIRT_GLUE_BIT) && !r.ignoreGlueFlag) {
            c.m_mode = 2;
        } else {
            // The trace advances m_pt and m_moveDir in place, and the heading must survive until
            // the next step for the walk to go on around corners.
            if (c.m_direction == 1)
                traceSurfaceRight(objectTerrainMask(), c.m_pt.x, c.m_pt.y, c.m_moveDir, speed);
            else
                traceSurfaceLeft(objectTerrainMask(), c.m_pt.x, c.m_pt.y, c.m_moveDir, speed);
            // GetAngle reads m_x and m_y, which still hold the point before the trace, so this is
            // the slope where the step began. Copying m_pt first would change the angle.
            c.m_angle = c.GetAngle(CRAWL_ANGLE_SAMPLES);
            c.m_x = c.m_pt.x;
            c.m_y = c.m_pt.y;
        }
    } else if (c.m_y >= height - 1) {
        c.m_y = std::min(c.m_y, double(height - 1));
        c.m_angle = c.m_direction == 1 ? 0 : 180;
        c.m_x += c.m_direction == 1 ? speed : -speed;
    } else {
        fell = true;
        c.m_angle = 90;
        c.m_y = std::min(c.m_y + speed, double(height - 1));
        // The heading is renewed on each falling step, so that a walk can start properly as soon
        // as the Cruiser meets dirt.
        c.m_moveDir = airDirection(c, c.m_x, c.m_y);
    }
    // Sliding and falling change only m_x and m_y, while the buried test below and the next step's
    // terrain test read m_pt.
    c.m_pt = POINT{int32_t(c.m_x), int32_t(c.m_y)};

    // The loop does not stop at the first tank, so the trigger is launched once for each other
    // tank in range, a distance equal to the limit included.
    if (r.proximityFlag)
        for (int32_t i = 0; i < totalTanks(); ++i) {
            const Tank* tank = getTank(i);
            if (i == c.m_tank || !tank)
                continue;
            if (distanceF(tank->m_x, tank->m_y, c.m_x, c.m_y) <= r.proximityDistance) {
                launch(c, r.proximityTriggerName);
                c.m_mode = 0;
            }
        }

    // Leaving by a side or the top sets mode 0, which has no trigger of its own. The tests below
    // write m_mode too, and the last one to fire decides.
    if (c.m_x < 0 || c.m_x >= width || c.m_y <= 0) {
        c.m_mode = 0;
    } else if (!r.bypassTankFlag) {
        for (int32_t i = 0; i < totalTanks(); ++i)
            if (Tank* tank = getTank(i); tank && tank->HitTest(c.m_x, c.m_y))
                c.m_mode = 2;
    }

    // Buried means that all nine pixels around m_pt are solid. A Cruiser on a surface has at least
    // one air pixel among them.
    bool buried = true;
    for (int dy = -1; dy <= 1 && buried; ++dy)
        for (int dx = -1; dx <= 1 && buried; ++dx)
            buried = terrainMaskAt(c.m_pt.x + dx, c.m_pt.y + dy) != 0;
    if (buried)
        c.m_mode = 2;

    // The history has not been shifted yet, so its last entry is the position six move steps ago,
    // or the launch point early on. A positive bumpDelta limits the drop and a negative one the
    // climb, since y grows downwards: with -4, going from y 100 to 95 gives d = -5 and ends it,
    // while 96 does not. A reversed heading ends it with either sign.
    if (r.bumpDelta != 0) {
        const int d = int(c.m_y - c.history[CRUISER_HISTORY - 1].y);
        if ((r.bumpDelta > 0 && d > r.bumpDelta) || (r.bumpDelta < 0 && -d > -r.bumpDelta) || headingReversed(c))
            c.m_mode = 2;
    }

    // Lets go of an overhang instead of crawling along its underside. It acts only with a
    // bumpDelta of 0, because otherwise the reversed heading has already set mode 2 above.
    if (r.fallFlag && c.m_mode == 1 && !fell && headingReversed(c)) {
        c.m_angle = 90;
        c.m_y = std::min(c.m_y + speed, double(height - 1));
        c.m_pt.y = int32_t(c.m_y);
    }

    // The limit is applied here again so that a trailLength changed after loading cannot write
    // past the array: with 98 the loop's highest write is trail[99], the last point.
    const int trailLength = std::min(r.trailLength, CRUISER_MAX_TRAIL_LENGTH);
    if (trailLength >= 0) {
        // Runs from the oldest point to the newest, since the other order would copy point 0 over
        // the whole trail.
        for (int k = trailLength; k >= 0; --k)
            c.trail[k + 1] = c.trail[k];
        c.trail[0] = CRUISER_POINT{c.m_x, c.m_y};
    }

    for (int k = CRUISER_HISTORY - 1; k > 0; --k)
        c.history[k] = c.history[k - 1];
    c.history[0] = CRUISER_POINT{c.m_x, c.m_y};
    // Being at the same point now, two steps ago and four steps ago means standing still or
    // hopping between two points. The history starts filled with the launch point, so a first step
    // that does not move also counts as stuck.
    if (c.m_x == c.history[2].x && c.m_y == c.history[2].y && c.m_x == c.history[4].x && c.m_y == c.history[4].y)
        c.m_mode = 2;
}

// Launches the repeat trigger each time its interval has passed. An interval of 0 or less
// would repeat for ever within the step: such a trigger, and one due more than
// MAX_REPEATS_PER_STEP times, repeats once a step.
void repeat(Cruiser& c, double deltaTime)
{
    const CRUISER_STRUCT& r = c.m_cruiserStruct;
    c.m_repeatTriggerTimeLeft -= deltaTime;
    // The remainder is carried over, so the average rate holds for any step length: with 0.02
    // left, an interval of 0.02 and a step of 0.05, it launches twice and keeps 0.01.
    for (int launches = 1; c.m_repeatTriggerTimeLeft <= 0; ++launches) {
        launch(c, r.repeatTriggerName);
        if (!(r.repeatTriggerTime > 0) || launches == MAX_REPEATS_PER_STEP) {
            c.m_repeatTriggerTimeLeft = r.repeatTriggerTime > 0 ? r.repeatTriggerTime : deltaTime;
            break;
        }
        c.m_repeatTriggerTimeLeft += r.repeatTriggerTime;
    }
}

void animate(Cruiser& c, double deltaTime)
{
    const CRUISER_STRUCT& r = c.m_cruiserStruct;
    if (!r.animFlag || r.animCount <= 0)
        return;
    c.m_animAccumulator += deltaTime;
    const double period = 1000 / r.animSpeed / 1000;
    // Advances one frame a call at most and keeps the surplus time. A speed of 0 gives an infinite
    // period, so the picture stands still.
    if (c.m_animAccumulator > period) {
        c.m_animAccumulator -= period;
        c.m_animFrame += c.m_animDirection;
        if (c.m_animFrame >= r.animCount)
            c.m_animFrame = 0;
        else if (c.m_animFrame < 0)
            c.m_animFrame = r.animCount - 1;
    }
}

// The end of a step in which the Cruiser finished: its emitter goes, then the end hook.
void windUp(Cruiser& c)
{
    c.emitter.Remove();
    cruisers.WindUp(c);
}

void moveCruiser(Cruiser& c, double deltaTime)
{
    CRUISER_STRUCT& r = c.m_cruiserStruct;
    // A mode of 2 or 3 set by a script between steps ends the Cruiser at once through the
    // trigger it stands for, so it never stays in the list for ever.
    if (c.m_mode == 2 || c.m_mode == 3) {
        launch(c, c.m_mode == 3 ? r.timeoutTriggerName : r.explosionTriggerName);
        c.m_mode = 0;
    }
    if (c.m_mode == 1) {
        // The hook may move the Cruiser, so m_pt is taken from m_x and m_y again before a move
        // step uses it.
        cruisers.CallHook(c, WEAPON_HOOK_DO, deltaTime);
        c.m_pt = POINT{int32_t(c.m_x), int32_t(c.m_y)};
        c.m_cruiserAccumulator += deltaTime;
        const double movePeriod = 1000 / r.cruiserFPSSpeed / 1000;
        // One move step at most is taken per call, and the time left over stays in the
        // accumulator. A speed of 100 makes a step due every 0.01 seconds.
        if (c.m_cruiserAccumulator > movePeriod) {
            c.m_cruiserAccumulator -= movePeriod;
            moveStep(c);
        }

        c.m_activeTime += deltaTime;
        bool explodeNow = false;
        // The time is tested before the hit, so when both fall in one step a named time-out
        // trigger is launched instead of the explosion. Without a name the time-out becomes an
        // explosion.
        if (c.m_activeTime > c.m_endTime) {
            if (!r.timeoutTriggerName[0]) {
                c.m_mode = 2;
                explodeNow = true;
            } else {
                c.m_mode = 3;
            }
        } else if (c.m_mode == 2) {
            explodeNow = true;
        }
        // An explosion suppresses the repeat trigger in its last step, but a time-out with its own
        // trigger does not.
        if (!explodeNow && r.repeatTriggerFlag)
            repeat(c, deltaTime);
        if (c.m_mode == 3 || c.m_mode == 2) {
            launch(c, c.m_mode == 3 ? r.timeoutTriggerName : r.explosionTriggerName);
            c.m_mode = 0;
        }

        // This part also runs in the step that ended the Cruiser, so the late hook still sees it,
        // with its emitter at the final position.
        animate(c, deltaTime);
        c.emitter.MoveTo(c.m_x, c.m_y);
        c.emitter.Aim(aimOf(r), facing(c));
        cruisers.CallHook(c, WEAPON_HOOK_LATEDO, deltaTime);
    }
    // Tested outside the moving branch so that a mode of 0 set by a script between steps is wound
    // up as well.
    if (c.m_mode == 0)
        windUp(c);
}

// The trail, history and emitter are not added by this function, so a difference in them shows
// here only once it changes one of these values.
void hashCruisers(StateHash& hash)
{
    cruisers.HashObjects(hash, [](StateHash& h, const Cruiser& c) {
        for (int32_t v : {c.m_mode, c.m_pt.x, c.m_pt.y, c.m_moveDir, c.m_direction, c.m_animFrame})
            h.AddI32(v);
        for (double v : {c.m_x, c.m_y, c.m_angle, c.m_cruiserAccumulator, c.m_activeTime, c.m_repeatTriggerTimeLeft})
            h.AddDouble(v);
    });
}

} // namespace

// Walks the surface both ways from the Cruiser and measures the line between the two ends. Ends 6
// pixels apart with the right one 2 higher give about -18.4, then -17.4 with the added degree, and
// so 342.6.
double Cruiser::GetAngle(int32_t samples) const
{
    const Image& ground = objectTerrainMask();
    int lx = int(m_x), ly = int(m_y), rx = lx, ry = ly;
    int left = airDirectionLeft(ground, m_x, m_y);
    int right = airDirectionRight(ground, m_x, m_y);
    double angle = 0;
    for (int32_t i = 1; i <= samples; ++i) {
        // The end points are not reset between rounds, so each round walks on from the last one
        // and the line grows longer.
        traceSurfaceLeft(ground, lx, ly, left, i + 2);
        traceSurfaceRight(ground, rx, ry, right, i + 2);
        angle = exactAtan2(double(ry - ly), double(rx - lx)) * 180 / 3.1415927 + 1;
        if (angle < 0)
            angle += 360;
        else if (angle > 360)
            angle = std::fmod(angle, 360);
        // A whole part of 0, 90, 180 or 270 is taken as undecided and measured again over a longer
        // line. Flat ground gives 1 because of the added degree and stops after the first round.
        if (int(angle) % 90 != 0)
            break;
    }
    return angle;
}

CruiserClass& cruiserClass()
{
    return cruisers;
}

const char* loadCruiserConfig(const char* text, const char* name)
{
    using C = CRUISER_STRUCT;
    // Built on the first call and shared by later ones. A new field of the section needs an entry
    // here that points to its member.
    static const std::vector<SectionKey<C>> keys = {
        nameKey("EXPLOSION_TRIGGER:", &C::explosionTriggerName),
        nameKey("TIMEOUT_TRIGGER:", &C::timeoutTriggerName),
        nameKey("PROXIMITY_TRIGGER:", &C::proximityTriggerName),
        nameKey("REPEAT_TRIGGER:", &C::repeatTriggerName),
        wordKey("DRAW_METHOD:", &C::drawMethod, {{"CRUISER_NONE", 0}, {"CRUISER_PIXEL", 1}, {"CRUISER_TRAIL", 2}}),
        clampedIntegerKey("DRAW_COLOR:", &C::drawColor, 0, 255),
        clampedIntegerKey("DRAW_SIZE:", &C::drawSize, 0, MAX_DRAW_SIZE),
        clampedIntegerKey("TRAIL_LENGTH:", &C::trailLength, 0, CRUISER_MAX_TRAIL_LENGTH),
        integerKey("DRAW_ANIM_XOFFSET:", &C::animXOffset),
        integerKey("DRAW_ANIM_YOFFSET:", &C::animYOffset),
        integerKey("BUMP_DELTA:", &C::bumpDelta),
        integerKey("PIXEL_MOVE_SPEED:", &C::cruiserPixelMoveSpeed),
        integerKey("CRUISER_EMITTER_SET_PIVOT_ANGLE_NODE:", &C::cruiserEmitterSetPivotAngleNode),
        integerKey("CRUISER_EMITTER_SET_SPRAY_ANGLE_NODE:", &C::cruiserEmitterSetSprayAngleNode),
        integerKey("PROXIMITY_DISTANCE:", &C::proximityDistance),
        integerKey("ACTIVE_TIME:", &C::activeTime),
        realKey("DRAW_ANIM_SPEED:", &C::animSpeed),
        realKey("FPS_SPEED:", &C::cruiserFPSSpeed),
        realKey("REPEAT_TRIGGER_TIME:", &C::repeatTriggerTime),
        realKey("CRUISER_EMITTER_SET_PIVOT_ANGLE_OFFSET:", &C::cruiserEmitterSetPivotAngleOffset),
        realKey("CRUISER_EMITTER_SET_SPRAY_ANGLE_OFFSET:", &C::cruiserEmitterSetSprayAngleOffset),
        flagKey("BYPASS_SHIELDS_FLAG:", &C::bypassShieldsFlag),
        flagKey("PROXIMITY_FLAG:", &C::proximityFlag),
        flagKey("FALL_FLAG:", &C::fallFlag),
        flagKey("IGNORE_GLUE_FLAG:", &C::ignoreGlueFlag),
        flagKey("REPEAT_TRIGGER_FLAG:", &C::repeatTriggerFlag),
        flagKey("BYPASS_TANK_FLAG:", &C::bypassTankFlag),
        flagKey("EASING_DO_NOT_TRACK:", &C::easingDoNotTrackFlag),
        flagKey("CRUISER_EMITTER_SET_PIVOT_ANGLE_FLAG:", &C::cruiserEmitterSetPivotAngleFlag),
        flagKey("CRUISER_EMITTER_SET_SPRAY_ANGLE_FLAG:", &C::cruiserEmitterSetSprayAngleFlag),
        wordKey("DIRECTION_MODE:", &C::directionMode, {{"FORWARD", 0}, {"REVERSE", 1}, {"DOWNHILL", 2}}),
        wordKey("DRAW_ANIM_DIRECTION:", &C::animDirection, {{"FACE", 0}, {"NORMAL", 1}}),
        nameOrNoneKey("CRUISER_EMITTER_NAME:", &C::cruiserEmitterName),
        emitterTypeKey(&C::cruiserEmitterType, "CRUISER_EMITTER_TYPE:"),
        cruiserFramesKey(),
    };
    return cruisers.ReadSection(text, name, keys, nullptr);
}

void CreateCruiser(int tank, CRUISER_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                   double angle, double power, REGISTERS registers)
{
    const double radians = angle / 180 * 3.1415927;
    const double vx = exactCos(radians) * power, vy = exactSin(radians) * power;
    Cruiser* c = cruisers.Create(parentSerial);
    c->m_cruiserAccumulator = 0;
    // Must come before x and y are stored, so that the Cruiser starts from the shifted point. vx
    // and vy are const and keep the launch direction for chooseDirection.
    shiftToAir(objectTerrainMask(), x, y, vx, vy);
    c->m_mode = 1;
    c->m_x = int32_t(x);
    c->m_y = int32_t(y);
    c->m_x2 = x2;
    c->m_y2 = y2;
    c->m_vx = vx;
    c->m_vy = vy;
    c->m_tank = tank;
    c->m_ax = registers.ax;
    c->m_bx = registers.bx;
    c->m_cx = registers.cx;
    c->m_dx = registers.dx;
    cruisers.Adopt(*c, *record);
    // The init hook runs before the values below are derived, so its changes to the position or
    // the record count. Whatever it writes to the trail, history, angle or timers is overwritten.
    cruisers.CallHook(*c, WEAPON_HOOK_INIT);

    CRUISER_STRUCT& r = c->m_cruiserStruct;
    c->m_trailAccumulator = 0;
    std::fill(std::begin(c->trail), std::end(c->trail), CRUISER_POINT{c->m_x, c->m_y});
    std::fill(std::begin(c->history), std::end(c->history), CRUISER_POINT{c->m_x, c->m_y});
    c->m_animAccumulator = 0;
    c->m_animFrame = 0;
    c->m_angle = c->GetAngle(LAUNCH_ANGLE_SAMPLES);
    c->m_direction = chooseDirection(r.directionMode, vx, c->m_angle);
    // Frames run backwards only for a leftward Cruiser whose record asks them to face the way it
    // travels.
    c->m_animDirection = r.animDirection == 1 || c->m_direction == 1 ? 1 : -1;
    c->m_activeTime = 0;
    // The record holds milliseconds and the step counts seconds: 5000 becomes 5.
    c->m_endTime = r.activeTime / 1000;
    c->m_moveDir = airDirection(*c, c->m_x, c->m_y);
    c->emitter.Start(r.cruiserEmitterName, r.cruiserEmitterType, c->m_x, c->m_y, 0);
    c->emitter.Aim(aimOf(r), facing(*c));
    // A speed of 0 would make the move period infinite, and a step of 0 pixels would end a crawl
    // as stuck. The defaults go into the Cruiser's own record, not the pack's.
    if (r.cruiserFPSSpeed == 0)
        r.cruiserFPSSpeed = 100;
    if (r.cruiserPixelMoveSpeed == 0)
        r.cruiserPixelMoveSpeed = 1;
    // Starts at a full interval, so the first repeat comes one interval after the launch.
    c->m_repeatTriggerTimeLeft = r.repeatTriggerTime;
    // Called once all fields are set, so the script's changes here stand.
    cruisers.CallHook(*c, WEAPON_HOOK_BEGIN);
    // Reads the record passed in, so a hook that edits the Cruiser's own record does not affect
    // the launch sound.
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

void DoCruisers(double deltaTime)
{
    cp_assertGameThread("DoCruisers");
    // Mode 0 marks a Cruiser as finished. moveCruiser has removed its emitter and called the end
    // hook by then.
    cruisers.Step(deltaTime, moveCruiser, [](const Cruiser& c) { return c.m_mode == 0; });
}

void ResetCruisers()
{
    cp_assertGameThread("ResetCruisers");
    cruisers.RemoveAll();
}

void installCruisers()
{
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateCruiser(tank, static_cast<CRUISER_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                      REGISTERS{ax, bx, cx, dx});
    };
    // The proximity and repeat triggers are followed only when their flags are on, while the
    // explosion and time-out triggers are passed on without a test.
    cls.cacheSounds = [](void* record, int depth) {
        auto* r = static_cast<CRUISER_STRUCT*>(record);
        cacheTriggerSounds(r->explosionTriggerName, depth);
        cacheTriggerSounds(r->timeoutTriggerName, depth);
        if (r->proximityFlag)
            cacheTriggerSounds(r->proximityTriggerName, depth);
        cacheLaunchSound(r->soundEffectFlag, r->soundEffectHandle);
        if (r->repeatTriggerFlag)
            cacheTriggerSounds(r->repeatTriggerName, depth);
    };
    cls.loadConfig = loadCruiserConfig;
    cls.freeConfigs = [] { cruisers.FreeRecords(); };
    cls.active = [] { return cruisers.Active(); };
    cls.step = DoCruisers;
    cls.reset = ResetCruisers;
    // Draws in pass 0 only, so that the Cruisers are not drawn again in other passes.
    cls.draw = [](int pass) {
        if (pass == 0)
            DrawCruisers();
    };
    cls.clear = ResetCruisers;
    cls.exportScripting = exportCruiserScripting;
    cls.registerGlobals = registerCruiserGlobals;
    cls.hashState = hashCruisers;
    cls.cameraPoints = cruiserCameraPoints;
    setActionClass(ACTION_CRUISER, cls);
}
