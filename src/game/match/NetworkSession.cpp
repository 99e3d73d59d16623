#include "NetworkSession.h"

#include "Game.h"

#include "common/commonTiming.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"

std::unique_ptr<NetworkSession> NetworkSession::ForMode(int mode)
{
    switch (mode) {
    case GAME_MODE_LAN: return std::make_unique<LanSession>();
    case GAME_MODE_INTERNET: return std::make_unique<InternetSession>();
    default: return nullptr;
    }
}

void NetworkSession::Frame(Game& game)
{
    cp_assertGameThread("NetworkSession::Frame");
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    MatchRecords& records = Game::Records();
    // A shot, a replay catching up or a launch under way is played out first: what arrives
    // waits for the match to stand still again, as the other device's did when it sent it.
    if (!service || records.phase == PHASE_CATCHING_UP || records.shotInProgress ||
        (records.phase == PHASE_FIRING && records.fireState != FIRE_AWAITING_HINT))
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
            game.ProcessNonSyncUpdate(*update);
            continue;
        }
        cp_log("Game: Got online service update: %s\n", update->name());
        game.ApplyServiceUpdate(*service, *update);
        break;
    }
    AfterUpdates(game, *service, timer.elapsed / 1000.0);
}
