/*
 * Builds a body of dirt out from a point, writing it line by line into the terrain's mask and
 * colours. CreateDirtSlinger hands a launch to InitDirtSlinger, which settles the direction (away
 * from the surface or along the launch), the height and the colour ramp. DoDirtSlingers applies
 * moveDirtSlinger, which waits out the draw delay and then calls advance; each advance places one
 * cross line through layCrossLine. At full height the area is marked for dirt fall unless the
 * record forbids it, and m_mode 0 ends the slinger.
 */
#include "DirtSlinger.h"

#include "objects/WeaponObjectScripting.h"
#include "objects/objectTerrain.h"
#include "game/terrain/dirtFall.h"
#include "game/match/gameApi.h"

#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "game/match/gameRandom.h"
#include "platform/cp_log.h"
#include "weapons/WeaponTerrain.h"
#include "weapons/terrainSurface.h"
#include "weapons/triggers/triggers.h"

#include <algorithm>
#include <cmath>

namespace {

// One advance each time this much game time has gathered (strictly more).
constexpr double SLINGER_ADVANCE_TIME = 1.0 / 60;
// The most positions a cross line visits: a line longer than this cannot meet a terrain.
constexpr double MAX_CROSS_LINE = 4 * 4096;

// The one shared store for live slingers, their records and their hook calls; the functions below
// all work through it.
WeaponObjectClass<DirtSlinger, DIRTSLINGER_STRUCT> slingers("DIRTSLINGER", "DIRTSLINGER:", ACTION_DIRTSLINGER,
                                                            &DirtSlinger::m_dirtSlingerStruct);

// Finds the slope of the ground at a point by following the surface to both sides and measuring
// the line between the two ends reached. Level ground gives 0 + 1 = 1 degree; a slope of -90 gives
// -89, returned as 271. Without a mask both ends stay on the point itself.
double surfaceAngle(double x, double y)
{
    int lx = int(x), ly = int(y);
    int rx = lx, ry = ly;
    if (const Image* mask = weaponTerrain().mask; mask && weaponTerrain().Width() > 0) {
        int left = airDirectionLeft(*mask, x, y);
        int right = airDirectionRight(*mask, x, y);
        traceSurfaceLeft(*mask, lx, ly, left, 3);
        traceSurfaceRight(*mask, rx, ry, right, 3);
    }
    double a = exactAtan2(double(ry - ly), double(rx - lx)) * 180 / 3.1415927 + 1;
    if (a < 0)
        a += 360;
    if (a > 360)
        a = std::fmod(a, 360);
    return a;
}

// Lays the cross line from m_leftPt towards m_rightPt, a pixel apart, each position a 2 x 2
// block; m_rightPt ends on the last position reached.
void layCrossLine(DirtSlinger& s)
{
    const DIRTSLINGER_STRUCT& record = s.m_dirtSlingerStruct;
    const double dx = s.m_rightPt.x - s.m_leftPt.x, dy = s.m_rightPt.y - s.m_leftPt.y;
    // The cap bounds the loop below, which takes one turn for each pixel of length.
    double d = std::min(std::sqrt(dx * dx + dy * dy), MAX_CROSS_LINE);
    const double phi = exactAtan2(dy, dx);
    const double cx = exactCos(phi), cy = exactSin(phi);
    double px = s.m_leftPt.x, py = s.m_leftPt.y;
    // Only the low 8 bits of the index reach the mask, so 257 is stored as 1.
    const uint8_t dirt = uint8_t(record.dirtIndex);
    const uint8_t r = uint8_t(int(s.m_r)), g = uint8_t(int(s.m_g)), b = uint8_t(int(s.m_b));
    // A length of 2.5 gives three positions, at 2.5, 1.5 and 0.5 remaining. If both ends fall on
    // the same pixel, nothing is laid and m_rightPt stays as it was.
    while (d > 0) {
        const int x = int(px), y = int(py);
        // Neighbouring blocks overlap, which covers pixels that slanted lines cut to whole
        // coordinates would leave empty.
        for (const POINT cell : {POINT{x, y}, POINT{x + 1, y}, POINT{x, y + 1}, POINT{x + 1, y + 1}}) {
            // Without fillDirtFlag only air is filled, so existing ground keeps its index and
            // colour. Cells that an earlier line has turned to dirt keep that line's colour as
            // well; with the flag, the newer line paints over them.
            if (terrainMaskAt(cell.x, cell.y) != 0 && !record.fillDirtFlag)
                continue;
            putTerrainMask(cell.x, cell.y, dirt);
            putTerrainColor(cell.x, cell.y, r, g, b);
        }
        s.m_rightPt = POINT{x, y};
        px += cx;
        py += cy;
        d -= 1;
    }
}

// Adds one line to the body. The ends must be set before layCrossLine, which moves m_rightPt, and
// the redraw must follow it to use the final end. Unless it is a wall, the body widens from its
// base: with width 30 and a full height of 50, the line at height 25 is 15 wide.
void advance(DirtSlinger& s)
{
    const DIRTSLINGER_STRUCT& record = s.m_dirtSlingerStruct;
    s.m_stepAccumulator -= SLINGER_ADVANCE_TIME;
    s.m_height += 1;
    // A body of no height has no share of its width to grow by: its one line is whole.
    s.m_width = record.wallFlag || s.m_maxHeight <= 0 ? record.width : s.m_height / s.m_maxHeight * record.width;
    // The angle is not brought back below 360: a surface angle of 200 gives 470 before jitter, and
    // the tables are asked for that directly.
    const int a = int(s.m_angle);
    s.m_topPt = POINT{int(s.m_x + s.m_height * cosTable(a)), int(s.m_y + s.m_height * sinTable(a))};
    s.m_leftPt = POINT{int(s.m_width * cosTable(a - 90) * 0.5 + s.m_topPt.x),
                       int(s.m_width * sinTable(a - 90) * 0.5 + s.m_topPt.y)};
    s.m_rightPt = POINT{int(s.m_width * cosTable(a + 90) * 0.5 + s.m_topPt.x),
                        int(s.m_width * sinTable(a + 90) * 0.5 + s.m_topPt.y)};
    layCrossLine(s);
    const POINT l = s.m_leftPt, r = s.m_rightPt;
    // The margin of 2 also takes in the extra pixel that each 2 x 2 block adds to the right and
    // below.
    updateTerrainBackground(std::min(l.x, r.x) - 2, std::min(l.y, r.y) - 2, std::abs(r.x - l.x) + 4,
                            std::abs(r.y - l.y) + 4);
    // Stepped after the line is laid, so the first line has exactly lowColor. From red 100 to 200
    // over 50 lines the step is 2, and the last line gets 100 + 49 * 2 = 198.
    s.m_r += s.m_rStep;
    s.m_g += s.m_gStep;
    s.m_b += s.m_bStep;
    // A full height of 1 or less ends after a single line. The dirt zone is marked only now, when
    // the body is complete, and spans the base point and the ends of the last line.
    if (s.m_height >= s.m_maxHeight) {
        if (!record.dirtNoGravityFlag) {
            const POINT p = s.m_basePt;
            markDirtZone(std::min({p.x, l.x, r.x}) - DIRT_ZONE_MARGIN, std::min({p.y, l.y, r.y}) - DIRT_ZONE_MARGIN,
                         std::max({p.x, l.x, r.x}) + DIRT_ZONE_MARGIN, std::max({p.y, l.y, r.y}) + DIRT_ZONE_MARGIN, false);
        }
        s.m_mode = 0;
    }
}

// Both hooks run on each step in mode 1, even while the delay is still running. The mode is
// checked again at the end, so a slinger that finishes here, or is stopped by a script, is wound
// up in the same call.
void moveDirtSlinger(DirtSlinger& s, double deltaTime)
{
    if (s.m_mode == 1) {
        const DIRTSLINGER_STRUCT& record = s.m_dirtSlingerStruct;
        slingers.CallHook(s, WEAPON_HOOK_DO, deltaTime);
        if (!s.m_drawDelayOverFlag) {
            s.m_drawDelayAccumulator += deltaTime;
            // Reaching the delay exactly is enough, so a delay of 0 ends on the first step. The
            // launch sound waits for this moment and comes from the slinger's own record, which
            // hooks may have changed.
            if (s.m_drawDelayAccumulator >= record.drawDelayTime) {
                s.m_drawDelayOverFlag = true;
                playLaunchSound(record.soundEffectFlag, record.soundEffectHandle);
            }
        }
        if (s.m_drawDelayOverFlag) {
            // The step that ends the delay counts in full towards the first line. At most one line
            // is laid in a call; spare time stays in the accumulator.
            s.m_stepAccumulator += deltaTime;
            if (s.m_stepAccumulator > SLINGER_ADVANCE_TIME)
                advance(s);
        }
        slingers.CallHook(s, WEAPON_HOOK_LATEDO, deltaTime);
    }
    if (s.m_mode == 0)
        slingers.WindUp(s);
}

void InitDirtSlinger(DirtSlinger& s, int tank, const DIRTSLINGER_STRUCT& record, double x, double y, double x2,
                     double y2, double vx, double vy, REGISTERS registers)
{
    s.m_mode = 1;
    s.m_x = x;
    s.m_y = y;
    s.m_x2 = x2;
    s.m_y2 = y2;
    s.m_vx = vx;
    s.m_vy = vy;
    s.m_tank = tank;
    s.m_ax = registers.ax;
    s.m_bx = registers.bx;
    s.m_cx = registers.cx;
    s.m_dx = registers.dx;
    // The record is copied before the init hook, and the values below are worked out after it, so
    // the hook can still change the position, the record and m_ax.
    slingers.Adopt(s, record);
    slingers.CallHook(s, WEAPON_HOOK_INIT);

    const DIRTSLINGER_STRUCT& copy = s.m_dirtSlingerStruct;
    s.m_width = s.m_height = s.m_stepAccumulator = 0;
    const POINT p{int(s.m_x), int(s.m_y)};
    s.m_basePt = s.m_leftPt = s.m_rightPt = p;
    s.m_topPt = POINT{};
    // With forceAngleFlag the body follows the launch direction. Otherwise it stands off the
    // ground: level ground gives 1 + 270 = 271 degrees, which points towards smaller y.
    const double g =
        copy.forceAngleFlag ? exactAtan2(vy, vx) * 180 / 3.141592653589793 : s.GetAngle() + 270;
    // A negative range spreads nothing.
    const int jitter = std::max(0, int(copy.angleJitterRange));
    // Half the range is taken off first so that the spread lies around g: a range of 20 starts
    // from g - 10. The draw is made for each slinger, even with a range of 0.
    s.m_angle = g - copy.angleJitterRange * 0.5 + commonNetRndAt(jitter, __FILE__, __LINE__);
    s.m_maxHeight = copy.setHeightAXFlag ? s.m_ax : copy.height;
    // Written as a negated comparison so that a height that is not a number, which register ax
    // could bring in, is cut to the limit too. Heights of 0 or less pass and give one line.
    if (!(s.m_maxHeight <= MAX_DIRTSLINGER_HEIGHT)) {
        cp_log("DIRTSLINGER \"%s\": a height of %g is more than %g; it is cut to that\n", copy.name, s.m_maxHeight,
               MAX_DIRTSLINGER_HEIGHT);
        s.m_maxHeight = MAX_DIRTSLINGER_HEIGHT;
    }
    s.m_r = copy.lowColor.peRed;
    s.m_g = copy.lowColor.peGreen;
    s.m_b = copy.lowColor.peBlue;
    s.m_rStep = s.m_gStep = s.m_bStep = 0;
    // The full height is a double, so the steps keep their fractions. At 0 or below they stay 0,
    // which avoids a division by zero and leaves the single line in lowColor.
    if (s.m_maxHeight > 0) {
        s.m_rStep = (copy.highColor.peRed - copy.lowColor.peRed) / s.m_maxHeight;
        s.m_gStep = (copy.highColor.peGreen - copy.lowColor.peGreen) / s.m_maxHeight;
        s.m_bStep = (copy.highColor.peBlue - copy.lowColor.peBlue) / s.m_maxHeight;
    }
    s.m_drawDelayAccumulator = 0;
    s.m_drawDelayOverFlag = false;
    slingers.CallHook(s, WEAPON_HOOK_BEGIN);
}

void cacheDirtSlingerSounds(void* record, int)
{
    const auto* slinger = static_cast<const DIRTSLINGER_STRUCT*>(record);
    cacheLaunchSound(slinger->soundEffectFlag, slinger->soundEffectHandle);
}

void exportDirtSlingers(lua_State* L)
{
    using R = DIRTSLINGER_STRUCT;
    bindObjectRecord<R>(L, "DIRTSLINGER_STRUCT")
        .property("width", &R::width)
        .property("height", &R::height)
        .property("lowColor", &R::lowColor)
        .property("highColor", &R::highColor)
        .property("dirtIndex", &R::dirtIndex)
        .property("fillDirtFlag", &R::fillDirtFlag)
        .property("forceAngleFlag", &R::forceAngleFlag)
        .property("dirtNoGravityFlag", &R::dirtNoGravityFlag)
        .property("wallFlag", &R::wallFlag)
        .property("setHeightAXFlag", &R::setHeightAXFlag)
        .property("angleJitterRange", &R::angleJitterRange)
        .property("drawDelayTime", &R::drawDelayTime);
    using S = DirtSlinger;
    bindLiveObject(L, "DirtSlinger", slingers, "m_dirtSlingerStruct", &S::m_dirtSlingerStruct)
        .method("GetAngle", &S::GetAngle)
        .property("m_mode", &S::m_mode)
        .property("m_x", &S::m_x)
        .property("m_y", &S::m_y)
        .property("m_x2", &S::m_x2)
        .property("m_y2", &S::m_y2)
        .property("m_vx", &S::m_vx)
        .property("m_vy", &S::m_vy)
        .property("m_tank", &S::m_tank)
        .property("m_ax", &S::m_ax)
        .property("m_bx", &S::m_bx)
        .property("m_cx", &S::m_cx)
        .property("m_dx", &S::m_dx)
        .property("m_angle", &S::m_angle)
        .property("m_width", &S::m_width)
        .property("m_maxHeight", &S::m_maxHeight)
        .property("m_height", &S::m_height)
        .property("m_stepAccumulator", &S::m_stepAccumulator)
        .property("m_basePt", &S::m_basePt)
        .property("m_leftPt", &S::m_leftPt)
        .property("m_rightPt", &S::m_rightPt)
        .property("m_topPt", &S::m_topPt)
        .property("m_r", &S::m_r)
        .property("m_rStep", &S::m_rStep)
        .property("m_g", &S::m_g)
        .property("m_gStep", &S::m_gStep)
        .property("m_b", &S::m_b)
        .property("m_bStep", &S::m_bStep)
        .property("m_drawDelayAccumulator", &S::m_drawDelayAccumulator)
        .property("m_drawDelayOverFlag", &S::m_drawDelayOverFlag);
}

void registerDirtSlingerGlobals(lua_State* L)
{
    registerObjectListGlobals(L, slingers, ObjectListNames{"DirtSlinger", "DirtSlingers"}, CreateDirtSlinger);
}

// The current colour is included because it is written into the terrain, and the delay values
// because they decide when the first line appears.
void hashDirtSlingers(StateHash& hash)
{
    slingers.HashObjects(hash, [](StateHash& h, const DirtSlinger& s) {
        h.AddI32(s.m_mode);
        h.AddBool(s.m_drawDelayOverFlag);
        for (double v : {s.m_x, s.m_y, s.m_angle, s.m_width, s.m_maxHeight, s.m_height, s.m_stepAccumulator, s.m_r,
                         s.m_g, s.m_b, s.m_drawDelayAccumulator})
            h.AddDouble(v);
    });
}

} // namespace

// Reads the terrain as it is at the moment of the call. InitDirtSlinger asks before any of its own
// dirt is laid; a script asking later may get a different slope.
double DirtSlinger::GetAngle() const
{
    return surfaceAngle(m_x, m_y);
}

// The text says whether dirt falls while the record stores the opposite, so DIRTFALL_FLAG: is
// inverted on reading. No defaults function is passed.
const char* loadDirtSlingerConfig(const char* text, const char* name)
{
    using R = DIRTSLINGER_STRUCT;
    static const std::vector<SectionKey<R>> keys = {
        integerKey("WIDTH:", &R::width),
        integerKey("HEIGHT:", &R::height),
        paletteKey("LOW_COLOR:", &R::lowColor),
        paletteKey("HIGH_COLOR:", &R::highColor),
        integerKey("DIRT_INDEX:", &R::dirtIndex),
        setOnlyFlagKey("FILL_DIRT_FLAG:", &R::fillDirtFlag),
        setOnlyFlagKey("FORCE_ANGLE_FLAG:", &R::forceAngleFlag),
        invertedFlagKey("DIRTFALL_FLAG:", &R::dirtNoGravityFlag),
        flagKey("WALL_FLAG:", &R::wallFlag),
        flagKey("SET_HEIGHT_AX_FLAG:", &R::setHeightAXFlag),
        integerKey("ANGLE_JITTER_RANGE:", &R::angleJitterRange),
        realKey("DRAW_DELAY_TIME:", &R::drawDelayTime),
    };
    return slingers.ReadSection(text, name, keys, nullptr);
}

// The velocity's direction matters only with forceAngleFlag, and the 1.1 keeps it from vanishing
// at power 0. No sound is played here; moveDirtSlinger plays it once the delay is over.
void CreateDirtSlinger(int tank, DIRTSLINGER_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                       double y2, double angle, double power, REGISTERS registers)
{
    const double speed = power * 0.11 + 1.1;
    const double radians = angle / 180 * 3.1415927;
    DirtSlinger* s = slingers.Create(parentSerial);
    InitDirtSlinger(*s, tank, *record, x, y, x2, y2, exactCos(radians) * speed, exactSin(radians) * speed,
                    registers);
}

void DoDirtSlingers(double deltaTime)
{
    slingers.Step(deltaTime, moveDirtSlinger, [](const DirtSlinger& s) { return s.m_mode == 0; });
}

void ResetDirtSlingers()
{
    slingers.RemoveAll();
}

int totalDirtSlingers()
{
    return slingers.Count();
}

// An empty list is answered with null before At is asked.
DirtSlinger* getDirtSlinger(int n)
{
    return slingers.Live().empty() ? nullptr : slingers.At(n);
}

// No draw function is set, because the body becomes part of the terrain images. Reset and clear
// both remove the live slingers and keep the records for later launches.
void installDirtSlingers()
{
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateDirtSlinger(tank, static_cast<DIRTSLINGER_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                          REGISTERS{ax, bx, cx, dx});
    };
    cls.cacheSounds = cacheDirtSlingerSounds;
    cls.loadConfig = loadDirtSlingerConfig;
    cls.freeConfigs = [] { slingers.FreeRecords(); };
    cls.active = [] { return slingers.Active(); };
    cls.step = DoDirtSlingers;
    cls.reset = ResetDirtSlingers;
    cls.clear = ResetDirtSlingers;
    cls.exportScripting = exportDirtSlingers;
    cls.registerGlobals = registerDirtSlingerGlobals;
    cls.hashState = hashDirtSlingers;
    setActionClass(ACTION_DIRTSLINGER, cls);
}
