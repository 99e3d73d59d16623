// The commands the match takes and the events it tells. Every command, from whoever sent it,
// waits for the end of the next step, just before the firing machine moves on: what it changes
// never reaches the simulation of the step it arrived in, and a fire request from the person,
// the computer, the other device or a replay starts at the same point of a step, which is where
// a networked shot is settled as well.
#include "Game.h"

#include "game/tanks/Tank.h"
#include "platform/cp_log.h"

#include <algorithm>

namespace {

template <class... Ts>
struct commandVisitor : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
commandVisitor(Ts...) -> commandVisitor<Ts...>;

} // namespace

void Game::Send(const MatchCommand& command)
{
    commands.push_back(command);
}

bool Game::SessionCommandWaiting() const
{
    return std::any_of(commands.begin(), commands.end(), [](const MatchCommand& c) {
        return std::holds_alternative<command::FireHint>(c) || std::holds_alternative<command::ModelReceived>(c) ||
               std::holds_alternative<command::SendAnswered>(c);
    });
}

MatchEvents Game::TakeEvents()
{
    MatchEvents taken;
    taken.swap(events);
    return taken;
}

void Game::TakeCommands()
{
    // A command may send another (a replayed round's shot is its own command); those wait for
    // the next step like any other.
    std::vector<MatchCommand> taken;
    taken.swap(commands);
    for (const MatchCommand& command : taken)
        Apply(command);
}

void Game::Apply(const MatchCommand& command)
{
    std::visit(commandVisitor{
                   [this](const command::Angle& c) { SetAngle(c.degrees); },
                   [this](const command::TurnAngle& c) { c.by < 0 ? AngleDown() : AngleUp(); },
                   [this](const command::Power& c) { SetPower(c.power); },
                   [this](const command::StepPower& c) { c.by < 0 ? PowerDown() : PowerUp(); },
                   [this](const command::Weapon& c) { SetWeapon(c.slot); },
                   [this](const command::StepWeapon& c) { c.by < 0 ? PreviousWeapon() : NextWeapon(); },
                   [this](const command::Move& c) { MoveTank(c.direction < 0 ? -1 : 1); },
                   [this](const command::Fire&) {
                       // A second press before the first request was taken asks for nothing new.
                       if (Records().fireState == FIRE_NONE)
                           Fire(FIRE_REQUESTED);
                   },
                   [this](const command::Pass&) { PassTurn(); },
                   [this](const command::FireHint& c) { FireFromHint(c.shot); },
                   [this](const command::ReplayShot& c) { FireStoredShot(c.round); },
                   [this](const command::RelayedAngle& c) {
                       if (Tank* tank = RelayedPlayersTank())
                           tank->m_angle = c.degrees;
                   },
                   [this](const command::RelayedPower& c) {
                       if (Tank* tank = RelayedPlayersTank())
                           tank->m_power = c.power;
                   },
                   [this](const command::RelayedWeapon& c) {
                       if (Tank* tank = RelayedPlayersTank())
                           tank->m_weaponNumber = c.slot;
                   },
                   [this](const command::RelayedMove& c) {
                       if (RelayedPlayersTank())
                           MoveTank(c.direction < 0 ? -1 : 1);
                   },
                   [this](const command::ModelReceived& c) { TakeModelRound(c.read); },
                   [this](const command::StandAtModel&) { SyncFromNetModel(); },
                   [this](const command::SendAnswered& c) { TakeSendAnswer(c.id, c.delivered); },
                   [this](const command::GiveUpWaitingFire&) { GiveUpWaitingFire(); },
                   [this](const command::InternetMatchFinished& c) { EndInternetMatchAt(c); },
                   [this](const command::LeaveOverview&) { LeaveOverview(); },
                   [this](const command::WaitForOpponent&) {
                       MatchRecords& records = Records();
                       if (records.phase == PHASE_TURN && getGameMode() == GAME_MODE_INTERNET &&
                           currentPlayerRecord().type == PLAYER_REMOTE)
                           records.phase = PHASE_WAITING;
                   },
                   [this](const command::ReplayTurn& c) { c.by < 0 ? PreviousTurn() : NextTurn(); },
               },
               command);
}

// The turn may have passed to this device's player since the relay was read: a model taken in
// the same frame moves the match to its round at once. What the other player did is stale then.
Tank* Game::RelayedPlayersTank()
{
    if (currentPlayerRecord().type == PLAYER_LOCAL) {
        cp_log("Game: the other device's aim or move came after its turn; dropped\n");
        return nullptr;
    }
    return currentTankPtr();
}

void Game::LeaveOverview()
{
    if (Records().phase != PHASE_OVERVIEW)
        return;
    Records().phase = PHASE_TURN;
    cp_log("Game: the first look over the land ends\n");
    Tell(matchEvent::OverviewEnded{});
}
