/*
 * Moves the tanks over the terrain mask, tests hits on them and keeps their list. DoTanks calls
 * Update on each tank, which runs the step of its mode: 1 stands, slides or sinks, 2 flies, 3
 * drops at a fixed speed. Falls and throws switch to mode 2, and LandOrBounce brings a tank back
 * to mode 1 when it meets the ground. Drives set up by ShiftTime are spent pixel by pixel in the
 * same Update. Rows grow downward, and a tank's position is the point where it touches the ground.
 * The tanks and the current index live in the match, and hashTanks covers them, so a change in
 * arithmetic or order here changes the hash.
 */
#include "Tank.h"

#include "game/match/Match.h"

#include "game/terrain/Terrain.h"
#include "game/match/gameApi.h"
#include "game/match/matchPhysics.h"
#include "game/terrain/gameTerrain.h"
#include "game/settings/localSettings.h"
#include "game/settings/mainSettings.h"

#include "common/art/commonBanks.h"
#include "core/StateHash.h"
#include "core/containers/nlinked_list.h"
#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "graphics/banks/BankFile.h"
#include "graphics/raster/primitives8.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

// Frame indices in the common bank, shared by all tanks; -1 until loadTankImages has run.
int32_t bodyFirst = -1, overlayFirst = -1, turretFirst = -1;

nlinked_list<Tank>& tankList()
{
    return getMatch().tanks.tanks;
}

// Counts from 0 along the list; -1 after setCurrentTank on an empty list, for which getTank
// returns null.
int32_t& currentIndex()
{
    return getMatch().tanks.current;
}
// A dropped tank stands at least this far from the sides; a moving one at least SIDE_MARGIN.
constexpr int32_t DROP_MARGIN = 13;
constexpr int32_t SIDE_MARGIN = 15;
// The ground step runs at most this often, whatever the step rate.
constexpr double GROUND_PERIOD = 0.02;
// More rows of air than this under a tank and it falls.
constexpr int32_t FALL_DEPTH = 6;
// Steeper slopes than this make a tank slide, and cannot be climbed.
constexpr double STEEP_SLOPE = 60;
// A tank stays active this long after it came to rest.
constexpr double ACTIVE_AFTERGLOW = 0.1;
constexpr double DEFAULT_DAMAGE_PERIOD = 0.5;
// Pixels per second for a velocity of 1.
constexpr double FLIGHT_SPEED = 50;

const Terrain& terrain()
{
    return getTerrain();
}

bool solid(int32_t x, int32_t y)
{
    return terrain().MaskAt(x, y) != 0;
}

// The row of the surface in column x from row y: up through solid ground to its top, or
// down through air to the first solid row.
int32_t surfaceSearch(int32_t x, int32_t y)
{
    // With ground from row 100 down, a start at 120 climbs to 99 and steps back to 100, and a
    // start at 80 descends to 100. A start in a cave finds the cave's floor, not the hilltop
    // above. A column without ground gives the last row.
    const int32_t last = terrain().Height() - 1;
    while (solid(x, y) && y > 0)
        --y;
    while (!solid(x, y) && y < last)
        ++y;
    return y;
}

double normaliseAngle(double a)
{
    // Angles already in range pass untouched; others are cut to hundredths of a degree: -10.5
    // becomes 349.5. A tiny negative such as -0.001 is cut to 0 first and comes out as 360, so the
    // upper end is included.
    if (a >= 360)
        a = double(int64_t(a * 100) % 36000) / 100;
    if (a < 0)
        a = 360 - double(std::llabs(int64_t(a * 100)) % 36000) / 100;
    return a;
}

double wrapAngle(double a)
{
    // Keeps the full fraction, unlike normaliseAngle, and stays below 360: -90.5 gives 269.5.
    while (a < 0)
        a += 360;
    return std::fmod(a, 360);
}

double clampX(double x)
{
    return std::min(std::max(x, double(SIDE_MARGIN)), double(terrain().Width() - SIDE_MARGIN));
}

struct Corner {
    int32_t x, y;
};

// Whether p lies in the polygon (points on an edge are inside).
template <size_t N>
bool inside(const Corner (&c)[N], int32_t px, int32_t py)
{
    // A positive cross product puts the point outside that edge. This holds only for convex shapes
    // whose corners run clockwise on the screen, so keep that order in the corner tables. The
    // products are 64-bit so that they cannot overflow.
    for (size_t i = 0; i < N; ++i) {
        const Corner& a = c[i];
        const Corner& b = c[(i + 1) % N];
        if (int64_t(px - a.x) * (b.y - a.y) + int64_t(a.x - b.x) * (py - a.y) > 0)
            return false;
    }
    return true;
}

} // namespace

double Tank::TerrainSlope(int32_t x, int32_t y, int32_t h) const
{
    // The side columns are searched from the surface row of the middle one, so the slope follows
    // the ground the tank is on. Positive means the ground falls to the right: with h = 4, a right
    // row of 104 and a left row of 95 give 9 / 9 = 1, which is 45 degrees.
    const int32_t s = surfaceSearch(x, y);
    const int32_t r = surfaceSearch(x + h, s);
    const int32_t l = surfaceSearch(x - h, s);
    return double(r - l) / double(2 * h + 1);
}

namespace {

double slopeAngle(const Tank& tank, int32_t x, int32_t y, int32_t h)
{
    return exactAtan2(tank.TerrainSlope(x, y, h), 1.0) * 180 / PI;
}

} // namespace

bool Tank::PointUpIsSolid(double k) const
{
    // Measures along the tank's own up axis: at orientation 0 the point is k rows straight above
    // the ground point.
    const double a = (m_orientation - 90) * PI / 180;
    return solid(int32_t(m_x + exactCos(a) * k), int32_t(m_y + exactSin(a) * k));
}

// True when the ground point and the four pixels above it along the tank's axis are all solid.
// Such a tank is buried, and both GroundStep and Shift leave it where it is.
bool Tank::UndergroundCheck() const
{
    for (int k = 0; k <= 4; ++k)
        if (!PointUpIsSolid(k))
            return false;
    return true;
}

// True means ground reaches into the tank's body, which prevents a slide; GroundStep slides only
// on false.
bool Tank::SlideCheck() const
{
    for (int k = 2; k <= 7; ++k)
        if (PointUpIsSolid(k))
            return true;
    return false;
}

bool Tank::CheckDirtDepth(double d) const
{
    return PointUpIsSolid(d);
}

void Tank::TiltTank()
{
    m_orientation = normaliseAngle(slopeAngle(*this, int32_t(m_x), int32_t(m_y), 4));
}

// Places the tank on the surface at once, without a fall, searching from the top row so that it
// lands on the highest ground of the column. The row is set before the tilt, which is measured
// from it. The mode is left as it was.
bool Tank::DropTank(int32_t x)
{
    const Terrain& t = terrain();
    x = std::max(std::min(x, t.Width() - DROP_MARGIN), DROP_MARGIN);
    m_x = x;
    int32_t y = 0;
    while (y < t.Height() && !solid(x, y))
        ++y;
    m_y = y < t.Height() ? y : t.Height() - 1;
    m_slideGlitchCount = 0;
    m_slideGlitchIndex = 0;
    std::fill(std::begin(slideHistoryX), std::end(slideHistoryX), 0);
    std::fill(std::begin(slideHistoryY), std::end(slideHistoryY), 0);
    m_orientation = normaliseAngle(slopeAngle(*this, x, int32_t(m_y), 4));
    m_tankMovedFlag = true;
    m_tankActiveFlag = true;
    return true;
}

void Tank::ThrowTank(double angle, double power)
{
    // The whole velocity is added to the position right away, before any time passes. LandOrBounce
    // ends a flight at the first solid pixel, so this push helps the tank clear the ground it
    // stood on.
    m_mode = 2;
    const int32_t i = int32_t(angle);
    m_vx = cosTable(i) * power;
    m_vy = sinTable(i) * power;
    m_x += m_vx;
    m_y += m_vy;
    m_tankMovedFlag = true;
    m_tankActiveFlag = true;
}

void Tank::StandStill()
{
    m_vx = 0;
    m_vy = 0;
    // Only flight and drop turn into standing; any other mode stays.
    if (m_mode == 2 || m_mode == 3)
        m_mode = 1;
}

void Tank::StartFalling()
{
    m_mode = 2;
    m_vx = 0;
    m_vy = 0;
    m_tankMovedFlag = true;
    m_tankActiveFlag = true;
}

void Tank::ShiftTime(int32_t direction, double rate, double totalTime)
{
    m_movingFlag = true;
    m_tankActiveFlag = true;
    m_moveDirection = direction;
    // Seconds per pixel: a rate of 50 gives 0.02. The value is hashed, and 1 / rate can round
    // differently in the last bit.
    m_moveShiftTime = 1000 / rate / 1000;
    m_moveShiftTotalTime = totalTime;
    m_moveShiftAccumulator = 0;
    m_moveShiftTotalTimeAccumulator = 0;
}

double Tank::TurretAngle() const
{
    // With relative turrets, an angle of 270 on a tank tilted by 100 points to 10 on the screen.
    // Otherwise the stored angle is returned without wrapping.
    return relativeTurrets() ? wrapAngle(m_angle + m_orientation) : m_angle;
}

double Tank::GetTurretBaseX() const
{
    // The turret sits 7 pixels up the tank's axis, so its base moves sideways when the tank tilts.
    return m_x + 7 * exactCos((m_orientation - 90) * PI / 180);
}

double Tank::GetTurretBaseY() const
{
    return m_y + 7 * exactSin((m_orientation - 90) * PI / 180);
}

double Tank::GetTurretX() const
{
    // The muzzle lies 15 pixels from the base at a whole-degree angle, less 1 and cut to a whole
    // pixel. An upright tank at (100, 200) aiming at 0 has its base at (100, 193) and its muzzle
    // at (114, 192).
    const int32_t a = int32_t(TurretAngle());
    return double(int32_t(GetTurretBaseX() + 15 * exactCos(a * PI / 180) - 1));
}

double Tank::GetTurretY() const
{
    const int32_t a = int32_t(TurretAngle());
    return double(int32_t(GetTurretBaseY() + 15 * exactSin(a * PI / 180) - 1));
}

double Tank::GetRelativeAngle() const
{
    return double(int32_t(TurretAngle()));
}

double Tank::GetRelativeAngleFrom(double a) const
{
    // Turns a turret angle into a screen angle; GetRelativeAngleTo goes the other way. On a tank
    // tilted by 30 with relative turrets, 350 becomes 20 here and 20 becomes 350 there. Both drop
    // the fraction.
    return relativeTurrets() ? double(int32_t(wrapAngle(m_orientation + a))) : double(int32_t(a));
}

double Tank::GetRelativeAngleTo(double a) const
{
    return relativeTurrets() ? double(int32_t(wrapAngle(a - m_orientation))) : double(int32_t(a));
}

int Tank::HitTest(double x, double y) const
{
    // Cheap rejection around the shield centre before the polygons are built. The centre dates
    // from the last Update, so a tank placed since then is still tested around its old spot.
    if (x < m_shieldX - 20 || x > m_shieldX + 20 || y < m_shieldY - 20 || y > m_shieldY + 20)
        return 0;
    const int32_t px = int32_t(x), py = int32_t(y);

    // Outline of an upright tank relative to its ground point, turned and moved into place below.
    static const Corner body[8] = {{4, -10}, {11, -4}, {11, -1}, {3, 2}, {-3, 2}, {-11, -1}, {-11, -4}, {-5, -10}};
    const int32_t o = int32_t(m_orientation);
    const double co = cosTable(o), so = sinTable(o);
    Corner placed[8];
    for (int i = 0; i < 8; ++i)
        placed[i] = {int32_t(co * body[i].x - so * body[i].y + m_x), int32_t(so * body[i].x + co * body[i].y + m_y)};
    if (inside(placed, px, py))
        return 2;

    static const Corner turret[4] = {{2, -12}, {2, 0}, {-2, 0}, {-2, -12}};
    // The barrel's outline points straight up, which is 270 degrees, so that angle needs no turn.
    const int32_t t = int32_t(TurretAngle()) - 270;
    const double ct = cosTable(t), st = sinTable(t);
    const int32_t baseX = int32_t(GetTurretBaseX()), baseY = int32_t(GetTurretBaseY());
    Corner barrel[4];
    for (int i = 0; i < 4; ++i)
        barrel[i] = {int32_t(ct * turret[i].x - st * turret[i].y) + baseX,
                     int32_t(st * turret[i].x + ct * turret[i].y) + baseY};
    return inside(barrel, px, py) ? 2 : 0;
}

void Tank::Update(double dt)
{
    // Taken before the step moves the tank, so the shield centre trails the position by one
    // update.
    const int32_t up = int32_t(m_orientation) - 90;
    m_shieldX = m_x + 8 * cosTable(up);
    m_shieldY = m_y + 8 * sinTable(up);

    switch (m_mode) {
    case 1: GroundStep(dt); break;
    case 2: FlightStep(dt); break;
    case 3: DropStep(dt); break;
    default: break;
    }

    // A tank that slides to and fro on one row for TANK_SLIDE_HISTORY steps is stuck: a small
    // hole under it lets it settle.
    if (m_slidingFlag) {
        // The count before this entry must already fill the history, so the row test never sees
        // entries from an earlier slide. Entries are made per update, not per ground step, so one
        // position may be noted several times.
        const int32_t before = m_slideGlitchCount;
        slideHistoryX[m_slideGlitchIndex] = int32_t(m_x);
        slideHistoryY[m_slideGlitchIndex] = int32_t(m_y);
        ++m_slideGlitchCount;
        m_slideGlitchIndex = (m_slideGlitchIndex + 1) % TANK_SLIDE_HISTORY;
        bool sameRow = true;
        for (int i = 1; i < TANK_SLIDE_HISTORY - 1; ++i)
            sameRow = sameRow && slideHistoryY[i] == slideHistoryY[0];
        if (before >= TANK_SLIDE_HISTORY && sameRow) {
            if (mainSettings().logTxt)
                cp_log("[fixed an eternal sliding repeater]\n");
            Terrain& t = getTerrain();
            Image& mask = t.Mask();
            fillCircle8(mask.pixels, mask.pitch, t.Clip(), int32_t(m_x), int32_t(m_y), 2, 0);
            updateTerrainBackground(int32_t(m_x) - 3, int32_t(m_y) - 3, 6, 6);
            m_slideGlitchCount = 0;
            m_slideGlitchIndex = 0;
            std::fill(std::begin(slideHistoryX), std::end(slideHistoryX), 0);
            std::fill(std::begin(slideHistoryY), std::end(slideHistoryY), 0);
        }
    } else {
        // The old rows can stay: a new slide overwrites them all before the test looks at them.
        m_slideGlitchCount = 0;
        m_slideGlitchIndex = 0;
    }

    if (m_movingFlag) {
        m_moveShiftTotalTimeAccumulator += dt;
        // Checked before any shifting, so the update that reaches the total time ends the drive
        // without another pixel and drops the time left over.
        if (m_moveShiftTotalTimeAccumulator >= m_moveShiftTotalTime) {
            m_movingFlag = false;
            m_moveDirection = 0;
            m_moveShiftTime = 0;
            m_moveShiftTotalTime = 0;
            m_moveShiftAccumulator = 0;
            m_moveShiftTotalTimeAccumulator = 0;
        } else {
            // Unused time carries over: at 0.02 seconds per pixel an update of 0.05 moves two
            // pixels and keeps 0.01.
            m_moveShiftAccumulator += dt;
            // A shift time that is not positive would never be used up.
            while (m_moveShiftTime > 0 && m_moveShiftAccumulator > m_moveShiftTime) {
                Shift(m_moveDirection);
                m_moveShiftAccumulator -= m_moveShiftTime;
            }
        }
    }

    // Small amounts of damage gather here and are dealt as one hit per period, half a second if
    // none was set.
    if (m_cumulativeDamage > 0) {
        if (m_cumulativeDamageTime == 0)
            m_cumulativeDamageTime = DEFAULT_DAMAGE_PERIOD;
        m_cumulativeDamageAccumulator += GAME_STEP;
        while (m_cumulativeDamageTime > 0 && m_cumulativeDamageAccumulator >= m_cumulativeDamageTime) {
            m_cumulativeDamageAccumulator -= m_cumulativeDamageTime;
            if (m_cumulativeDamage > 0) {
                // The fraction is dropped, but a hit costs at least 1: 7.9 deals 7 and 0.3 deals
                // 1.
                tankDamage(tankNumber, int32_t(std::max(m_cumulativeDamage, 1.0)));
                m_cumulativeDamage = 0;
            }
        }
    }

    // Judged last, so that it sees what the steps above did. The moved flag is used up here, and
    // each busy update restarts the afterglow, so the tank turns inactive only after a quiet
    // stretch.
    const bool busy = m_mode != 1 || m_movingFlag || m_slidingFlag || m_slideFallFlag || m_tankMovedFlag ||
                      m_cumulativeDamage != 0;
    if (busy) {
        m_tankMovedFlag = false;
        m_tankActiveFlag = true;
        m_tankActiveAccumulator = ACTIVE_AFTERGLOW;
    } else {
        m_tankActiveAccumulator -= dt;
        if (m_tankActiveAccumulator < 0) {
            m_tankActiveFlag = false;
            m_tankActiveAccumulator = 0;
        }
    }
}

void Tank::GroundStep(double dt)
{
    m_groundAccumulator += dt;
    // One ground step at most per update, whatever time has gathered: after 0.05 seconds one step
    // runs and 0.03 waits for the next updates.
    if (!(m_groundAccumulator > GROUND_PERIOD))
        return;
    m_groundAccumulator -= GROUND_PERIOD;

    if (UndergroundCheck()) {
        m_slidingFlag = false;
        m_slideFallFlag = false;
        return;
    }
    const Terrain& t = terrain();
    const double x = m_x, y = m_y;
    int32_t xi = int32_t(x);
    const int32_t yi = int32_t(y);
    // Belongs to the column the tank stands in before any slide; the fall test at the end uses it.
    const int32_t g = surfaceSearch(xi, yi);

    bool slid = false;
    if (solid(xi, yi) && !SlideCheck() && x > 17 && x < t.Width() - 17) {
        const double a = slopeAngle(*this, xi, yi, 4);
        // Over the span of 9 columns a difference of 16 rows is steep (60.6 degrees), one of 15 is
        // not (59.0).
        if (std::fabs(a) > STEEP_SLOPE) {
            // A positive slope falls to the right, so the tank slides downhill by one column.
            const int32_t d = a >= 0 ? 1 : -1;
            const int32_t n = xi + d;
            const bool walled = solid(xi, yi - 1) && solid(xi, yi - 2) && solid(xi, yi - 3) && solid(xi, yi - 4) &&
                                solid(n, yi - 2);
            if (!walled) {
                // Only the column changes here. If the new pixel is air, the code below lowers the
                // tank by a row in the same step.
                m_x = clampX(n);
                xi = int32_t(m_x);
                m_orientation = normaliseAngle(slopeAngle(*this, xi, yi, 4));
                m_tankMovedFlag = true;
                m_tankActiveFlag = true;
                slid = true;
            }
        }
    }
    m_slidingFlag = slid;

    int32_t r = yi;
    if (!solid(xi, yi)) {
        m_y = y + 1;
        if (solid(xi, yi + 1) || solid(xi + 1, yi + 1) || solid(xi - 1, yi + 1))
            m_orientation = normaliseAngle(slopeAngle(*this, xi, int32_t(y + 1), 4));
        m_tankActiveFlag = true;
        // Shift refuses to drive while this is set, so a sinking tank cannot be steered.
        m_slideFallFlag = true;
        r = yi + 1;
    } else {
        m_slideFallFlag = false;
    }

    if (m_y >= t.Height() - 1) {
        m_y = t.Height() - 1;
        m_orientation = 0;
        m_slidingFlag = false;
        m_slideFallFlag = false;
    }
    // Shallow gaps are sunk through a row per step, deeper ones become a flight. With the surface
    // at 110 and the tank now at 101 the gap is 9, more than 6, and it falls. After a slide the
    // old column's surface is no lower than the tank, so a drop beyond the edge is noticed in the
    // next ground step.
    if (g - r > FALL_DEPTH)
        StartFalling();
}

void Tank::LandOrBounce()
{
    const Terrain& t = terrain();
    if (m_x > t.Width() - SIDE_MARGIN) {
        // Sets the sign instead of flipping it, so repeated contact with a side still sends the
        // tank inward.
        m_vx = -std::fabs(m_vx);
        m_x = t.Width() - SIDE_MARGIN;
    }
    if (m_x < SIDE_MARGIN) {
        m_x = SIDE_MARGIN;
        m_vx = std::fabs(m_vx);
    }
    if (m_y > t.Height() - 1) {
        m_y = t.Height() - 1;
        m_vx = 0;
        m_vy = 0;
        m_mode = 1;
        m_orientation = normaliseAngle(slopeAngle(*this, int32_t(m_x), t.Height() - 1, 4));
    }
    const int32_t cx = int32_t(m_x), cy = int32_t(m_y);
    if (!solid(cx, cy))
        return;
    if (m_y >= 0 && solid(cx, cy - 1) && solid(cx, cy - 2) && solid(cx, cy - 3) && solid(cx, cy - 4)) {
        // Deep inside the ground: back out along the way it came.
        m_x -= m_vx;
        m_y -= m_vy;
        m_mode = 1;
        return;
    }
    m_mode = 1;
    m_orientation = normaliseAngle(slopeAngle(*this, cx, cy, 4));
    // The tank may have entered the ground by a few rows; this lifts it to the surface.
    m_y = surfaceSearch(cx, cy);
}

void Tank::FlightStep(double dt)
{
    // The speed changes before the position does; swapping the two would alter every flight path.
    m_vy += GRAVITY * dt;
    m_x += FLIGHT_SPEED * dt * m_vx;
    m_y += FLIGHT_SPEED * dt * m_vy;
    LandOrBounce();
}

void Tank::DropStep(double dt)
{
    m_vx = 0;
    // A steady 25 pixels per second without gravity. The speed is stored because LandOrBounce uses
    // it to back out of deep ground.
    m_vy = 0.5;
    m_y += FLIGHT_SPEED * dt * 0.5;
    m_orientation = 0;
    LandOrBounce();
}

void Tank::Shift(int32_t d)
{
    if (m_slideFallFlag || m_slidingFlag)
        return;
    const Terrain& t = terrain();
    const int32_t yi = int32_t(m_y), xi = int32_t(m_x);
    const double n = m_x + d;
    const int32_t ni = int32_t(n);
    const int32_t g = surfaceSearch(ni, yi);
    if (UndergroundCheck())
        return;
    if (solid(xi, yi - 1) && solid(xi, yi - 2) && solid(xi, yi - 3) && solid(xi, yi - 4) && solid(ni, yi - 4))
        return;
    const double a = slopeAngle(*this, xi + d, yi, 5);
    // The product is negative only uphill: driving right (1) against a slope of -70 is refused,
    // while +70 is downhill and allowed.
    if (std::fabs(a) > STEEP_SLOPE && a * d < 0)
        return;
    // A step of more than 6 rows up or down is not driven; the tank starts falling from where it
    // stands, its position unchanged.
    if (std::abs(g - yi) > FALL_DEPTH) {
        StartFalling();
        return;
    }
    m_tankMovedFlag = true;
    m_tankActiveFlag = true;
    m_x = clampX(n);
    // Searched again from the clamped column, which near a side differs from the one tested above.
    m_y = surfaceSearch(int32_t(m_x), yi);
    m_orientation = normaliseAngle(slopeAngle(*this, int32_t(m_x), int32_t(m_y), 4));
    if (m_y > t.Height() - 1) {
        m_y = t.Height() - 1;
        m_orientation = 0;
    }
}

void createTanks(int32_t number, int32_t color, int32_t x)
{
    cp_assertGameThread("createTanks");
    // The place in the list, not tankNumber, is the index getTank and the current index use, so
    // the order of creation matters.
    Tank* tank = tankList().add_last();
    tank->tankNumber = number;
    tank->m_color = color;
    tank->DropTank(x);
}

void ClearTanks()
{
    cp_assertGameThread("ClearTanks");
    tankList().clear();
    currentIndex() = 0;
}

void loadTankImages()
{
    cp_assertGameThread("loadTankImages");
    // Removes the match's tanks as well, so load the images before creating any.
    ClearTanks();
    const BankFile& bank = getCommonNativeBank();
    bodyFirst = bank.GetImageIndex("graytank0001");
    overlayFirst = bank.GetImageIndex("blacktank0001");
    turretFirst = bank.GetImageIndex("turret0001");
}

int32_t tankBodyFirstFrame()
{
    return bodyFirst;
}

int32_t tankOverlayFirstFrame()
{
    return overlayFirst;
}

int32_t tankTurretFirstFrame()
{
    return turretFirst;
}

Tank* getTank(int32_t n)
{
    if (n < 0) {
        tankList().CI = tankList().first;
        return nullptr;
    }
    Tank* tank = tankList().first;
    for (int32_t i = 0; tank && i < n; ++i)
        tank = tank->next;
    // Even a plain lookup moves the list's cursor CI, to the tank found or back to the first.
    tankList().CI = tank ? tank : tankList().first;
    return tank;
}

int32_t totalTanks()
{
    int32_t n = 0;
    for (const Tank* tank = tankList().first; tank; tank = tank->next)
        ++n;
    tankList().CI = tankList().first;
    return n;
}

int32_t currentTank()
{
    return currentIndex();
}

Tank* currentTankPtr()
{
    return getTank(currentIndex());
}

void nextTank()
{
    cp_assertGameThread("nextTank");
    // Wraps at the end: with two tanks 0 goes to 1 and 1 to 0.
    currentIndex() = currentIndex() + 1 >= totalTanks() ? 0 : currentIndex() + 1;
}

void setCurrentTank(int32_t n)
{
    cp_assertGameThread("setCurrentTank");
    const int32_t count = totalTanks();
    currentIndex() = count == 0 ? -1 : std::min(std::max(n, 0), count - 1);
}

void ResetTanks()
{
    cp_assertGameThread("ResetTanks");
    // Drops fractions of a pixel, leftover time and slide history, so the next steps start from
    // whole values. Damage not yet dealt and a drive under way are discarded too. Mode, velocity,
    // tilt and aim are kept.
    for (Tank* t = tankList().first; t; t = t->next) {
        t->m_x = std::trunc(t->m_x);
        t->m_y = std::trunc(t->m_y);
        t->m_flashAccumulator = 0;
        t->m_particleAccumulator = 0;
        t->m_groundAccumulator = 0;
        t->m_slidingFlag = false;
        t->m_slideFallFlag = false;
        t->m_movingFlag = false;
        t->m_moveDirection = 0;
        t->m_moveShiftAccumulator = 0;
        t->m_moveShiftTime = 0;
        t->m_moveShiftTotalTimeAccumulator = 0;
        t->m_moveShiftTotalTime = 0;
        t->m_cumulativeDamageTime = 0;
        t->m_cumulativeDamageAccumulator = 0;
        t->m_cumulativeDamage = 0;
        t->m_slideGlitchCount = 0;
        t->m_slideGlitchIndex = 0;
        std::fill(std::begin(t->slideHistoryX), std::end(t->slideHistoryX), 0);
        std::fill(std::begin(t->slideHistoryY), std::end(t->slideHistoryY), 0);
        t->m_tankMovedFlag = false;
        t->m_tankActiveFlag = false;
        t->m_tankActiveAccumulator = 0;
    }
}

void DoTanks(double dt)
{
    cp_assertGameThread("DoTanks");
    for (Tank* t = tankList().first; t; t = t->next) {
        // The cursor names the tank being updated, but calls made during Update may move it, so
        // the walk follows its own pointer.
        tankList().CI = t;
        t->Update(dt);
    }
    tankList().CI = tankList().first;
}

bool tanksActive()
{
    for (const Tank* tank = tankList().first; tank; tank = tank->next)
        if (tank->m_tankActiveFlag)
            return true;
    return false;
}

bool relativeTurrets()
{
    return matchSetting(SETTING_TURRET_ORIENTATION) != 0;
}

void hashTanks(StateHash& hash)
{
    // Doubles go in at full precision, so equal hashes need steps that agree to the last bit. The
    // flash and particle accumulators and the slide rows are not included.
    hash.AddI32(currentIndex());
    for (const Tank* t = tankList().first; t; t = t->next) {
        for (int32_t v : {t->m_mode, t->tankNumber, t->m_color, t->m_weaponNumber, t->m_moveUnits, t->m_moveDirection,
                          t->m_slideGlitchCount, t->m_slideGlitchIndex})
            hash.AddI32(v);
        for (double v : {t->m_x, t->m_y, t->m_vx, t->m_vy, t->m_orientation, t->m_angle, t->m_power, t->m_shieldX,
                         t->m_shieldY, t->m_groundAccumulator, t->m_moveShiftAccumulator, t->m_moveShiftTime,
                         t->m_moveShiftTotalTimeAccumulator, t->m_moveShiftTotalTime, t->m_cumulativeDamageTime,
                         t->m_cumulativeDamageAccumulator, t->m_cumulativeDamage, t->m_tankActiveAccumulator})
            hash.AddDouble(v);
        for (bool v : {t->m_movingFlag, t->m_slidingFlag, t->m_slideFallFlag, t->m_tankMovedFlag, t->m_tankActiveFlag})
            hash.AddBool(v);
    }
}
