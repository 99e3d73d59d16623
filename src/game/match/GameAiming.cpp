// The current player's aiming: weapon slot, turret angle and power of the current tank.
#include "Game.h"
#include "game/tanks/Tank.h"
#include "platform/cp_app.h"

#include <algorithm>
#include <cmath>

namespace {

// Sets the current tank's aim. The step methods read the tank's value, move it by one and pass it
// to the matching setter, which stores the adjusted value and hands it to RelayAim, so steps and
// direct sets reach the other device alike. Without a current tank nothing changes.
constexpr int32_t MAX_AIM_POWER = 100;
// The kinds of the live relays of aiming (the match protocol's game data).
constexpr int RELAY_ANGLE = 1, RELAY_POWER = 2, RELAY_WEAPON_SLOT = 3;

} // namespace

void Game::SetWeapon(int32_t slot)
{
    cp_assertGameThread("Game::SetWeapon");
    Tank* tank = currentTankPtr();
    if (!tank)
        return;
    const int32_t count = inventoryCount(currentPlayerRecord());
    // The floor is applied last, so an empty inventory (count - 1 is -1) still gives slot 0.
    tank->m_weaponNumber = std::max(std::min(slot, count - 1), 0);
    RelayAim(RELAY_WEAPON_SLOT, tank->m_weaponNumber, tank->m_weaponNumber);
}

void Game::NextWeapon()
{
    cp_assertGameThread("Game::NextWeapon");
    if (const Tank* tank = currentTankPtr())
        SetWeapon(tank->m_weaponNumber + 1);
}

void Game::PreviousWeapon()
{
    cp_assertGameThread("Game::PreviousWeapon");
    if (const Tank* tank = currentTankPtr())
        SetWeapon(tank->m_weaponNumber - 1);
}

void Game::SetAngle(int32_t degrees)
{
    cp_assertGameThread("Game::SetAngle");
    Tank* tank = currentTankPtr();
    if (!tank)
        return;
    // Takes off one turn at most: 360 becomes 0. Negatives stay as they are, so AngleDown wraps
    // before calling.
    tank->m_angle = degrees > 359 ? degrees - 360 : degrees;
    // RelayAim compares the unwrapped request with the last relayed angle, but sends the wrapped
    // one.
    RelayAim(RELAY_ANGLE, degrees, tank->m_angle);
}

void Game::AngleUp()
{
    cp_assertGameThread("Game::AngleUp");
    if (const Tank* tank = currentTankPtr())
        SetAngle(int32_t(tank->m_angle) + 1);
}

void Game::AngleDown()
{
    cp_assertGameThread("Game::AngleDown");
    if (const Tank* tank = currentTankPtr()) {
        const int32_t angle = int32_t(tank->m_angle) - 1;
        SetAngle(angle < 0 ? angle + 360 : angle);
    }
}

void Game::SetPower(double power)
{
    cp_assertGameThread("Game::SetPower");
    Tank* tank = currentTankPtr();
    if (!tank)
        return;
    // Holds only the floor; the cap of 100 is PowerUp's.
    tank->m_power = std::max(power, 0.0);
    RelayAim(RELAY_POWER, tank->m_power, tank->m_power);
}

void Game::PowerUp()
{
    cp_assertGameThread("Game::PowerUp");
    // The cast cuts a fraction before the step: 72.6 becomes 73.
    if (const Tank* tank = currentTankPtr())
        SetPower(std::min(int32_t(tank->m_power) + 1, MAX_AIM_POWER));
}

void Game::PowerDown()
{
    cp_assertGameThread("Game::PowerDown");
    if (const Tank* tank = currentTankPtr())
        SetPower(std::max(int32_t(tank->m_power) - 1, 0));
}
