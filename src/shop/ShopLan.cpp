// The shop of a local-network match: both devices shop at once. The host draws the offer and
// sends the match model; the guest waits for it. Each device sends its own player's picks as
// game-data messages and applies the other's as they arrive, so both make the same twenty
// picks in the same order; the model carries the shop as the rounds -20 .. -1 and the lists
// taken into the match.
#include "Shop.h"

#include "ShopView.h"

#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/modelWire.h"

#include "online/channel/OnlineServiceUpdate.h"
#include "online/lan/LogBudget.h"
#include "online/messages/NetworkMessage.h"
#include "online/messages/matchMessages.h"
#include "online/netmodel/NetworkModel.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"

#include <algorithm>
#include <memory>

namespace {

// A pick of the other device animates as an automatic one, or a little slower.
constexpr double LAN_AUTO_SCROLL = 0.1, LAN_AUTO_FADE = 0.1, LAN_AUTO_FLIGHT = 0;
constexpr double REMOTE_SCROLL = 0.2, REMOTE_FADE = 0.2, REMOTE_FLIGHT = 0.6;

// What the other device sends, however much, makes a few lines a second.
LogBudget& updateLines()
{
    static LogBudget lines(20);
    return lines;
}

} // namespace

bool Shop::HasLanService()
{
    const std::shared_ptr<OnlineService> peer = OnlineServiceManager::instance().getService();
    return peer && !peer->isTurnBased();
}

void Shop::StartLan()
{
    const std::shared_ptr<OnlineService> peer = OnlineServiceManager::instance().getService();
    KelvadorNetworkModel::instance().clearPlayerInventories();
    updateLines().Renew();
    // A local-network match begins with its shop.
    peer->beginMatch();
    if (peer->isHost()) {
        cp_log("Shop: I am the host, sending model\n");
        state = SHOP_PICKING;
        BuildInventory();
        UpdateModel();
        peer->sendModelUpdate();
    } else {
        cp_log("Shop: I am not the host, waiting for model\n");
        state = SHOP_WAITING_FOR_MODEL;
    }
}

void Shop::SendPick(int32_t p, int32_t index)
{
    const std::shared_ptr<OnlineService> peer = OnlineServiceManager::instance().getService();
    if (!peer || players[p].type != PLAYER_LOCAL)
        return;
    const GameData pick{uint8_t(autoPick[p] ? GAME_DATA_SHOP_AUTO_PICK : GAME_DATA_SHOP_PICK), index};
    if (std::shared_ptr<NetworkMessage> message = makeGameDataMessage(pick))
        peer->sendMessage(message);
}

void Shop::ProcessLANUpdates()
{
    const std::shared_ptr<OnlineService> peer = OnlineServiceManager::instance().getService();
    if (!peer) {
        cp_messageBox("Error", "OnlineService is NULL!", true);
        LeaveFor("ONLINEMENU");
        return;
    }
    // The other device's next pick waits until this device has shown the pick before it, which
    // the pick would otherwise find still animating. Once the other device has begun the match,
    // what it sends is the game's, which the shop hands on within two updates.
    if (animating || view->IsAnimating() || matchBegunElsewhere)
        return;
    const std::shared_ptr<OnlineServiceUpdate> update = peer->updates.poll();
    if (!update)
        return;
    updateLines().log("Shop: Got LAN service update: %s\n", update->name());
    switch (update->getKind()) {
    case OnlineServiceUpdate::Shutdown:
        cp_messageBox("Shop", "Your opponent has disconnected.", false);
        LeaveFor("LAN");
        return;
    case OnlineServiceUpdate::PlayerLeft:
    case OnlineServiceUpdate::Disconnected:
        if (quitting)
            return;
        cp_messageBox("Shop", "Your opponent has disconnected.", true);
        LeaveFor("LAN");
        return;
    case OnlineServiceUpdate::GameModelSyncUpdate: {
        const auto message = update->message();
        if (!message)
            return;
        // A model of the match itself (its start, round 1, or later) or a fire hint comes from a
        // device that has left its shop: it waits for this device's game, which starts from the
        // shop's model. The other device can only have left once this one has all twenty picks
        // too; before that such a message belongs to no shop, and it is dropped so that the
        // shop goes on reading. Bytes of no model's size are no model at all, whatever round
        // they seem to carry: the shop reads them, and the reader's error ends the shop with
        // its way back.
        const size_t length = message->getPayloadLength();
        const bool modelSized = length == MODEL_PAYLOAD_SIZE || length == MODEL_PAYLOAD_SIZE_WITH_TERRAIN;
        if (message->getMessageType() != NetworkMessage::ADVANCE_GAME_STATE_MESSAGE ||
            (modelSized && modelPayloadRound(message->payloadBytes(), length) >= 1)) {
            if (picks < ALL_PICKED) {
                updateLines().log("Shop: a message of the match after %d picks, before the shop has ended; dropped\n",
                                  picks);
                return;
            }
            matchBegunElsewhere = true;
            peer->updates.push(update);
            return;
        }
        // The offer and the picks made so far are the host's to say, once, to a guest that waits
        // for them: a shop model from the guest, or a second one, would replace what this
        // device's player has and is offered. (Bytes of no model's size still end the shop.)
        if (modelSized && (peer->isHost() || state != SHOP_WAITING_FOR_MODEL)) {
            updateLines().log("Shop: a model of the shop from the other device after %d picks; dropped\n", picks);
            return;
        }
        TakeLanModel(*message);
        return;
    }
    case OnlineServiceUpdate::NonSyncGameUpdate:
        if (const auto message = update->message())
            TakeLanPick(*message);
        return;
    default: return;
    }
}

void Shop::TakeLanModel(const NetworkMessage& message)
{
    if (message.getMessageType() != NetworkMessage::ADVANCE_GAME_STATE_MESSAGE)
        return;
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    model.FromNetworkMessage(message);
    const auto record = std::make_unique<MatchModelRecord>(model.snapshot());
    state = SHOP_PICKING;
    picks = std::clamp(int32_t(record->round) + ALL_PICKED, 0, ALL_PICKED);
    for (int32_t p = 0; p < 2; ++p) {
        model.copyPlayerName(players[p], p);
        model.getPlayerInventory(players[p], p, record->round);
    }
    availableWeapons.clear();
    for (int32_t i = 0; i < ALL_PICKED - picks && i < MODEL_SHOP_WEAPONS; ++i)
        availableWeapons.push_back(record->shopWeapons[i]);
}

// The other device's pick: the row it took of the same offer. Only a pick of the other
// device's player, at its turn, of a row that is on offer, is taken.
void Shop::TakeLanPick(const NetworkMessage& message)
{
    const std::optional<GameData> pick = readGameData(message);
    if (!pick || (pick->kind != GAME_DATA_SHOP_PICK && pick->kind != GAME_DATA_SHOP_AUTO_PICK))
        return;
    const int32_t p = CurrentPicker();
    if (players[p].type != PLAYER_REMOTE || pick->value < 0 ||
        pick->value >= int32_t(availableWeapons.size())) {
        updateLines().log("Shop: pick of row %d out of turn or range; dropped\n", int(pick->value));
        return;
    }
    if (pick->kind == GAME_DATA_SHOP_AUTO_PICK)
        view->StartPickAnimation(pick->value, LAN_AUTO_SCROLL, LAN_AUTO_FADE, LAN_AUTO_FLIGHT);
    else
        view->StartPickAnimation(pick->value, REMOTE_SCROLL, REMOTE_FADE, REMOTE_FLIGHT);
    Pick(pick->value);
}
