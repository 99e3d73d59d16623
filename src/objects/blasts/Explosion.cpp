/*
 * Animates blasts ring by ring, cutting or filling the terrain, charring it and damaging the tanks
 * that the rings reach. CreateExplosion puts an object on the class's live list, and InitExplosion
 * gives it its own record copy, its final radius and its ring positions, running the init and
 * begin hooks on the way. DoExplosions turns elapsed time into whole animation steps, each moving
 * a draw and an erase position by one ring. Once both have arrived the blast takes m_mode 1, is
 * wound up and leaves the list within the same class step. Mode 0 means running.
 */
#include "Explosion.h"

#include "objects/WeaponObjectClass.h"

#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/match/gameApi.h"
#include "game/terrain/gamePalette.h"
#include "game/match/gameRandom.h"
#include "game/match/matchPhysics.h"
#include "game/terrain/gameTerrain.h"
#include "game/settings/localSettings.h"
#include "graphics/raster/drawingSurface.h"
#include "graphics/raster/primitives8.h"
#include "platform/cp_app.h"
#include "platform/display/Palette.h"
#include "platform/cp_log.h"
#include "weapons/packs/weaponImages.h"

#include <algorithm>
#include <cmath>

namespace {

// In animation steps per second, so 50 moves the rings once every 0.02 seconds.
constexpr double DEFAULT_SPEED = 50.0;
constexpr int32_t DEFAULT_DIRT_INDEX = 128;
constexpr int32_t STANDARD_CHAR = 75;
// A tank is hit once the rings come this close to its centre.
constexpr int32_t HIT_REACH = 14;
// The record whose radius the match's explosion size never changes.
constexpr const char* DOME_PROTECT_ERASE = "DomeProtectErase";

// Runs on a zeroed record before the section's keys are read. Directions the section leaves out
// stay 0 here and become 1, outwards, in InitExplosion.
void setDefaults(EXPLOSION_STRUCT& record)
{
    record.dirtIndex = DEFAULT_DIRT_INDEX;
    record.explosionSpeed = DEFAULT_SPEED;
}

} // namespace

// The throw always lies between 225 and 315 degrees, where 270 points to smaller y. A tank level
// with the blast on its right (a = 0) gets 315, one on its left (180) gets 225, and one straight
// above or below (270 or 90) gets 270.
double blastThrowAngle(int32_t x, int32_t y, const Tank& tank)
{
    // In single precision, as the rule was always worked: a double would throw some tanks a
    // hair differently and change the match.
    float a = float(exactAtan2(float(int32_t(tank.m_y) - y), float(int32_t(tank.m_x) - x)) * 180 / PI);
    // The mirrored half below measures back from 360, so negative angles are shifted first: -90
    // becomes 270 and gives 315 - 90 / 2 = 270.
    if (a < 0)
        a += 360;
    return a < 180 ? 315 - a / 2 : 315 - (360 - a) / 2;
}

double blastThrowPower(int32_t style, double magnitude, int32_t damage)
{
    // Style 1 is a fixed power; neither the damage nor the match's kick setting changes it.
    if (style == 1)
        return magnitude;
    // The factor grows by 0.038 with each step of the setting, and a magnitude of 0 counts as 1.
    // With setting 2 the factor is 0.114, so 50 damage throws with 5.7 at magnitude 0 and 11.4 at
    // magnitude 2.
    const double k = 0.038 * matchSetting(SETTING_EXPLOSION_KICK) + 0.038;
    return (magnitude == 0 ? k : magnitude * k) * damage;
}

WeaponObjectClass<Explosion, EXPLOSION_STRUCT>& explosionClass()
{
    // Built on the first call; its constructor registers the match part and the live list at that
    // moment.
    static WeaponObjectClass<Explosion, EXPLOSION_STRUCT> explosions("EXPLOSION", "EXPLOSION:", ACTION_EXPLOSION,
                                                                     &Explosion::m_explosionStruct);
    return explosions;
}

namespace {

// A direction that is neither 1 nor -1 would never bring the rings to their end.
int32_t wholeDirection(int32_t direction)
{
    return direction == -1 ? -1 : 1;
}

void InitExplosion(Explosion& e, int tank, const EXPLOSION_STRUCT& record, double x, double y, double x2, double y2,
                   double vx, double vy, const REGISTERS& registers)
{
    auto& cls = explosionClass();
    e.m_tankNumber = tank;
    e.m_x = x;
    e.m_y = y;
    e.m_x2 = x2;
    e.m_y2 = y2;
    e.m_vx = vx;
    e.m_vy = vy;
    e.m_ax = registers.ax;
    e.m_bx = registers.bx;
    e.m_cx = registers.cx;
    e.m_dx = registers.dx;
    // The object counts as finished until its set-up is done; mode 0 is set after the init hook.
    e.m_mode = 1;
    e.m_count = 0;
    e.m_animAccumulator = 0;
    e.m_outlineBlitFlag = false;
    e.m_hitTanks.clear();
    // Must come before any hook, because CallHook takes the function name and label from what
    // Adopt stores.
    cls.Adopt(e, record);
    cls.CallHook(e, WEAPON_HOOK_INIT);

    // Read after the init hook, so changes the hook makes to the record copy shape the radius,
    // delay and directions. What it writes to m_radius or the ring positions is overwritten below.
    EXPLOSION_STRUCT& r = e.m_explosionStruct;
    const bool dome = std::strcmp(record.name, DOME_PROTECT_ERASE) == 0;
    const int32_t s = r.overrideConfigSize ? r.newConfigSize : matchSetting(SETTING_EXPLOSION_SIZE);
    // Each size step adds half the radius, halved in whole numbers: radius 25 at size 2 gives 25 +
    // 2 * 12 = 49. The sum is 64 bits wide so that a huge radius reaches the range check without
    // overflowing.
    int64_t radius = dome ? r.radius : int64_t(r.radius) + int64_t(s) * (r.radius / 2);
    if (radius < 1 || radius > MAX_EXPLOSION_RADIUS) {
        cp_log("Explosion \"%s\": a radius of %lld is outside 1..%d and is held to it\n", r.name, (long long)radius,
               MAX_EXPLOSION_RADIUS);
        radius = std::min<int64_t>(std::max<int64_t>(radius, 1), MAX_EXPLOSION_RADIUS);
    }
    e.m_radius = int32_t(radius);
    e.m_eraseDelay = r.eraseDelay;
    // Erasing inwards starts at the outermost ring, which a larger blast takes more steps to
    // reach, so the delay grows by the same rule as the radius: 30 at size 1 becomes 45.
    if (r.eraseDirection == -1 && !dome)
        e.m_eraseDelay = r.eraseDelay + s * (r.eraseDelay / 2);
    r.drawDirection = wholeDirection(r.drawDirection);
    r.eraseDirection = wholeDirection(r.eraseDirection);
    e.m_mode = 0;
    e.m_count = 0;
    // Positions are ring indices from 0 to m_radius - 1. With a radius of 1 both start at their
    // ends, so the first animation step finishes the blast, still testing the tanks once.
    if (r.drawDirection == 1) {
        e.m_drawPosition = 0;
        e.m_drawEnd = e.m_radius - 1;
    } else {
        e.m_drawPosition = e.m_radius - 1;
        e.m_drawEnd = 0;
    }
    if (r.eraseDirection == 1) {
        e.m_erasePosition = 0;
        e.m_eraseEnd = e.m_radius - 1;
    } else {
        e.m_erasePosition = e.m_radius - 1;
        e.m_eraseEnd = 0;
    }
    // One colour per ring, where 0 marks a ring not yet drawn or already erased.
    e.m_colorArray.assign(size_t(e.m_radius), 0);
    cls.CallHook(e, WEAPON_HOOK_BEGIN);
}

// Blends a disc into the colour image only; the mask is left as it is. A positive amount blends
// black and a negative one white, with its size as alpha: -40 gives white at 40. Style 0 or an
// amount of 0 gives black at the standard alpha.
void charTerrain(const Explosion& e, int32_t x, int32_t y, int32_t r)
{
    const EXPLOSION_STRUCT& s = e.m_explosionStruct;
    uint8_t colour = 0, alpha = STANDARD_CHAR;
    if (s.charTerrainStyle != 0 && s.charTerrainAmount > 0) {
        alpha = uint8_t(s.charTerrainAmount & 0xFF);
    } else if (s.charTerrainStyle != 0 && s.charTerrainAmount < 0) {
        colour = 255;
        alpha = uint8_t((-s.charTerrainAmount) & 0xFF);
    }
    setDrawingSurface(getTerrain().ColorImage());
    blendFillCircleOnSurface(x, y, r + 1, colour, colour, colour, alpha);
    updateTerrainBackground(x - r - 1, y - r - 1, 2 * r + 4, 2 * r + 4);
}

// Draws circle k into both the mask and the colour image, which must change together. With an
// erase colour the ring becomes dirt of dirtIndex in that palette colour; without one both are set
// to 0. Doubling repeats the circle one pixel to the right.
void cutRing(const Explosion& e, int32_t x, int32_t y, int32_t k)
{
    const EXPLOSION_STRUCT& s = e.m_explosionStruct;
    Terrain& terrain = getTerrain();
    Image& mask = terrain.Mask();
    Image& image = terrain.ColorImage();
    const int rounds = s.doubleUpFlag ? 2 : 1;
    if (s.eraseColor != 0) {
        const PaletteColor& c = getGamePalette().colors[s.eraseColor & 0xFF];
        for (int i = 0; i < rounds; ++i) {
            drawCircle8(mask.pixels, mask.pitch, terrain.Clip(), x + i, y, k, uint8_t(s.dirtIndex));
            setDrawingSurface(image);
            drawCircleOnSurface(x + i, y, k, c.r, c.g, c.b);
        }
    } else {
        for (int i = 0; i < rounds; ++i)
            drawCircle8(mask.pixels, mask.pitch, terrain.Clip(), x + i, y, k, 0);
        setDrawingSurface(image);
        for (int i = 0; i < rounds; ++i)
            drawCircleOnSurface(x + i, y, k, 0, 0, 0);
    }
    // The caller passes k = p - 1, so this rectangle also holds the doubled circle: with p = 10 it
    // spans x - 11 to x + 10, and the shifted circle of radius 9 ends at x + 10.
    const int32_t p = e.m_drawPosition;
    updateTerrainBackground(x - p - 1, y - p - 1, 2 * p + 2, 2 * p + 2);
}

void hitTanks(Explosion& e, int32_t x, int32_t y, int32_t r)
{
    const EXPLOSION_STRUCT& s = e.m_explosionStruct;
    const int32_t count = totalTanks();
    for (int32_t i = 0; i < count; ++i) {
        Tank* tank = getTank(i);
        if (!tank)
            continue;
        const int32_t d = int32_t(distanceF(x, y, int32_t(tank->m_shieldX), int32_t(tank->m_shieldY)));
        // Each tank is hit at most once per blast, by index. Rings going outwards reach far tanks
        // later, while rings going inwards start at r - 1 and hit everything in reach on the first
        // step.
        if (e.m_drawPosition < d - HIT_REACH ||
            std::find(e.m_hitTanks.begin(), e.m_hitTanks.end(), i) != e.m_hitTanks.end())
            continue;
        e.m_hitTanks.push_back(i);
        // Damage is full up to FULL_DAMAGE_DISTANCE and then falls evenly. With r = 50 and 100
        // damage, a tank 10 beyond that distance has a share of 40 and takes 80. The division
        // relies on InitExplosion keeping the radius at 1 or more.
        const double share = d <= FULL_DAMAGE_DISTANCE ? r : r - d + FULL_DAMAGE_DISTANCE;
        const int32_t damage = int32_t(std::trunc(double(s.damage) * share / r));
        tankDamage(i, damage);
        if (s.throwTankFlag) {
            // The fixed angle is the middle of the spread: with angle 270 and spread 30, a draw of
            // 15000 gives 15 + 270 - 15 = 270.
            const double angle =
                s.throwTankAngleFlag
                    ? commonNetRndAt(int(std::trunc(s.throwTankAngleSpread)) * 1000, __FILE__, __LINE__) / 1000.0 +
                          s.throwTankAngle - s.throwTankAngleSpread * 0.5
                    : blastThrowAngle(x, y, *tank);
            tank->ThrowTank(angle, blastThrowPower(s.throwTankStyle, s.throwTankMagnitude, damage));
        }
        // Changes the tank's own aim, separately from the throw; the added 1 turns a draw of 0
        // into power 1.
        if (s.randomizeAnglePowerFlag) {
            tank->m_angle = commonNetRndAt(359, __FILE__, __LINE__);
            tank->m_power = commonNetRndAt(99, __FILE__, __LINE__) + 1;
        }
    }
}

void animationStep(Explosion& e)
{
    const EXPLOSION_STRUCT& s = e.m_explosionStruct;
    const int32_t x = int32_t(e.m_x), y = int32_t(e.m_y), r = e.m_radius;

    // Tests the positions left by the previous step, so the last ring has been drawn and its tanks
    // tested before the blast ends. Dirt is marked over the whole bounding square only now, when
    // the hole is complete.
    if (e.m_drawPosition == e.m_drawEnd && e.m_erasePosition == e.m_eraseEnd) {
        if (s.dirtfallFlag)
            markDirtZone(x - r, y - r, x + r, y + r, true);
        e.m_mode = 1;
    }
    // Colours cycle before the new ring is added, so that ring shows drawColor first. With colour
    // 200, direction 1 and length 8 a ring runs from 200 to 207, and 208 returns to 200. Erased
    // rings stay at 0.
    for (int32_t& c : e.m_colorArray)
        if (c > 0) {
            c += s.drawColorDirection;
            if (c == s.drawColor + s.drawColorDirection * s.drawColorLength)
                c = s.drawColor;
        }
    // Style 0 leaves the choice to the dirt: it chars only when the blast does not make dirt fall.
    // Style 1 always chars and 2 never does.
    const bool chars = s.charTerrainStyle == 1 || (s.charTerrainStyle == 0 && !s.dirtfallFlag);
    // An outward blast stays at r - 1 while it is being erased, so without the flag each step
    // would char the ground again.
    if (chars && e.m_drawPosition == r - 1 && !e.m_outlineBlitFlag) {
        charTerrain(e, x, y, r);
        e.m_outlineBlitFlag = true;
    }
    if (e.m_drawPosition != e.m_drawEnd) {
        e.m_colorArray[size_t(e.m_drawPosition)] = s.drawColor;
        e.m_drawPosition += s.drawDirection;
        if (s.eraseTerrainFlag)
            cutRing(e, x, y, e.m_drawPosition - 1);
    }
    // The count starts at 0 and rises at the end of a step, so a delay of 10 first erases on the
    // twelfth step.
    if (e.m_count > e.m_eraseDelay && e.m_erasePosition != e.m_eraseEnd) {
        e.m_colorArray[size_t(e.m_erasePosition)] = 0;
        e.m_erasePosition += s.eraseDirection;
    }
    hitTanks(e, x, y, r);
    ++e.m_count;
}

void MoveExplosion(Explosion& e, double deltaTime)
{
    // A finished blast runs no more hooks and is not wound up again.
    if (e.m_mode == 1)
        return;
    auto& cls = explosionClass();
    cls.CallHook(e, WEAPON_HOOK_DO, deltaTime);
    e.m_animAccumulator += deltaTime;
    for (;;) {
        // A speed that is not positive (written by a script) takes the default, so the rings
        // still come to their end.
        const double speed = e.m_explosionStruct.explosionSpeed > 0 ? e.m_explosionStruct.explosionSpeed : DEFAULT_SPEED;
        // The period is in seconds. At speed 50, a frame of 0.05 runs two steps and carries about
        // 0.01 over to the next call. The speed is read anew each round, so a change to the record
        // copy counts at once.
        const double period = 1000 / speed / 1000;
        if (!(e.m_animAccumulator > period))
            break;
        e.m_animAccumulator -= period;
        animationStep(e);
    }
    // The late-do hook needs the object's Lua environment, which WindUp deletes, so winding up
    // comes last.
    cls.CallHook(e, WEAPON_HOOK_LATEDO, deltaTime);
    if (e.m_mode == 1)
        cls.WindUp(e);
}

} // namespace

// The answer is in atan2's range of -180 to 180, so a blast created at 270 degrees gives -90.
double Explosion::GetAngle() const
{
    return exactAtan2(m_vy, m_vx) * 180 / PI;
}

double Explosion::GetPower() const
{
    const double power = (std::sqrt(m_vx * m_vx + m_vy * m_vy) - 1.1) / 0.11;
    return power == 0 ? 0.0001 : power;
}

void CreateExplosion(int tank, EXPLOSION_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                     double y2, double angle, double power, REGISTERS registers)
{
    // The velocity keeps the launch angle and power for GetAngle and GetPower; the animation does
    // not move the blast by it.
    const double speed = power != 0 ? power * 0.11 + 1.1 : 0;
    const double radians = angle * PI / 180;
    Explosion* e = explosionClass().Create(parentSerial);
    InitExplosion(*e, tank, *record, x, y, x2, y2, exactCos(radians) * speed, exactSin(radians) * speed, registers);
    // Uses the pack's record, not the object's copy, so what the hooks changed in the copy does
    // not affect the sound.
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

const char* loadExplosionConfig(const char* text, const char* name)
{
    // Built once, on the first section read. SCALED stores 0, the style whose power
    // blastThrowPower multiplies by the damage.
    static const std::vector<SectionKey<EXPLOSION_STRUCT>> keys = {
        integerKey("RADIUS:", &EXPLOSION_STRUCT::radius),
        integerKey("DAMAGE:", &EXPLOSION_STRUCT::damage),
        flagKey("DOUBLE_UP_FLAG:", &EXPLOSION_STRUCT::doubleUpFlag),
        flagKey("DIRTFALL_FLAG:", &EXPLOSION_STRUCT::dirtfallFlag),
        flagKey("ERASE_TERRAIN_FLAG:", &EXPLOSION_STRUCT::eraseTerrainFlag),
        flagKey("THROW_TANK_FLAG:", &EXPLOSION_STRUCT::throwTankFlag),
        wordKey("THROW_TANK_STYLE:", &EXPLOSION_STRUCT::throwTankStyle, {{"SCALED", 0}}, 1),
        realKey("THROW_TANK_MAGNITUDE:", &EXPLOSION_STRUCT::throwTankMagnitude),
        flagKey("THROW_TANK_ANGLE_FLAG:", &EXPLOSION_STRUCT::throwTankAngleFlag),
        realKey("THROW_TANK_ANGLE:", &EXPLOSION_STRUCT::throwTankAngle),
        realKey("THROW_TANK_ANGLE_SPREAD:", &EXPLOSION_STRUCT::throwTankAngleSpread),
        wordKey("CHAR_TERRAIN_STYLE:", &EXPLOSION_STRUCT::charTerrainStyle, {{"ON", 1}, {"OFF", 2}}, 0),
        integerKey("CHAR_TERRAIN_AMOUNT:", &EXPLOSION_STRUCT::charTerrainAmount),
        wordKey("DRAW_DIRECTION:", &EXPLOSION_STRUCT::drawDirection, {{"EXPLOSION_OUT", 1}, {"EXPLOSION_IN", -1}}),
        integerKey("DRAW_COLOR:", &EXPLOSION_STRUCT::drawColor),
        integerKey("DRAW_COLOR_DIRECTION:", &EXPLOSION_STRUCT::drawColorDirection),
        integerKey("DRAW_COLOR_LENGTH:", &EXPLOSION_STRUCT::drawColorLength),
        flagKey("DRAW_FCIRCLE:", &EXPLOSION_STRUCT::drawFCircleFlag),
        wordKey("ERASE_DIRECTION:", &EXPLOSION_STRUCT::eraseDirection, {{"EXPLOSION_OUT", 1}, {"EXPLOSION_IN", -1}}),
        integerKey("ERASE_DELAY:", &EXPLOSION_STRUCT::eraseDelay),
        integerKey("ERASE_COLOR:", &EXPLOSION_STRUCT::eraseColor),
        integerKey("DIRT_INDEX:", &EXPLOSION_STRUCT::dirtIndex),
        flagKey("RANDOMIZE_ANGLEPOWER_FLAG:", &EXPLOSION_STRUCT::randomizeAnglePowerFlag),
        {"OVERRIDE_CONFIG_SIZE:",
         [](SectionReader& r, EXPLOSION_STRUCT& record) {
             r.Next();
             // The values are the steps used in InitExplosion's size formula: radius 40 becomes
             // 40, 60 or 80, whatever the match's own size setting.
             static const SectionWord kSizes[] = {{"SMALL", 0}, {"MEDIUM", 1}, {"LARGE", 2}};
             for (const SectionWord& w : kSizes)
                 if (r.TokenIs(w.word)) {
                     record.overrideConfigSize = true;
                     record.newConfigSize = w.value;
                     return;
                 }
             r.Fault("OVERRIDE_CONFIG_SIZE: \"%s\" is not one of its words; the value is kept", r.Token());
         }},
        flagKey("EASING_DO_NOT_TRACK:", &EXPLOSION_STRUCT::easingDoNotTrackFlag),
        {"EXPLOSION_SPEED:",
         [](SectionReader& r, EXPLOSION_STRUCT& record) {
             double speed = record.explosionSpeed;
             // Written as a negation so that a NaN is turned down along with 0 and negative
             // speeds.
             if (r.ReadReal("EXPLOSION_SPEED:", speed) && !(speed > 0))
                 r.Fault("EXPLOSION_SPEED: %g is not above 0; the value is kept", speed);
             else
                 record.explosionSpeed = speed;
         }},
        {"PALETTE_IMAGE:",
         [](SectionReader& r, EXPLOSION_STRUCT& record) {
             r.Next();
             record.paletteImage = loadWeaponImage(r.Token());
         }},
        {"PALETTE_MASK_IMAGE:",
         [](SectionReader& r, EXPLOSION_STRUCT& record) {
             r.Next();
             record.paletteMaskImage = loadWeaponImage(r.Token());
         }},
    };
    return explosionClass().ReadSection(text, name, keys, setDefaults);
}

void DoExplosions(double deltaTime)
{
    cp_assertGameThread("DoExplosions");
    explosionClass().Step(deltaTime, MoveExplosion, [](const Explosion& e) { return e.m_mode == 1; });
}

void ResetExplosions()
{
    cp_assertGameThread("ResetExplosions");
    // A blast cut short here never marks its dirt zone, since that happens only in its finishing
    // step.
    explosionClass().RemoveAll();
}

bool explosionsActive()
{
    // Outside the class step this also moves the list's current item, so code walking the list by
    // it would lose its place.
    return explosionClass().Active();
}

int totalExplosions()
{
    return explosionClass().Count();
}

Explosion* getExplosion(int n)
{
    // A negative or too large n gives the first explosion, so a loop must stop at totalExplosions
    // rather than wait for null.
    return explosionClass().Live().empty() ? nullptr : explosionClass().At(n);
}
