// What the online service reports during a network match, which the network session of the
// match's mode (NetworkSession.h) takes once a frame, between the frame's steps: the other
// device's models and fire hints, the outcome of this device's sends, the connection of a
// local-network match, which a host offers again and a guest tries to regain, and what the
// backend tells an Internet match (GameOnlineInternet.cpp); and what this device relays to the
// other one. The other device's live aim and moves are the session's own, which sends them to
// the match as commands, and so are the message boxes: the session reads which send a refusal
// was for and shows its box, and the match spends the send's ticket at its next step. Hosting
// again is only asked of the service.
#include "Game.h"

#include "gameRandom.h"
#include "NetRandom.h"
#include "NetworkSession.h"
#include "game/effects/gameEffects.h"
#include "game/tanks/Tank.h"
#include "game/terrain/dirtFall.h"
#include "game/view/GameView.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/matchModelState.h"
#include "game/netmodel/modelWire.h"

#include "online/channel/OnlineServiceUpdate.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "online/messages/NetworkMessage.h"
#include "online/messages/matchMessages.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// A relayed angle changes the shown angle when it moves by this much.
constexpr double ANGLE_RELAY_STEP = 0.9;

std::shared_ptr<OnlineService> activeService()
{
    return OnlineServiceManager::instance().getService();
}

} // namespace

void Game::ProcessOnlineUpdates()
{
    cp_assertGameThread("Game::ProcessOnlineUpdates");
    if (!session || session->Mode() != getGameMode())
        session = NetworkSession::ForMode(getGameMode());
    if (session)
        session->Frame(*this);
}

void Game::ApplyServiceUpdate(OnlineService& service, const OnlineServiceUpdate& update)
{
    cp_assertGameThread("Game::ApplyServiceUpdate");
    switch (update.getKind()) {
    case OnlineServiceUpdate::Shutdown:
        // The service stopped (the window lost focus) and forgot its session: a peer's
        // messages are refused until it has logged in again, which needs no password.
        service.login(service.getUsername(), "");
        [[fallthrough]];
    case OnlineServiceUpdate::Disconnected:
        if (Network().connectionState == 4)
            return;
        if (service.isHost()) {
            Network().connectionState = 1;
            cp_log("Game: Restarting host\n");
            service.hostMatch(service.hostedUrl());
            cp_log("      Waiting for peer\n");
        } else {
            Network().connectionState = 2;
        }
        return;
    case OnlineServiceUpdate::PlayerJoined:
    case OnlineServiceUpdate::PlayerMetadata:
        if (Network().connectionState == 4)
            return;
        Network().connectionState = 0;
        if (service.isHost()) {
            service.answerWithModel();
            Send(command::StandAtModel{});
            Network().lanHintShown = false;
        }
        return;
    case OnlineServiceUpdate::GameModelSyncUpdate: SyncToRound(update); return;
    case OnlineServiceUpdate::MessageSendSuccess: {
        const AnsweredSend answered = SendAnsweredBy(update.getCommandId());
        if (answered.fireHint || answered.modelUpdate)
            Send(command::SendAnswered{update.getCommandId(), true});
        return;
    }
    case OnlineServiceUpdate::PushMessageReceived:
        if (const auto* push = update.get<onlineupdate::PushMessageReceived>()) {
            if (ProcessPushMessage(push->fields)) {
                service.requestGameState();
                speedFactor = 1.0;
            }
        }
        return;
    case OnlineServiceUpdate::InternetMatchUpdated:
        if (const InternetMatch* match = update.match())
            sharedInternetMatchList().merge(*match, true);
        return;
    case OnlineServiceUpdate::MatchMakerResult:
        TakeMatchMakerResult(service, update.get<onlineupdate::MatchMakerResult>()->result);
        return;
    default: return;
    }
}

AnsweredSend Game::SendAnsweredBy(const CommandId& id) const
{
    const NetworkHandOver& network = Network();
    AnsweredSend answered;
    answered.fireHint = network.fireHint.awaits(id);
    answered.fireWaiting = answered.fireHint && Records().fireState == FIRE_AWAITING_HINT;
    answered.modelUpdate = network.modelUpdate.awaits(id);
    return answered;
}

// Each send is answered once: an answer whose ticket was spent or replaced meanwhile changes
// nothing.
void Game::TakeSendAnswer(const CommandId& id, bool delivered)
{
    NetworkHandOver& network = Network();
    if (network.fireHint.redeem(id)) {
        network.fireHintAck = delivered ? 2 : 0;
        if (!delivered)
            GiveUpWaitingFire();
        else if (Records().fireState == FIRE_AWAITING_HINT)
            Fire(FIRE_LAUNCH);
    }
    if (network.modelUpdate.redeem(id)) {
        network.modelUpdateAck = delivered ? 2 : 0;
        if (delivered)
            network.internetHintShown = false;
    }
}

// This device's player aims or moves: the other device of a local-network match is told at
// once. Moves always; the angle, power and slot when they differ from what was last relayed
// for this player, which the model's latest entry of the player keeps.
void Game::RelayAim(int kind, double requested, double sent)
{
    cp_assertGameThread("Game::RelayAim");
    if (!Network().networked || !Network().liveMoves || currentPlayerRecord().type != PLAYER_LOCAL)
        return;
    const std::shared_ptr<OnlineService> service = activeService();
    if (!service)
        return;
    const int32_t side = currentTank() == 1 ? 3 : 2;
    const bool changed = KelvadorNetworkModel::instance().edit([&](MatchModelRecord& record) {
        ShotRecord& last = record.players[side].shot;
        switch (kind) {
        case GAME_DATA_ANGLE:
            if (std::fabs(last.angle - requested) < ANGLE_RELAY_STEP)
                return false;
            last.angle = requested;
            return true;
        case GAME_DATA_POWER:
            if (last.power == int32_t(requested))
                return false;
            last.power = int32_t(requested);
            return true;
        case GAME_DATA_WEAPON_SLOT:
            if (last.weaponSlot == int32_t(requested))
                return false;
            last.weaponSlot = int32_t(requested);
            return true;
        default: return true;
        }
    });
    if (!changed)
        return;
    const int32_t value = kind == GAME_DATA_ANGLE ? int32_t(sent * 100000) : int32_t(sent);
    if (std::shared_ptr<NetworkMessage> message = makeGameDataMessage(GameData{uint8_t(kind), value}))
        service->sendMessage(message);
}

// Both devices begin a networked shot from the same state, whatever each did while it waited
// for it. The poses are settled at once, so that the hint carries them: every tank's per-shot
// state reset, its pose as the wire carries it. The rest waits for the end of the step, which
// both devices reach alike however the shot was asked for (a hint at the start of a step, a
// person between two steps, the computer within one): the tanks at rest again with no velocity
// left of their last flight and their weapon slots as the model carries them, the own clocks of
// the dirt fall and of the plasma layers back to their start (a shot ends when its plasma is
// out, and a device that waited a step more for the shot would step its plasma a step apart;
// the launch starts the layers' clocks once more), and the generator at the model's seed of
// the round.
void Game::BeginNetworkShot()
{
    cp_assertGameThread("Game::BeginNetworkShot");
    ResetTanks();
    takeTankPosesAtWirePrecision();
    Network().networkShotPending = true;
}

void Game::SettleNetworkShot()
{
    cp_assertGameThread("Game::SettleNetworkShot");
    if (!Network().networkShotPending)
        return;
    Network().networkShotPending = false;
    ResetTanks();
    BeginShotOnRoundTerrain();
    ResetDirtFall();
    restartGamePlasmaClocks();
    for (int32_t i = 0; i < totalTanks(); ++i) {
        Tank* tank = getTank(i);
        // Moves that arrive late, or two at once, may leave a tank here in the air from a ledge
        // while it stood on the other device, or the other way round.
        tank->StandStill();
        // A player with no weapon left aims at no slot (-1), which the model carries as 0.
        tank->m_weaponNumber = std::clamp(tank->m_weaponNumber, 0, MODEL_WEAPONS - 1);
    }
    const uint32_t seed = KelvadorNetworkModel::instance().edit([](const MatchModelRecord& record) {
        return record.roundSeeds[std::clamp(int32_t(record.round), 0, MODEL_ROUNDS - 1)];
    });
    getGameRandom().SetSeed(seed);
}

// The current player on this device fires: the other device is told what is fired, and this
// device fires exactly the values the other one reads.
void Game::SendFireHint()
{
    cp_assertGameThread("Game::SendFireHint");
    const std::shared_ptr<OnlineService> service = activeService();
    Tank* tank = currentTankPtr();
    if (!Network().networked || Network().hintApplied || !service || !tank || currentPlayerRecord().type != PLAYER_LOCAL)
        return;
    BeginNetworkShot();
    ShotRecord shot;
    shot.fireX = tank->m_x;
    shot.fireY = tank->m_y;
    shot.fireOrientation = tank->m_orientation;
    shot.weaponSlot = std::max(tank->m_weaponNumber, 0);
    shot.moveUnits = tank->m_moveUnits;
    shot.angle = tank->m_angle;
    shot.power = int32_t(tank->m_power);
    tank->m_power = shot.power;
    FireHint hint;
    hint.round = uint8_t(GetCurrentRound());
    uint8_t* out = hint.shot.data();
    writeShotRecord(shot, out);
    const std::shared_ptr<NetworkMessage> message = makeFireHintMessage(hint);
    service->sendMessage(message);
    if (getGameMode() == GAME_MODE_INTERNET) {
        Network().fireHint = Ticket(message->getId());
        Network().fireHintAck = 0;
    }
}
