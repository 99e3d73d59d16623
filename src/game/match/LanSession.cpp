#include "NetworkSession.h"

#include "Game.h"

#include "online/service/OnlineService.h"
#include "platform/cp_log.h"

namespace {

// A guest's wait before its next attempt to regain the host grows by a second an attempt, to
// this many seconds.
constexpr int32_t MAX_RECONNECT_WAIT = 10;

} // namespace

LanSession::LanSession() : NetworkSession(GAME_MODE_LAN) {}

// A guest that lost its host tries again after a wait that grows by a second with every
// attempt, to ten. The attempt is only asked of the service: its outcome comes as an update.
void LanSession::AfterUpdates(Game&, OnlineService& service, double seconds)
{
    NetworkHandOver& network = Game::Network();
    if (network.connectionState != 2)
        return;
    network.reconnectCountdown -= seconds;
    if (network.reconnectCountdown > 0)
        return;
    if (network.reconnectAttempts < MAX_RECONNECT_WAIT)
        ++network.reconnectAttempts;
    cp_log("Game: Attempting to reconnect to host\n");
    if (service.joinMatch(service.hostedUrl())) {
        network.connectionState = 3;
        cp_log("      waiting for connection\n");
    }
    network.reconnectCountdown = network.reconnectAttempts;
}
