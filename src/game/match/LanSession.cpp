#include "NetworkSession.h"

#include "Game.h"

#include "online/channel/OnlineServiceUpdate.h"
#include "online/service/OnlineService.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "scene/SceneManager.h"

namespace {

// A guest's wait before its next attempt to regain the host grows by a second an attempt, to
// this many seconds.
constexpr int32_t MAX_RECONNECT_WAIT = 10;

} // namespace

LanSession::LanSession() : NetworkSession(GAME_MODE_LAN) {}

// The other player left the match on purpose (the left message comes after everything it sent,
// its last shot included): nobody will come back to it, so the player is told and goes back to
// the lobby rather than waiting. After the match's end it is what the other device does anyway.
bool LanSession::TakeOwnUpdate(Game&, OnlineService&, const OnlineServiceUpdate& update)
{
    if (update.getKind() != OnlineServiceUpdate::PlayerLeft)
        return false;
    if (Game::Records().phase == PHASE_GAME_OVER || Game::Network().connectionState == 4)
        return true;
    cp_log("Game: the other player left the match\n");
    Game::Network().connectionState = 4;
    cp_messageBox("Kelvador", "Your opponent has left the match.", true);
    getSceneManager().SwitchTo("LAN");
    return true;
}

// A guest that lost its host tries again after a wait that grows by a second with every
// attempt, to ten. The attempt is only asked of the service: its outcome comes as an update.
// A host that offers the match again says while its port is held by another program.
void LanSession::AfterUpdates(Game&, OnlineService& service, double seconds)
{
    NetworkHandOver& network = Game::Network();
    const bool sought = network.connectionState == 1 && service.hostPortSought();
    if (sought != network.portSought)
        cp_log(sought ? "Game: the match's port is held by another program; it is tried again\n"
                      : "Game: the match's port is no longer sought\n");
    network.portSought = sought;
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
