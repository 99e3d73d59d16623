#include "ComputerPlayer.h"

#include "game/match/Game.h"
#include "game/match/Match.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/match/gameRandom.h"
#include "game/match/matchPhysics.h"
#include "game/terrain/gameTerrain.h"
#include "game/match/wind.h"

#include "core/math/exactMath.h"
#include "core/math/trigTables.h"
#include "platform/cp_app.h"
#include "weapons/packs/weaponlist.h"

#include <cmath>

namespace {

// A trial's launch: a random angle in the upper quarter circle, or around the line to the
// opponent for weapons that fly straight, and a random power.
constexpr int32_t ARC_START = 225, ARC_WIDTH = 90;
constexpr int32_t SIGHT_SPREAD = 35;
constexpr int32_t POWER_LOW = 40, POWER_RANGE = 60;
constexpr double SPEED_PER_POWER = 0.11, SPEED_BASE = 1.1;
constexpr double WIND_PUSH = 0.02;
constexpr double STEP_DISTANCE = 50;
// Best misses from which the computer looks for a better place, or gives up aiming and fires
// a straight-flying weapon nearly straight up.
constexpr double MOVE_MISS = 100;
constexpr double GIVE_UP_MISS = 200;
constexpr int32_t UP_ANGLE = 260, UP_RANGE = 20;
// A move away from the opponent needs this much room to the terrain's side.
constexpr int32_t MOVE_EDGE = 16;
constexpr double BURIED_POWER = 1;

bool solidAt(double px, double py)
{
    return getTerrain().MaskAt(int32_t(px), int32_t(py)) != 0;
}

} // namespace

void ComputerPlayer::Reset()
{
    cp_assertGameThread("ComputerPlayer::Reset");
    random.SetSeed(localMatchSeed());
    searching = false;
    trialCount = 0;
    trialIndex = 0;
    targetTank = -1;
    trialAngle = trialPower = 0;
    x = y = vx = vy = 0;
    trialSteps = 0;
    weapon = nullptr;
    inDirt = 0;
    dirtPassesLeft = 0;
    bestAngle = bestPower = 0;
    bestMiss = NO_MISS;
    skill = 0;
    chosenAngle = chosenPower = 0;
    chosenMiss = 99999;
    moved = false;
    lastEndX = lastEndY = 0;
}

void ComputerPlayer::BeginTurn(int32_t newSkill)
{
    cp_assertGameThread("ComputerPlayer::BeginTurn");
    StartSearch(newSkill);
    // Without a weapon there is nothing to aim; the turn passes.
    if (!weapon) {
        searching = false;
        getGame().Send(command::Pass{});
    }
}

void ComputerPlayer::StartSearch(int32_t newSkill)
{
    searching = true;
    trialCount = TRIAL_COUNT;
    trialIndex = 0;
    targetTank = currentTank() > 0 ? 0 : currentTank() + 1;
    const Tank* tank = currentTankPtr();
    bestAngle = tank ? int32_t(tank->GetRelativeAngleTo(90)) : 90;
    bestPower = 0;
    bestMiss = NO_MISS;
    skill = newSkill;
    chosenAngle = chosenPower = 0;
    chosenMiss = 99999;
    moved = false;
    PickTrialShot();
}

void ComputerPlayer::PickTrialShot()
{
    Tank* tank = currentTankPtr();
    weapon = tank ? playerWeapon(playerRecord(currentTank()), tank->m_weaponNumber) : nullptr;
    if (!weapon)
        return;
    inDirt = 0;
    dirtPassesLeft = weapon->airDirtCount;
    trialSteps = 0;

    const Tank* other = nullptr;
    for (int32_t i = 0; i < totalTanks() && !other; ++i)
        if (getTank(i) != tank)
            other = getTank(i);
    double aim;
    if (weapon->lineOfSight != 0 && other)
        aim = angleBetweenPointsF(tank->m_x, tank->m_y, other->m_x, other->m_y) - SIGHT_SPREAD +
              Random(2 * SIGHT_SPREAD);
    else
        aim = ARC_START + Random(ARC_WIDTH);
    trialAngle = tank->GetRelativeAngleTo(aim);
    const double theta = tank->GetRelativeAngleFrom(trialAngle);
    trialPower = POWER_LOW + Random(POWER_RANGE);

    const double angle = tank->m_angle;
    tank->m_angle = trialAngle;
    x = tank->GetTurretX();
    y = tank->GetTurretY();
    tank->m_angle = angle;

    const double speed = trialPower * SPEED_PER_POWER + SPEED_BASE;
    vx = speed * exactCos(theta * PI / 180);
    vy = speed * exactSin(theta * PI / 180);
}

void ComputerPlayer::Think()
{
    cp_assertGameThread("ComputerPlayer::Think");
    // The trials wait while a tank moves (after the computer's own move, until it stands).
    for (int32_t trials = 0; trials < TRIALS_PER_STEP && searching && weapon && !tanksActive();) {
        const int32_t before = trialIndex;
        SimulateStep();
        if (trialIndex != before || !searching)
            ++trials;
    }
}

void ComputerPlayer::SimulateStep()
{
    cp_assertGameThread("ComputerPlayer::SimulateStep");
    // The trial waits while a tank moves (after the computer's own move, until it stands).
    if (!searching || !weapon || tanksActive())
        return;
    if (weapon->lineOfSight == 0) {
        vy += GAME_STEP * GRAVITY;
        vx += GAME_STEP * getWind() * WIND_PUSH;
    }
    x += vx * GAME_STEP * STEP_DISTANCE;
    y += vy * GAME_STEP * STEP_DISTANCE;
    if (++trialSteps >= MAX_TRIAL_STEPS || TrialEnds())
        EndTrial();
}

bool ComputerPlayer::TrialEnds()
{
    const Terrain& terrain = getTerrain();
    if (x < 0 || x >= terrain.Width() || y >= terrain.Height() || (weapon->lineOfSight == 1 && y < 0))
        return true;
    // Each change between air and dirt uses up one of the weapon's passes.
    if (solidAt(x, y) != (inDirt != 0)) {
        inDirt ^= 1;
        return dirtPassesLeft-- <= 0;
    }
    for (int32_t i = 0; i < totalTanks(); ++i)
        if (getTank(i)->HitTest(x, y) == 2)
            return true;
    return false;
}

void ComputerPlayer::EndTrial()
{
    lastEndX = x;
    lastEndY = y;
    const Tank* target = getTank(targetTank);
    const double miss = target ? distanceF(x, y, target->m_x, target->m_y) : NO_MISS;
    // A tie keeps the earlier trial.
    if (miss < bestMiss) {
        bestAngle = int32_t(trialAngle);
        bestPower = int32_t(trialPower);
        bestMiss = miss;
    }
    // Only the first skill trials choose the shot; the rest still run and find the best.
    if (trialIndex++ < skill) {
        chosenAngle = bestAngle;
        chosenPower = bestPower;
        chosenMiss = int32_t(bestMiss);
    }
    if (trialIndex < trialCount)
        PickTrialShot();
    else
        FinishSearch();
}

void ComputerPlayer::FinishSearch()
{
    const Tank* tank = currentTankPtr();
    const bool diggingSightWeapon = weapon->lineOfSight == 1 && weapon->airDirtCount > 0;
    if (tank && bestMiss >= MOVE_MISS && !moved && tank->m_moveUnits >= 1 && !diggingSightWeapon &&
        !solidAt(tank->GetTurretX(), tank->GetTurretY())) {
        if (const int32_t direction = MoveDirection()) {
            // The new search's first trial is set up from where the tank stands now; the
            // trials wait until the move is over.
            StartSearch(skill);
            moved = true;
            getGame().Send(command::Move{direction});
            return;
        }
    }
    FireChosen();
}

int32_t ComputerPlayer::MoveDirection() const
{
    const Tank* tank = currentTankPtr();
    const Tank* target = getTank(targetTank);
    const int32_t tx = int32_t(tank->m_x), ty = int32_t(tank->m_y);
    const int32_t away = target && target->m_x > tank->m_x ? -1 : 1;
    // The ground on the chosen side may rise at most one pixel a pixel for three pixels.
    const auto open = [&](int32_t d) {
        for (int32_t k = 1; k <= 3; ++k)
            if (solidAt(tx + k * d, ty - k))
                return false;
        return true;
    };
    const int32_t direction = open(away) ? away : open(-away) ? -away : 0;
    if ((direction < 0 && tx < MOVE_EDGE) || (direction > 0 && tx >= getTerrain().Width() - (MOVE_EDGE - 1)))
        return 0;
    return direction;
}

void ComputerPlayer::FireChosen()
{
    searching = false;
    Tank* tank = currentTankPtr();
    if (!tank)
        return;
    if (weapon->lineOfSight == 1 && weapon->airDirtCount == 0 && bestMiss > GIVE_UP_MISS)
        chosenAngle = UP_ANGLE + Random(UP_RANGE);
    tank->m_angle = chosenAngle;
    tank->m_power = chosenPower;

    // A buried turret fires the weapon that removes the least dirt, gently, to dig itself free.
    if (solidAt(tank->GetTurretX(), tank->GetTurretY()) && !(weapon->lineOfSight == 1 && weapon->airDirtCount > 1)) {
        tank->m_power = BURIED_POWER;
        const Player& player = playerRecord(currentTank());
        int32_t slot = 0;
        const WEAPLIST_STRUCT* gentlest = nullptr;
        for (int32_t i = 0; i < inventoryCount(player); ++i) {
            const WEAPLIST_STRUCT* candidate = playerWeapon(player, i);
            if (candidate && (!gentlest || candidate->dirtRemovalRating < gentlest->dirtRemovalRating)) {
                gentlest = candidate;
                slot = i;
            }
        }
        tank->m_weaponNumber = slot;
    }
    getGame().Send(command::Fire{});
}

ComputerPlayer& getComputerPlayer()
{
    return getMatch().computer;
}
