// The statistics of an Internet match: the opponent's best shot against this device's user,
// which the match's end shows. The store is opened when the match starts and closed with it;
// a catch-up replay adds the points of the rounds it replays.
#include "Game.h"

#include "matchStats.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/netmodel/KelvadorNetworkModel.h"

#include "online/backend/ParseOnlineService.h"
#include "online/service/OnlineServiceManager.h"

#include <memory>

void Game::CleanOldStats()
{
    cleanOldMatchStats();
}

void Game::InitStats()
{
    stats.reset();
    const auto backend = std::dynamic_pointer_cast<ParseOnlineService>(OnlineServiceManager::instance().getService());
    if (!backend)
        return;
    stats = MatchStats::Open(backend->getUserId(), backend->getUsername());
    // The host plays first: the opponent is the model's second player.
    if (stats)
        stats->RebuildFromModel(KelvadorNetworkModel::instance(), backend->isHost() ? 1 : 0);
}

void Game::UpdateStats(int32_t points, int32_t weaponNumber)
{
    if (stats)
        stats->Update(points, weaponNumber);
}

int32_t Game::CurrentWeaponNumber()
{
    const Tank* tank = currentTankPtr();
    const Player& player = currentPlayerRecord();
    if (!tank || !playerWeapon(player, tank->m_weaponNumber))
        return -1;
    return player.inventory[tank->m_weaponNumber];
}
