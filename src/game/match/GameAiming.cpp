// The current player's aiming: weapon slot, turret angle and power of the current tank.
#include "Game.h"
#include "game/tanks/Tank.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t MAX_POWER = 100;

} // namespace

void Game::SetWeapon(int32_t slot)
{
    Tank* tank = currentTankPtr();
    if (!tank)
        return;
    const int32_t count = inventoryCount(currentPlayerRecord());
    tank->m_weaponNumber = std::max(std::min(slot, count - 1), 0);
}

void Game::NextWeapon()
{
    if (const Tank* tank = currentTankPtr())
        SetWeapon(tank->m_weaponNumber + 1);
}

void Game::PreviousWeapon()
{
    if (const Tank* tank = currentTankPtr())
        SetWeapon(tank->m_weaponNumber - 1);
}

void Game::SetAngle(int32_t degrees)
{
    if (Tank* tank = currentTankPtr())
        tank->m_angle = degrees > 359 ? degrees - 360 : degrees;
}

void Game::AngleUp()
{
    if (const Tank* tank = currentTankPtr())
        SetAngle(int32_t(tank->m_angle) + 1);
}

void Game::AngleDown()
{
    if (const Tank* tank = currentTankPtr()) {
        const int32_t angle = int32_t(tank->m_angle) - 1;
        SetAngle(angle < 0 ? angle + 360 : angle);
    }
}

void Game::SetPower(double power)
{
    if (Tank* tank = currentTankPtr())
        tank->m_power = std::max(power, 0.0);
}

void Game::PowerUp()
{
    if (const Tank* tank = currentTankPtr())
        SetPower(std::min(int32_t(tank->m_power) + 1, MAX_POWER));
}

void Game::PowerDown()
{
    if (const Tank* tank = currentTankPtr())
        SetPower(std::max(int32_t(tank->m_power) - 1, 0));
}
