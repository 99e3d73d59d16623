#include "Tank.h"

#include "Terrain.h"
#include "gameTerrain.h"

#include "core/StateHash.h"
#include "core/nlinked_list.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

nlinked_list<Tank> tankList;
int32_t current = 0;

// A tank stands at least this far from the terrain's sides.
constexpr int32_t EDGE_MARGIN = 13;

} // namespace

bool Tank::DropTank(int32_t x)
{
    const Terrain& terrain = getTerrain();
    x = std::max(std::min(x, terrain.Width() - EDGE_MARGIN), EDGE_MARGIN);
    m_x = x;
    int32_t y = 0;
    while (y < terrain.Height() && terrain.MaskAt(x, y) == 0)
        ++y;
    m_y = y < terrain.Height() ? y : terrain.Height() - 1;
    return true;
}

void createTanks(int32_t number, int32_t color, int32_t x)
{
    Tank* tank = tankList.add_last();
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
    current = current + 1 >= totalTanks() ? 0 : current + 1;
}

void ResetTanks()
{
    for (Tank* tank = tankList.first; tank; tank = tank->next) {
        tank->m_x = std::trunc(tank->m_x);
        tank->m_y = std::trunc(tank->m_y);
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
        for (double v : {t->m_x, t->m_y, t->m_vx, t->m_vy, t->m_orientation, t->m_angle, t->m_power})
            hash.AddDouble(v);
        hash.AddI32(t->m_color);
        hash.AddI32(t->m_weaponNumber);
        hash.AddI32(t->m_moveUnits);
        hash.AddBool(t->m_tankActiveFlag);
    }
}
