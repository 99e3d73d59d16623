/*
 * Runs the lightning bolts from the pack's section to their last step. CreateLightning fixes the
 * two points, sizes the picture and draws the first path; DoLightnings then passes the bolts
 * through moveLightning, which counts four counters down to time the redraw, the clearing, the
 * flicker and the end. Damage is dealt with the first redraw in a step, not at creation. Records
 * and live bolts are both held by the one lightnings object, which installLightnings connects to
 * the action table.
 */
#include "KVLightning.h"
#include "objects/objectCameraPoints.h"

#include "core/StateHash.h"
#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "game/tanks/Tank.h"
#include "game/match/gameApi.h"
#include "platform/cp_app.h"
#include "weapons/triggers/triggers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

LightningClass lightnings("LIGHTNING", "LIGHTNING:", ACTION_LIGHTNING, &KVLightning::m_lightningStruct);

// Steps between two paths, between two clearings of the picture and between two flips of the
// flicker: each counter runs down from this value to -1.
constexpr double PATH_PERIOD = 10;
constexpr double CLEAR_PERIOD = 1000;
constexpr double FLICKER_PERIOD = 7;
constexpr int32_t LEAST_HEIGHT = 30;
constexpr int32_t INITIAL_BLUR_PASSES = 3;

void setDefaults(LIGHTNING_STRUCT& r)
{
    r.colorStart = RGBA{200, 200, 255, 0};
    r.colorEnd = RGBA{0, 0, 255, 0};
    r.minRun = 1;
    r.maxRun = 3;
    r.minJump = 10;
    r.maxJump = 50;
    r.maxYDelta = 150;
    r.vPositionTop = -5;
    r.vPositionCenter = 0;
    r.vPositionBottom = 5;
    r.vPositionStart = 0;
    r.frameWidth = 30;
    r.liveTime = 150;
    r.lightningDamage = 50;
}

// A count that must be at least 1: a value below 2 stores 1.
SectionKey<LIGHTNING_STRUCT> atLeastOneKey(const char* key, int32_t LIGHTNING_STRUCT::*field)
{
    return {key, [key, field](SectionReader& r, LIGHTNING_STRUCT& record) {
                int32_t value = 0;
                if (r.ReadInteger(key, value))
                    record.*field = value < 2 ? 1 : value;
            }};
}

// One colour channel: the integer's low byte.
SectionKey<LIGHTNING_STRUCT> channelKey(const char* key, RGBA LIGHTNING_STRUCT::*colour, uint8_t RGBA::*channel)
{
    // Only the pointer to the key text is captured, so the text must outlive the table, as a
    // literal does. A value of 300 stores 44 and -1 stores 255.
    return {key, [key, colour, channel](SectionReader& r, LIGHTNING_STRUCT& record) {
                int32_t value = 0;
                if (r.ReadInteger(key, value))
                    (record.*colour).*channel = uint8_t(value);
            }};
}

// The path's ends in the picture, from the upper of the two points to the lower.
void generatePath(KVLightning& l)
{
    // The path is centred on the picture's middle column. With a width of 100 and a localizer of
    // (60, -40) the spawn point is the upper one, and the path runs from (80, 0) to (20, 40).
    const int32_t w = l.m_width;
    const int32_t lx = l.m_localizer.x, ly = l.m_localizer.y;
    if (ly >= 0)
        l.bolt.Generate(w / 2 - lx / 2, 0, w / 2 + lx / 2, ly);
    else
        l.bolt.Generate(w / 2 + lx / 2, 0, w / 2 - lx / 2, -ly);
}

void newPicture(KVLightning& l, int32_t width, int32_t height)
{
    static const PixelFormat eightBit = PixelFormat::Make(8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    l.image.Create(width, height, &eightBit);
    l.bolt.ApplyPalette(l.image);
}

// Every tank whose centre lies closer than LIGHTNING_REACH to the segment between the two
// points, the ends included: the damage depends on the points alone, not on the path drawn.
void damageTanksNearTheSegment(const KVLightning& l)
{
    const POINT s = l.m_spawnPoint, t = l.m_targetPoint;
    for (int32_t i = 0; i < totalTanks(); ++i) {
        const Tank* tank = getTank(i);
        // The comparison is strict, so a centre exactly 10 away is not hurt. The launcher's own
        // tank is not spared, and the damage does not fall off with distance.
        if (tank && distanceToSegment(s.x, s.y, t.x, t.y, int(tank->m_shieldX), int(tank->m_shieldY), true) <
                        LIGHTNING_REACH)
            tankDamage(i, l.m_lightningStruct.lightningDamage);
    }
}

// Counts a counter down by one, or, once it has run out, answers true and starts it again.
bool runOut(double& counter, double period)
{
    // Zero still counts as running, so a counter set to 10 uses up eleven steps and answers true
    // on the twelfth. A new bolt's counters start at 0 and first answer true on its second step.
    if (counter >= 0) {
        counter -= 1;
        return false;
    }
    counter = period;
    return true;
}

void moveLightning(KVLightning& l, double deltaTime)
{
    lightnings.CallHook(l, WEAPON_HOOK_DO, deltaTime);
    if (runOut(l.m_counter, PATH_PERIOD)) {
        generatePath(l);
        l.bolt.Render(l.image, 1, 255);
        LightningBolt::Blur(l.image, 1);
        l.bolt.ApplyPalette(l.image);
        // The flag limits the damage to one time per bolt. Unless a script changes the counters it
        // falls on the second step, which even a DURATION: of 1 reaches, as such a bolt dies on
        // the third.
        if (!l.m_damageCalced) {
            l.m_damageCalced = true;
            damageTanksNearTheSegment(l);
        }
    }
    if (runOut(l.m_clearCounter, CLEAR_PERIOD))
        newPicture(l, l.m_width, l.m_height);
    // m_display starts false, so the bolt shows from its second step, hides on the eleventh and
    // goes on flipping every nine steps.
    if (runOut(l.m_displayCounter, FLICKER_PERIOD))
        l.m_display = !l.m_display;
    // A life of 150 takes 151 steps to count down to -1, and the 152nd marks the bolt dead.
    if (l.m_boltLifeCounter >= 0)
        l.m_boltLifeCounter -= 1;
    else
        l.m_boltDead = true;
    lightnings.CallHook(l, WEAPON_HOOK_LATEDO, deltaTime);
    // Tested after the late hook, so a script that sets m_boltDead there ends the bolt in the same
    // step.
    if (l.m_boltDead)
        lightnings.WindUp(l);
}

void hashLightnings(StateHash& hash)
{
    // The picture and its path are only shown and differ between devices; the state is the
    // points, the counters and the flags.
    lightnings.HashObjects(hash, [](StateHash& h, const KVLightning& l) {
        for (int32_t v : {l.m_spawnPoint.x, l.m_spawnPoint.y, l.m_targetPoint.x, l.m_targetPoint.y, l.m_width,
                          l.m_height})
            h.AddI32(v);
        for (double v : {l.m_counter, l.m_clearCounter, l.m_displayCounter, l.m_boltLifeCounter})
            h.AddDouble(v);
        h.AddI32(l.m_display ? 1 : 0);
        h.AddI32(l.m_boltDead ? 1 : 0);
        h.AddI32(l.m_damageCalced ? 1 : 0);
    });
}

} // namespace

LightningClass& lightningClass()
{
    return lightnings;
}

const char* loadLightningConfig(const char* text, const char* name)
{
    using L = LIGHTNING_STRUCT;
    static const std::vector<SectionKey<L>> keys = {
        channelKey("COLOR_START_RED:", &L::colorStart, &RGBA::r),
        channelKey("COLOR_START_GREEN:", &L::colorStart, &RGBA::g),
        channelKey("COLOR_START_BLUE:", &L::colorStart, &RGBA::b),
        channelKey("COLOR_END_RED:", &L::colorEnd, &RGBA::r),
        channelKey("COLOR_END_GREEN:", &L::colorEnd, &RGBA::g),
        channelKey("COLOR_END_BLUE:", &L::colorEnd, &RGBA::b),
        atLeastOneKey("RUN_LENGTH_MIN:", &L::minRun),
        atLeastOneKey("RUN_LENGTH_MAX:", &L::maxRun),
        atLeastOneKey("JUMP_LENGTH_MIN:", &L::minJump),
        atLeastOneKey("JUMP_LENGTH_MAX:", &L::maxJump),
        atLeastOneKey("JUMP_MAX_Y_DELTA:", &L::maxYDelta),
        integerKey("V_POSITION_TOP:", &L::vPositionTop),
        integerKey("V_POSITION_CENTER:", &L::vPositionCenter),
        integerKey("V_POSITION_BOTTOM:", &L::vPositionBottom),
        integerKey("V_POSITION_START:", &L::vPositionStart),
        atLeastOneKey("RENDER_FRAME_WIDTH:", &L::frameWidth),
        atLeastOneKey("DURATION:", &L::liveTime),
        integerKey("DAMAGE:", &L::lightningDamage),
        realKey("EASING_WEIGHT:", &L::easingWeight),
    };
    return lightnings.ReadSection(text, name, keys, setDefaults);
}

void CreateLightning(int tank, LIGHTNING_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                     double y2, double angle, double power, REGISTERS)
{
    const double radians = angle * 3.1415927 / 180;
    KVLightning* l = lightnings.Create(parentSerial);
    // Two identical points are set one pixel apart, so the segment has a length and a direction:
    // an x2 of 500 becomes 501, and 798 becomes 797.
    if (x == x2 && y == y2)
        x2 = x2 < 798 ? x2 + 1 : x2 - 1;
    l->m_vx = exactCos(radians) * power;
    l->m_vy = exactSin(radians) * power;
    l->m_tank = tank;
    lightnings.Adopt(*l, *record);
    l->m_targetPoint = POINT{int32_t(x), int32_t(y)};
    l->m_spawnPoint = POINT{int32_t(x2), int32_t(y2)};
    // Taken from the coordinates before they are cut to whole numbers, so it can differ by one
    // from the stored points: 10.6 and 20.4 give 9, while the points hold 10 and 20.
    l->m_localizer = POINT{int32_t(x2 - x), int32_t(y2 - y)};
    // The points and the bolt's own record are read for the set-up only after this hook, so what
    // it leaves in them decides the size, life and colours.
    lightnings.CallHook(*l, WEAPON_HOOK_INIT);

    const LIGHTNING_STRUCT& r = l->m_lightningStruct;
    const POINT s = l->m_spawnPoint, t = l->m_targetPoint;
    // The frame width gives a steep bolt room to the sides. Points (100, 50) and (110, 62) with
    // the default frame width of 30 make a picture size of 30 by 30 instead of 10 by 12.
    l->m_width = std::max(std::abs(t.x - s.x), r.frameWidth);
    l->m_boltLifeCounter = r.liveTime;
    l->m_height = std::abs(t.y - s.y);
    if (l->m_height < LEAST_HEIGHT + 1)
        l->m_height = LEAST_HEIGHT;

    static const PixelFormat eightBit = PixelFormat::Make(8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    l->bolt.Reset();
    l->bolt.SetRunLength(r.minRun, r.maxRun);
    l->bolt.SetJumpLength(r.minJump, r.maxJump, r.maxYDelta);
    l->bolt.SetColors(r.colorStart.r, r.colorStart.g, r.colorStart.b, r.colorEnd.r, r.colorEnd.g, r.colorEnd.b,
                      eightBit);
    l->bolt.SetVerticalPositions(r.vPositionStart, r.vPositionTop, r.vPositionCenter, r.vPositionBottom);
    generatePath(*l);
    // One more each way, because the path's ends are pixel positions: a width of 100 can use
    // columns 0 to 100.
    newPicture(*l, l->m_width + 1, l->m_height + 1);
    l->bolt.Render(l->image, 1, 255);
    LightningBolt::Blur(l->image, INITIAL_BLUR_PASSES);
    l->bolt.ApplyPalette(l->image);
    lightnings.CallHook(*l, WEAPON_HOOK_BEGIN);
}

void DoLightnings(double deltaTime)
{
    cp_assertGameThread("DoLightnings");
    lightnings.Step(deltaTime, moveLightning, [](const KVLightning& l) { return l.m_boltDead; });
}

void ResetLightnings()
{
    cp_assertGameThread("ResetLightnings");
    lightnings.RemoveAll();
}

POINT lightningImageCorner(const KVLightning& l)
{
    // The spawn point sits at column width / 2 + localizer.x / 2 whichever end is the upper one,
    // so taking that off its x gives the left edge: 300 with a width of 100 and a localizer x of
    // 60 gives 220.
    return POINT{l.m_spawnPoint.x - l.m_width / 2 - l.m_localizer.x / 2,
                 std::min(l.m_spawnPoint.y, l.m_targetPoint.y)};
}

void installLightnings()
{
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateLightning(tank, static_cast<LIGHTNING_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                        REGISTERS{ax, bx, cx, dx});
    };
    cls.cacheSounds = [](void* record, int) {
        auto* r = static_cast<LIGHTNING_STRUCT*>(record);
        cacheLaunchSound(r->soundEffectFlag, r->soundEffectHandle);
    };
    cls.loadConfig = loadLightningConfig;
    cls.freeConfigs = [] { lightnings.FreeRecords(); };
    cls.active = [] { return lightnings.Active(); };
    cls.step = DoLightnings;
    cls.reset = ResetLightnings;
    // The bolts are drawn in pass 0 only, so further passes do not draw them again.
    cls.draw = [](int pass) {
        if (pass == 0)
            DrawLightnings();
    };
    cls.clear = ResetLightnings;
    cls.exportScripting = exportLightningScripting;
    cls.registerGlobals = registerLightningGlobals;
    cls.hashState = hashLightnings;
    cls.cameraPoints = lightningCameraPoints;
    setActionClass(ACTION_LIGHTNING, cls);
}
