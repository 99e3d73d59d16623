/*
 * Digs a tunnel into the terrain images one cross line at a time and draws its glowing head.
 * CreateDirtMover passes a launch to InitDirtMover, which copies the record, lets the init hook
 * change the object and then fixes its direction, start and colours. DoDirtMovers applies
 * moveDirtMover, which gathers time and calls advance; that digs a line, stores it for
 * drawDirtMover and at full height sets m_mode to 0. The mode ties these together: 1 digs and is
 * drawn, 0 is wound up. Scripts can write the same fields, so a hook can alter a tunnel in
 * progress.
 */
#include "DirtMover.h"
#include "objects/objectCameraPoints.h"
#include "objects/objectTerrain.h"

#include "objects/WeaponObjectScripting.h"
#include "game/terrain/dirtFall.h"
#include "game/match/gameApi.h"

#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "graphics/images/Image.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/raster/drawingSurface.h"
#include "graphics/raster/primitives8.h"
#include "lua/LuaRef.h"
#include "platform/cp_log.h"
#include "weapons/WeaponTerrain.h"
#include "weapons/CameraInterest.h"
#include "weapons/triggers/triggers.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

namespace {

// One advance each time this much game time has gathered (strictly more).
constexpr double MOVER_ADVANCE_TIME = 1.0 / 120;

// Shared by all the functions below: live movers, records read from weapon text and hook calls go
// through this one object. The member pointer tells it where a mover keeps its own record copy.
WeaponObjectClass<DirtMover, DIRTMOVER_STRUCT> movers("DIRTMOVER", "DIRTMOVER:", ACTION_DIRTMOVER,
                                                      &DirtMover::m_dirtMoverStruct);

// Camera tracking starts switched off: dirtMoverCameraPoints passes a mover over unless its
// section or a script clears this flag.
void setDefaults(DIRTMOVER_STRUCT& record)
{
    record.easingDoNotTrackFlag = true;
}

// Only ever stretches the rectangle, so it must start on a real point. InitDirtMover sets all four
// sides to the launch pixel; starting from zeros would pull in the terrain's corner.
void growRect(RECT& rect, POINT p)
{
    rect.left = std::min(rect.left, p.x);
    rect.top = std::min(rect.top, p.y);
    rect.right = std::max(rect.right, p.x);
    rect.bottom = std::max(rect.bottom, p.y);
}

// Clears the cross line from the dirt mask and paints it black into the colour image.
void digCrossLine(POINT l, POINT r)
{
    const WeaponTerrain& terrain = weaponTerrain();
    const int w = terrain.Width(), h = terrain.Height();
    if (w <= 0 || h <= 0)
        return;
    // The clip corners are inclusive, hence the minus 1: a terrain 800 wide takes x from 0 to 799.
    // The final 0 is the mask value written, which means air.
    drawThickLine8(terrain.mask->pixels, terrain.mask->pitch, ClipRect{0, 0, w - 1, h - 1}, l.x, l.y, r.x, r.y, 1, 0);
    // The colour image is optional here; the mask is dug with or without it.
    if (terrain.image && terrain.image->pixels) {
        setDrawingSurface(*terrain.image);
        drawThickLineOnSurface(l.x, l.y, r.x, r.y, 1, 0, 0, 0);
    }
}

// Digs one pixel further. The width follows from the new height, the ends from the width, and the
// dig, the redraw and the rectangle from the ends, so the order matters. With minWidth 10,
// maxWidth 30 and height 100, the line at height 50 is 50 * 0.2 + 10 = 20 wide.
void advance(DirtMover& m)
{
    const DIRTMOVER_STRUCT& record = m.m_dirtMoverStruct;
    m.m_stepAccumulator -= MOVER_ADVANCE_TIME;
    m.m_height += 1;
    // A tunnel of no length has no share to widen by: its one line has the final width.
    m.m_width = record.height > 0
                    ? m.m_height * (double(record.maxWidth - record.minWidth) / record.height) + record.minWidth
                    : record.maxWidth;
    // The tables are read in whole degrees, so the fraction is dropped. Launch angles run from
    // -180 to 180, which means the lookups below also use negative angles, down to -270.
    const int a = int(m.m_angle);
    const double hx = m.m_x + m.m_height * cosTable(a), hy = m.m_y + m.m_height * sinTable(a);
    // The ends lie half a width to each side, square to the direction. For a = 0 and a width of 20
    // they are (hx, hy - 10) and (hx, hy + 10), cut to whole pixels.
    m.m_leftPt = POINT{int(hx + m.m_width * cosTable(a - 90) * 0.5), int(hy + m.m_width * sinTable(a - 90) * 0.5)};
    m.m_rightPt = POINT{int(hx + m.m_width * cosTable(a + 90) * 0.5), int(hy + m.m_width * sinTable(a + 90) * 0.5)};
    if (!m.lines.empty()) {
        std::move_backward(m.lines.begin(), m.lines.end() - 1, m.lines.end());
        m.lines[0] = DM_LINE{true, m.m_leftPt, m.m_rightPt};
    }
    const POINT l = m.m_leftPt, r = m.m_rightPt;
    digCrossLine(l, r);
    updateTerrainBackground(std::min(l.x, r.x) - 2, std::min(l.y, r.y) - 2, std::abs(r.x - l.x) + 4,
                            std::abs(r.y - l.y) + 4);
    growRect(m.m_dRect, l);
    growRect(m.m_dRect, r);
    // The first advance already brings the height to 1, so a record height of 1 or less digs a
    // single line and ends.
    if (m.m_height >= record.height) {
        m.m_dRect.left -= DIRT_ZONE_MARGIN;
        m.m_dRect.top -= DIRT_ZONE_MARGIN;
        m.m_dRect.right += DIRT_ZONE_MARGIN;
        m.m_dRect.bottom += DIRT_ZONE_MARGIN;
        if (record.dirtFallFlag)
            markDirtZone(m.m_dRect.left, m.m_dRect.top, m.m_dRect.right, m.m_dRect.bottom, true);
        m.m_mode = 0;
    }
}

// The DO hook runs on each step while digging, LATEDO only on a step that advanced. The mode is
// tested again at the end, so a mover finished by advance, or by a script setting m_mode to 0, is
// wound up in the same call.
void moveDirtMover(DirtMover& m, double deltaTime)
{
    if (m.m_mode == 1) {
        movers.CallHook(m, WEAPON_HOOK_DO, deltaTime);
        m.m_stepAccumulator += deltaTime;
        // An if, not a loop: one call digs at most one line. A step longer than the advance time
        // leaves its surplus in the accumulator for later calls.
        if (m.m_stepAccumulator > MOVER_ADVANCE_TIME) {
            advance(m);
            movers.CallHook(m, WEAPON_HOOK_LATEDO, deltaTime);
        }
    }
    if (m.m_mode == 0)
        movers.WindUp(m);
}

void InitDirtMover(DirtMover& m, int tank, const DIRTMOVER_STRUCT& record, double x, double y, double x2, double y2,
                   double vx, double vy, REGISTERS registers)
{
    m.m_mode = 1;
    m.m_x = x;
    m.m_y = y;
    m.m_x2 = x2;
    m.m_y2 = y2;
    m.m_vx = vx;
    m.m_vy = vy;
    m.m_tank = tank;
    m.m_ax = registers.ax;
    m.m_bx = registers.bx;
    m.m_cx = registers.cx;
    m.m_dx = registers.dx;
    // The copy is made before the init hook runs, and the code below reads the copy and m_x, m_y
    // rather than the arguments. That is how the hook's changes to the record or the position take
    // effect for this mover.
    movers.Adopt(m, record);
    movers.CallHook(m, WEAPON_HOOK_INIT);

    const DIRTMOVER_STRUCT& copy = m.m_dirtMoverStruct;
    m.m_width = m.m_height = m.m_stepAccumulator = 0;
    // Taken before the backup below, so m_basePt and the starting rectangle stay on the launch
    // pixel although digging begins behind it.
    const POINT p{int(m.m_x), int(m.m_y)};
    m.m_basePt = m.m_leftPt = m.m_rightPt = p;
    m.m_dRect = RECT{p.x, p.y, p.x, p.y};
    // The direction comes from the launch, not from what the init hook made of m_vx and m_vy.
    m.m_angle = exactAtan2(vy, vx) * 180 / 3.1415927;
    const int a = int(m.m_angle);
    // Launched along +x from x = 100 with a backupDistance of 10, the mover starts at 90 and its
    // tenth line is back at 100.
    m.m_x -= cosTable(a) * copy.backupDistance;
    m.m_y -= sinTable(a) * copy.backupDistance;
    m.m_rStep = m.m_gStep = m.m_bStep = 0;
    // These are whole-number divisions: a red span of 100 over a thickness of 30 gives 3 a line,
    // not 3.33. The test keeps a thickness of 0 from dividing by zero.
    if (copy.thickness != 0) {
        m.m_rStep = (copy.highColor.peRed - copy.lowColor.peRed) / copy.thickness;
        m.m_gStep = (copy.highColor.peGreen - copy.lowColor.peGreen) / copy.thickness;
        m.m_bStep = (copy.highColor.peBlue - copy.lowColor.peBlue) / copy.thickness;
    }
    // A thickness below 1 keeps no line; one above the limit keeps only the newest ones.
    int32_t lines = std::max(copy.thickness, 0);
    if (lines > MAX_DIRTMOVER_LINES) {
        cp_log("DIRTMOVER \"%s\": a thickness of %d is more than %d; the head keeps %d lines\n", copy.name,
               int(lines), int(MAX_DIRTMOVER_LINES), int(MAX_DIRTMOVER_LINES));
        lines = MAX_DIRTMOVER_LINES;
    }
    m.lines.assign(size_t(lines), DM_LINE{});
    // Runs last, so the begin hook finds the angle, start, colour steps and line list ready.
    movers.CallHook(m, WEAPON_HOOK_BEGIN);
}

// Squares of side size along the line, one per step of its longer axis.
void drawRectLine(int x1, int y1, int x2, int y2, int size, double r, double g, double b)
{
    if (size < 1)
        return;
    const int dx = x2 - x1, dy = y2 - y1;
    const int ax = std::abs(dx), ay = std::abs(dy);
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    int x = x1 - int(unsigned(size) / 2), y = y1 - int(unsigned(size) / 2);
    // e gathers the shorter axis's share and pays for a sideways step. From (0,0) to (2,4), e goes
    // 2 and back to -2, then 0, then 2 again, giving squares at (0,0), (1,1), (1,2), (2,3) and
    // (2,4). A line of no length still gets one square, because the loop includes its upper bound.
    int e = 0;
    for (int i = 0; i <= std::max(ax, ay); ++i) {
        cp_3d_batchRect(x, y, x + size, y + size, r, g, b, 1);
        if (ax > ay) {
            x += sx;
            e += ay;
            if (e > ax) {
                y += sy;
                e -= ax;
            }
        } else {
            y += sy;
            e += ax;
            if (e > 0) {
                x += sx;
                e -= ay;
            }
        }
    }
}

// The glowing head: the newest lines, from highColor down by a step a line.
void drawDirtMover(const DirtMover& m)
{
    if (m.m_mode != 1)
        return;
    const DIRTMOVER_STRUCT& record = m.m_dirtMoverStruct;
    cp_3d_setBlendMode(1);
    // The head shrinks as the tunnel nears its end. With thickness 20, height 100 and 90 dug, n is
    // 10.
    const int n = std::min(record.thickness, record.height - int(m.m_height));
    double r = record.highColor.peRed, g = record.highColor.peGreen, b = record.highColor.peBlue;
    // The head also dims as it shrinks: in that example the newest line starts 10 colour steps
    // below highColor instead of at it.
    if (record.thickness > n) {
        r -= (record.thickness - n) * m.m_rStep;
        g -= (record.thickness - n) * m.m_gStep;
        b -= (record.thickness - n) * m.m_bStep;
    }
    if (n < 2)
        return;
    // Draws n - 1 lines at most, so a thickness of 1 shows no head. The second test is needed
    // because the list may be shorter than the thickness, which has a limit in InitDirtMover.
    for (int k = 0; k <= n - 2 && k < int(m.lines.size()); ++k) {
        const DM_LINE& line = m.lines[size_t(k)];
        // Places not filled since the launch are passed over without using up a colour step.
        if (!line.activeFlag)
            continue;
        cp_3d_beginRectBatch();
        drawRectLine(int(terrainToScreenX(line.leftPt.x)), int(terrainToScreenY(line.leftPt.y)),
                     int(terrainToScreenX(line.rightPt.x)), int(terrainToScreenY(line.rightPt.y)), 1, r / 255, g / 255,
                     b / 255);
        cp_3d_endRectBatch();
        r -= m.m_rStep;
        g -= m.m_gStep;
        b -= m.m_bStep;
    }
}

void cacheDirtMoverSounds(void* record, int)
{
    const auto* mover = static_cast<const DIRTMOVER_STRUCT*>(record);
    cacheLaunchSound(mover->soundEffectFlag, mover->soundEffectHandle);
}

// The head as scripts see it: a new table of copies keyed 0 .. thickness - 1.
kvlua::LuaRef lineTable(DirtMover& m)
{
    lua_State* L = getWeapLuaState();
    // Room is asked for in the hash part, since the keys start at 0 and Lua's array part starts at
    // 1.
    lua_createtable(L, 0, int(m.lines.size()));
    for (size_t k = 0; k < m.lines.size(); ++k) {
        kvlua::Stack<DM_LINE>::Push(L, m.lines[k]);
        lua_rawseti(L, -2, lua_Integer(k));
    }
    // The reference keeps the table alive after the pop, which leaves the Lua stack as it was
    // found.
    kvlua::LuaRef table(L, -1);
    lua_pop(L, 1);
    return table;
}

// Copies back the entries of a table keyed by a line's number whose value is a DM_LINE; the
// others are passed over.
void setLineTable(DirtMover& m, const kvlua::LuaRef& table)
{
    lua_State* L = getWeapLuaState();
    table.Push(L);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            // The key must be a true integer; a string key such as "1" is skipped. Checking the
            // key without converting it in place also keeps lua_next working.
            if (lua_isinteger(L, -2) && kvlua::Stack<DM_LINE>::Is(L, -1)) {
                const lua_Integer k = lua_tointeger(L, -2);
                // Numbers outside the list are ignored, so a script can change lines but not
                // lengthen the head.
                if (k >= 0 && k < lua_Integer(m.lines.size()))
                    m.lines[size_t(k)] = kvlua::Stack<DM_LINE>::Get(L, -1);
            }
            // Drops the value but leaves the key, which lua_next needs to find the following
            // entry.
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// m_lineList goes through two functions because scripts get copies: changing an entry has no
// effect on the mover until the table is assigned back.
void exportDirtMovers(lua_State* L)
{
    using R = DIRTMOVER_STRUCT;
    bindObjectRecord<R>(L, "DIRTMOVER_STRUCT")
        .property("minWidth", &R::minWidth)
        .property("maxWidth", &R::maxWidth)
        .property("height", &R::height)
        .property("thickness", &R::thickness)
        .property("backupDistance", &R::backupDistance)
        .property("dirtFallFlag", &R::dirtFallFlag)
        .property("highColor", &R::highColor)
        .property("lowColor", &R::lowColor)
        .property("easingDoNotTrackFlag", &R::easingDoNotTrackFlag);
    kvlua::Class<DM_LINE>(L, "DM_LINE").property("activeFlag", &DM_LINE::activeFlag);
    using M = DirtMover;
    bindLiveObject(L, "DirtMover", movers, "m_dirtMoverStruct", &M::m_dirtMoverStruct)
        .property("m_mode", &M::m_mode)
        .property("m_x", &M::m_x)
        .property("m_y", &M::m_y)
        .property("m_x2", &M::m_x2)
        .property("m_y2", &M::m_y2)
        .property("m_vx", &M::m_vx)
        .property("m_vy", &M::m_vy)
        .property("m_tank", &M::m_tank)
        .property("m_ax", &M::m_ax)
        .property("m_bx", &M::m_bx)
        .property("m_cx", &M::m_cx)
        .property("m_dx", &M::m_dx)
        .property("m_angle", &M::m_angle)
        .property("m_width", &M::m_width)
        .property("m_height", &M::m_height)
        .property("m_stepAccumulator", &M::m_stepAccumulator)
        .property("m_basePt", &M::m_basePt)
        .property("m_leftPt", &M::m_leftPt)
        .property("m_rightPt", &M::m_rightPt)
        .property("m_rStep", &M::m_rStep)
        .property("m_gStep", &M::m_gStep)
        .property("m_bStep", &M::m_bStep)
        .property("m_lineList", lineTable, setLineTable)
        .property("m_dRect", &M::m_dRect);
}

void registerDirtMoverGlobals(lua_State* L)
{
    registerObjectListGlobals(L, movers, ObjectListNames{"DirtMover", "DirtMovers"}, CreateDirtMover);
}

// Covers the values that steer the dig and its rectangle. The head's lines and colour steps stay
// out, as the digging does not read them.
void hashDirtMovers(StateHash& hash)
{
    movers.HashObjects(hash, [](StateHash& h, const DirtMover& m) {
        h.AddI32(m.m_mode);
        for (double v : {m.m_x, m.m_y, m.m_angle, m.m_width, m.m_height, m.m_stepAccumulator})
            h.AddDouble(v);
        for (int32_t v : {m.m_dRect.left, m.m_dRect.top, m.m_dRect.right, m.m_dRect.bottom})
            h.AddI32(v);
    });
}

} // namespace

const char* loadDirtMoverConfig(const char* text, const char* name)
{
    using R = DIRTMOVER_STRUCT;
    static const std::vector<SectionKey<R>> keys = {
        integerKey("MIN_WIDTH:", &R::minWidth),
        integerKey("MAX_WIDTH:", &R::maxWidth),
        integerKey("HEIGHT:", &R::height),
        integerKey("THICKNESS:", &R::thickness),
        integerKey("BACKUP_DISTANCE:", &R::backupDistance),
        flagKey("DIRTFALL_FLAG:", &R::dirtFallFlag),
        paletteKey("HIGH_COLOR:", &R::highColor),
        paletteKey("LOW_COLOR:", &R::lowColor),
        flagKey("EASING_DO_NOT_TRACK:", &R::easingDoNotTrackFlag),
    };
    return movers.ReadSection(text, name, keys, setDefaults);
}

// Only the direction of the velocity shapes the tunnel. The added 1.1 keeps the vector from being
// zero at power 0, where the angle could not be recovered from it; power 100 gives 12.1. The sound
// is taken from the record passed in, so an init hook's changes to the mover's copy do not affect
// it.
void CreateDirtMover(int tank, DIRTMOVER_STRUCT* record, uint32_t parentSerial, double x, double y, double x2,
                     double y2, double angle, double power, REGISTERS registers)
{
    const double speed = power * 0.11 + 1.1;
    const double radians = angle / 180 * 3.1415927;
    DirtMover* m = movers.Create(parentSerial);
    InitDirtMover(*m, tank, *record, x, y, x2, y2, exactCos(radians) * speed, exactSin(radians) * speed, registers);
    playLaunchSound(record->soundEffectFlag, record->soundEffectHandle);
}

void DoDirtMovers(double deltaTime)
{
    movers.Step(deltaTime, moveDirtMover, [](const DirtMover& m) { return m.m_mode == 0; });
}

// CI is the list's shared cursor. The loop leaves it null, so it is put back on the first mover
// afterwards.
void DrawDirtMovers()
{
    auto& live = movers.Live();
    for (live.CI = live.first; live.CI; live.CI = live.CI->next)
        drawDirtMover(*live.CI);
    live.CI = live.first;
}

void ResetDirtMovers()
{
    movers.RemoveAll();
}

int totalDirtMovers()
{
    return movers.Count();
}

DirtMover* getDirtMover(int n)
{
    return movers.Live().empty() ? nullptr : movers.At(n);
}

// The mover is watched at its blade's tip, measured in whole degrees.
void dirtMoverCameraPoints(CameraInterest& interest)
{
    // Uses the same truncated angle as advance, so the watched point is the middle of the newest
    // line. Before the first advance it is the backed-up start.
    movers.ForEachLive([&](const DirtMover& m) {
        if (m.m_dirtMoverStruct.easingDoNotTrackFlag)
            return;
        const int32_t degrees = int32_t(m.m_angle);
        interest.Add(m.m_x + m.m_height * cosTable(degrees), m.m_y + m.m_height * sinTable(degrees), 3, 30);
    });
}

// Reset and clear both remove the live movers and leave the records, which only freeConfigs
// releases. The heads are drawn in pass 0 alone.
void installDirtMovers()
{
    ActionClass cls;
    cls.create = [](int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                    double power, double ax, double bx, double cx, double dx) {
        CreateDirtMover(tank, static_cast<DIRTMOVER_STRUCT*>(record), parent, x, y, x2, y2, angle, power,
                        REGISTERS{ax, bx, cx, dx});
    };
    cls.cacheSounds = cacheDirtMoverSounds;
    cls.loadConfig = loadDirtMoverConfig;
    cls.freeConfigs = [] { movers.FreeRecords(); };
    cls.active = [] { return movers.Active(); };
    cls.step = DoDirtMovers;
    cls.reset = ResetDirtMovers;
    cls.clear = ResetDirtMovers;
    cls.exportScripting = exportDirtMovers;
    cls.registerGlobals = registerDirtMoverGlobals;
    cls.hashState = hashDirtMovers;
    cls.cameraPoints = dirtMoverCameraPoints;
    cls.draw = [](int pass) {
        if (pass == 0)
            DrawDirtMovers();
    };
    setActionClass(ACTION_DIRTMOVER, cls);
}
