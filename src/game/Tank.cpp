/*
 * Keeps the tanks in a linked list with the index of the one whose turn it is, and answers where
 * they stand, where their shots start and what hits them. DropTank is the one way a tank gets its
 * place on the terrain here, both when it is created and at each pixel shift of a move. Angles are
 * in degrees with y growing downwards, so 270 points straight up. Turret tip and hit test share
 * the same pivot, found from the tank's orientation.
 */
#include "Tank.h"

#include "Terrain.h"
#include "gameTerrain.h"

#include "core/StateHash.h"
#include "core/nlinked_list.h"
#include "core/trigTables.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

nlinked_list<Tank> tankList;
int32_t current = 0;

// A tank stands at least this far from the terrain's sides.
constexpr int32_t EDGE_MARGIN = 13;
// The turret's pivot lies this far up from the tank's base point, its tip this far further.
constexpr double PIVOT_HEIGHT = 7;
constexpr double TURRET_LENGTH = 15;
// Nothing farther than this from the tank's centre can touch it.
constexpr double HIT_REACH = 20;

// An offset in pixels from the polygon's base point, before turning; negative y is up.
struct Corner {
    int32_t x, y;
};
// Both outlines are convex and run clockwise on the screen. inTurnedPolygon depends on both
// properties.
const Corner kBody[] = {{4, -10}, {11, -4}, {11, -1}, {3, 2}, {-3, 2}, {-11, -1}, {-11, -4}, {-5, -10}};
const Corner kTurret[] = {{2, -12}, {2, 0}, {-2, 0}, {-2, -12}};

// The unit vector from the tank's base towards its top.
void upDirection(const Tank& tank, double& c, double& s)
{
    // Orientation 0 is an upright tank: the angle becomes -90, which gives about (0, -1).
    const double radians = (tank.m_orientation - 90) * 3.1415927 / 180;
    c = std::cos(radians);
    s = std::sin(radians);
}

// Whether P lies in the polygon of the corners, turned by degrees (whole-degree tables) and
// placed at (baseX, baseY); points on an edge are inside.
template <size_t N>
bool inTurnedPolygon(const Corner (&corners)[N], int32_t degrees, double baseX, double baseY, bool roundTurn,
                     int32_t px, int32_t py)
{
    int32_t xs[N], ys[N];
    const double c = cosTable(degrees), s = sinTable(degrees);
    for (size_t i = 0; i < N; ++i) {
        const double tx = c * corners[i].x - s * corners[i].y, ty = s * corners[i].x + c * corners[i].y;
        // The two ways can differ by a pixel: tx 2.6 and baseX 10.6 give 2 + 10 = 12 with
        // roundTurn, but 13 from the whole sum.
        xs[i] = roundTurn ? int32_t(tx) + int32_t(baseX) : int32_t(tx + baseX);
        ys[i] = roundTurn ? int32_t(ty) + int32_t(baseY) : int32_t(ty + baseY);
    }
    for (size_t i = 0; i < N; ++i) {
        const size_t j = (i + 1) % N;
        // A positive value puts the point on the outer side of this edge, and one such edge is
        // enough to reject it. The products are taken in 64 bits so that far-off points do not
        // overflow.
        if (int64_t(px - xs[i]) * (ys[j] - ys[i]) + int64_t(xs[i] - xs[j]) * (py - ys[i]) > 0)
            return false;
    }
    return true;
}

} // namespace

bool Tank::DropTank(int32_t x)
{
    const Terrain& terrain = getTerrain();
    // A terrain 800 wide keeps x within 13 to 787. The lower bound is applied last, so it wins on
    // a very narrow terrain.
    x = std::max(std::min(x, terrain.Width() - EDGE_MARGIN), EDGE_MARGIN);
    m_x = x;
    int32_t y = 0;
    // Scans down from the top to the first solid pixel, so the tank lands on the highest ground of
    // the column, even above a cave. A column without ground puts it on the bottom row.
    while (y < terrain.Height() && terrain.MaskAt(x, y) == 0)
        ++y;
    m_y = y < terrain.Height() ? y : terrain.Height() - 1;
    return true;
}

double Tank::GetTurretX() const
{
    double c, s;
    upDirection(*this, c, s);
    // An upright tank at x 100 aiming at 315 gives 100 + 0 + 10.6 - 1 = 109.6, so 109.
    return double(int32_t(m_x + PIVOT_HEIGHT * c + TURRET_LENGTH * std::cos(int32_t(m_angle) * 3.1415927 / 180) - 1));
}

double Tank::GetTurretY() const
{
    double c, s;
    upDirection(*this, c, s);
    return double(int32_t(m_y + PIVOT_HEIGHT * s + TURRET_LENGTH * std::sin(int32_t(m_angle) * 3.1415927 / 180) - 1));
}

int Tank::HitTest(double x, double y) const
{
    const int32_t up = int32_t(m_orientation) - 90;
    // The centre lies 8 pixels up from the base point. The box around it cheaply rejects distant
    // points before the polygons are turned.
    const double centreX = m_x + 8 * cosTable(up), centreY = m_y + 8 * sinTable(up);
    if (x < centreX - HIT_REACH || x > centreX + HIT_REACH || y < centreY - HIT_REACH || y > centreY + HIT_REACH)
        return 0;
    const int32_t px = int32_t(x), py = int32_t(y);
    if (inTurnedPolygon(kBody, int32_t(m_orientation), m_x, m_y, false, px, py))
        return 2;
    double c, s;
    upDirection(*this, c, s);
    // The turret outline is drawn pointing up, which is angle 270, so an aim of 315 turns it by 45
    // degrees around the pivot.
    return inTurnedPolygon(kTurret, int32_t(m_angle) - 270, m_x + PIVOT_HEIGHT * c, m_y + PIVOT_HEIGHT * s, true, px,
                           py)
               ? 2
               : 0;
}

void Tank::ShiftTime(int32_t direction, double rate, double totalTime)
{
    // Only whole shifts count: rate 30 for 1.5 seconds makes 45 drops. Each one finds the ground
    // again, so the tank follows the slope and stops at the edge margin.
    const int32_t shifts = int32_t(rate * totalTime);
    for (int32_t i = 0; i < shifts; ++i)
        DropTank(int32_t(m_x) + direction);
}

void createTanks(int32_t number, int32_t color, int32_t x)
{
    Tank* tank = tankList.add_last();
    // The list has already linked the new node. Its links are saved because assigning a fresh Tank
    // would clear them and cut the chain.
    Tank* next = tank->next;
    Tank* prev = tank->prev;
    *tank = Tank{};
    tank->next = next;
    tank->prev = prev;
    tank->tankNumber = number;
    tank->m_color = color;
    tank->DropTank(x);
}

void ClearTanks()
{
    tankList.clear();
    current = 0;
}

Tank* getTank(int32_t n)
{
    Tank* tank = tankList.first;
    // The walk stops at the end of the list, so an index past the last tank gives null, as does a
    // negative one.
    for (int32_t i = 0; tank && i < n; ++i)
        tank = tank->next;
    return n >= 0 ? tank : nullptr;
}

int32_t totalTanks()
{
    int32_t n = 0;
    for (const Tank* tank = tankList.first; tank; tank = tank->next)
        ++n;
    return n;
}

int32_t currentTank()
{
    return current;
}

Tank* currentTankPtr()
{
    return getTank(current);
}

void nextTank()
{
    // With two tanks, index 1 goes back to 0. An empty list also gives 0.
    current = current + 1 >= totalTanks() ? 0 : current + 1;
}

void ResetTanks()
{
    for (Tank* tank = tankList.first; tank; tank = tank->next) {
        tank->m_x = std::trunc(tank->m_x);
        tank->m_y = std::trunc(tank->m_y);
        // Clears the flag that tanksActive reads, so no tank counts as moving until it is set
        // again.
        tank->m_tankActiveFlag = false;
    }
}

bool tanksActive()
{
    for (const Tank* tank = tankList.first; tank; tank = tank->next)
        if (tank->m_tankActiveFlag)
            return true;
    return false;
}

void hashTanks(StateHash& hash)
{
    hash.AddI32(current);
    for (const Tank* t = tankList.first; t; t = t->next) {
        hash.AddI32(t->m_mode);
        hash.AddI32(t->tankNumber);
        // The order of the values is part of the hash, so both sides of a comparison must add them
        // alike. The list links are left out because addresses differ between runs.
        for (double v : {t->m_x, t->m_y, t->m_vx, t->m_vy, t->m_orientation, t->m_angle, t->m_power})
            hash.AddDouble(v);
        hash.AddI32(t->m_color);
        hash.AddI32(t->m_weaponNumber);
        hash.AddI32(t->m_moveUnits);
        hash.AddBool(t->m_tankActiveFlag);
    }
}
