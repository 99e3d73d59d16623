#include "NetworkSession.h"

#include "Game.h"

#include "common/commonTiming.h"
#include "game/tanks/Player.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/messages/matchMessages.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "scene/SceneManager.h"

#include <optional>

namespace {

constexpr int32_t MAX_RELAYED_POWER = 100;
constexpr const char* INCOMPATIBLE_MODEL =
    "Your opponent is using an incompatible version of Kelvador. Please check the App Store for updates.";
constexpr const char* OUT_OF_STEP =
    "Your opponent's game could not be brought up to date with this match, so the match has ended.";

} // namespace

std::unique_ptr<NetworkSession> NetworkSession::ForMode(int mode)
{
    switch (mode) {
    case GAME_MODE_LAN: return std::make_unique<LanSession>();
    case GAME_MODE_INTERNET: return std::make_unique<InternetSession>();
    default: return nullptr;
    }
}

LogBudget& NetworkSession::PeerLines()
{
    static LogBudget lines(20);
    return lines;
}

void NetworkSession::Frame(Game& game)
{
    cp_assertGameThread("NetworkSession::Frame");
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    MatchRecords& records = Game::Records();
    // A shot, a replay catching up or a launch under way is played out first: what arrives
    // waits for the match to stand still again, as the other device's did when it sent it.
    // What the last update asked of the match waits for a step, and the next update for that.
    if (!service || records.phase == PHASE_CATCHING_UP || records.shotInProgress ||
        (records.phase == PHASE_FIRING && records.fireState != FIRE_AWAITING_HINT) ||
        game.SessionCommandWaiting())
        return;
    if (records.phase != PHASE_GAME_OVER && records.phase != PHASE_INTERNET_END &&
        game.currentPlayerRecord().type == PLAYER_REMOTE)
        records.waitingForOpponent = true;
    const CommonFrameTimer& timer = getCommonFrameTimer();
    BeforeUpdates(game, *service, timer.elapsed * game.GetSpeedFactor() / 1000.0);
    // A run of relayed aim changes and moves is applied at once; any other update ends the
    // frame's share, so that the match steps on it before the next one is taken.
    for (std::shared_ptr<OnlineServiceUpdate> update = service->updates.poll(); update;
         update = service->updates.poll()) {
        if (update->getKind() == OnlineServiceUpdate::NonSyncGameUpdate) {
            ProcessNonSyncUpdate(game, *update);
            continue;
        }
        PeerLines().log("Game: Got online service update: %s\n", update->name());
        const bool inStep = Game::Network().endedOutOfStep == OutOfStep::No;
        if (!TakeOwnUpdate(game, *service, *update))
            game.ApplyServiceUpdate(*service, *update);
        if (inStep)
            TellOutOfStep(Game::Network().endedOutOfStep);
        break;
    }
    AfterUpdates(game, *service, timer.elapsed / 1000.0);
}

// The other device's player aims or moves. Only while it is that player's turn, and only values
// a tank can hold: anything else is logged and dropped here, before it reaches the match. What
// passes waits for the match's next step like every other command.
void NetworkSession::ProcessNonSyncUpdate(Game& game, const OnlineServiceUpdate& update)
{
    if (Game::Records().phase == PHASE_OVERVIEW)
        game.Send(command::LeaveOverview{});
    const Player& player = game.currentPlayerRecord();
    if (player.type == PLAYER_LOCAL)
        return;
    const auto message = update.message();
    if (!message)
        return;
    const std::optional<GameData> data = readGameData(*message);
    if (!data || !game.GetCurrentTank())
        return;
    switch (data->kind) {
    case GAME_DATA_ANGLE: {
        const double angle = data->value / 100000.0;
        if (angle < 0 || angle >= 360) {
            PeerLines().log("Game: relayed angle %.5f out of range; dropped\n", angle);
            return;
        }
        game.Send(command::RelayedAngle{angle});
        return;
    }
    case GAME_DATA_POWER:
        if (data->value < 0 || data->value > MAX_RELAYED_POWER) {
            PeerLines().log("Game: relayed power %d out of range; dropped\n", int(data->value));
            return;
        }
        game.Send(command::RelayedPower{data->value});
        return;
    case GAME_DATA_WEAPON_SLOT:
        if (data->value < 0 || data->value >= inventoryCount(player)) {
            PeerLines().log("Game: relayed weapon slot %d out of range; dropped\n", int(data->value));
            return;
        }
        game.Send(command::RelayedWeapon{data->value});
        return;
    case GAME_DATA_MOVE_LEFT: game.Send(command::RelayedMove{-1}); return;
    case GAME_DATA_MOVE_RIGHT: game.Send(command::RelayedMove{1}); return;
    default: PeerLines().log("Unexpected Kelvador fluff or game data: %d\n", int(data->kind)); return;
    }
}

// The match ended itself, out of step with the other device: the player is told why and goes
// back to the lobby, which leaves the match.
void NetworkSession::TellOutOfStep(OutOfStep why)
{
    if (why == OutOfStep::No)
        return;
    cp_messageBox("Kelvador", why == OutOfStep::IncompatibleModel ? INCOMPATIBLE_MODEL : OUT_OF_STEP, true);
    getSceneManager().SwitchTo("LAN");
}
