// The shop of an Internet match: each device shops alone. The shop waits for the backend
// client's copy of the match, seeds the shared generator from the player and the match, and
// asks nothing itself: the online menu has already asked for the match's stored state, whose
// answer tells whose shop this is. The first player shops while the match is being set up (no
// state stored yet); the second once the first player's opening shot is stored (round 2). The
// opponent's side is taken automatically as a discard pile; the opponent's real weapons come
// from the model when the shop ends.
#include "Shop.h"

#include "ShopView.h"

#include "game/match/Game.h"
#include "game/match/NetRandom.h"
#include "game/match/gameRandom.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/modelPlayerMetadata.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "online/messages/NetworkMessage.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "platform/cp_time.h"
#include "weapons/packs/weaponlist.h"

#include <boost/property_tree/ptree.hpp>

#include <vector>

namespace {

constexpr const char* kConnectionError =
    "Kelvador cannot connect to the server. Check internet connection or try again later.";
// The backend client takes the match the online menu handed it on its worker, which is quick;
// a service that never does leaves the shop after this many tries of 16 ms (5 s).
constexpr int kMatchWaitTries = 312;
// Below this many weapons in play the offer comes from the first weapons of the list, as the
// opponent's device would draw it.
constexpr int kLeastOnlineWeapons = 30;

} // namespace

bool Shop::IsInternetMatch() const
{
    return getGameMode() == GAME_MODE_INTERNET;
}

uint32_t Shop::InternetShopSeed(const std::string& text)
{
    uint32_t seed = 1;
    for (size_t i = 0; i < text.size(); ++i)
        seed += uint32_t(i) * uint32_t(int32_t(int8_t(text[i])));
    return seed;
}

bool Shop::InitInternet()
{
    const std::shared_ptr<OnlineService> active = OnlineServiceManager::instance().getService();
    if (!active || !active->isTurnBased())
        return false;
    service = active;
    state = SHOP_WAITING_FOR_MODEL;
    std::shared_ptr<InternetMatch> match;
    for (int attempt = 0; attempt < kMatchWaitTries; ++attempt) {
        match = service->getCurrentMatch();
        if (match && !match->id.empty() && match->id == currentInternetMatchId())
            break;
        match.reset();
        cp_sleep(16);
    }
    if (!match) {
        cp_log("Shop: the online service never took the match %s\n", currentInternetMatchId().c_str());
        LeaveForOnlineMenu("Connection Error", kConnectionError);
        return true;
    }
    getGameRandom().SetSeed(InternetShopSeed(service->getUsername() + match->id + match->createdAt));
    return true;
}

bool Shop::BuildInternetOffer(const InternetMatch& match)
{
    // Every number is read before a flag changes, so a broken list changes none.
    std::vector<int> listed;
    try {
        for (const auto& entry : match.localMetadata().get_child("availableWeapons"))
            listed.push_back(entry.second.get_value<int>());
    } catch (const boost::property_tree::ptree_error& error) {
        cp_log("Error restoring shop inventory, property error %s\n", error.what());
        return false;
    }
    for (int n = 0; n < totalWeapons(); ++n)
        if (WEAPLIST_STRUCT* weapon = getWeapon(n))
            weapon->removedFlag = true;
    for (int n : listed) {
        WEAPLIST_STRUCT* weapon = n >= 0 && n < totalWeapons() ? getWeapon(n) : nullptr;
        if (weapon)
            weapon->removedFlag = false;
        else
            cp_log("available weapon %i out of range\n", n);
    }
    if (totalActiveWeapons() >= kLeastOnlineWeapons)
        return false;
    for (int32_t i = 0; i < OFFER_SIZE; ++i) {
        const int32_t n = commonNetRndAt(kLeastOnlineWeapons, __FILE__, __LINE__);
        availableWeapons.push_back(getWeapon(n) ? n : 0);
    }
    return true;
}

void Shop::ProcessInternetUpdates()
{
    if (!service) {
        LeaveForOnlineMenu("Error", "OnlineService is null!");
        return;
    }
    const std::shared_ptr<InternetMatch> match = service->getCurrentMatch();
    if (!match || match->id.empty())
        return;
    const std::shared_ptr<OnlineServiceUpdate> update = service->updates.poll();
    if (!update)
        return;
    const int32_t kind = update->getKind();
    if (kind != OnlineServiceUpdate::MessageSendFailure)
        cp_log("Shop: Got online service update: %s\n", update->name());
    if (match->id != currentInternetMatchId()) {
        cp_log("Shop: got old match update. Old match id: %s, active match id: %s\n", match->id.c_str(),
               currentInternetMatchId().c_str());
        return;
    }
    switch (kind) {
    case OnlineServiceUpdate::LoggedOut:
        cp_log("Shop: Logged out!\n");
        LeaveForOnlineMenu("Session Expired", "Your session has expired. Please log in again.");
        return;
    case OnlineServiceUpdate::MatchSet: {
        const InternetMatch* set = update->match();
        if (set && set->id != currentInternetMatchId()) {
            cp_log("Shop: Got MatchSet with invalid match id!\n");
            LeaveForOnlineMenu("Connection Error", kConnectionError);
        }
        return;
    }
    case OnlineServiceUpdate::GameModelSyncUpdate: {
        const auto message = update->message();
        if (!message)
            return;
        if (message->getMessageType() == NetworkMessage::GAME_PARTIAL_STATE_MESSAGE)
            heldForNextScene.push_back(update);
        else
            InternetModelArrived(*message, *match);
        return;
    }
    case OnlineServiceUpdate::GameModelRequestFailed: {
        InternetModelRequestFailed(update->get<onlineupdate::GameModelRequestFailed>()->status, *match);
        return;
    }
    // Answers to the online menu's requests and the game's status check stay for the scenes
    // that asked.
    case OnlineServiceUpdate::MatchMakerResult:
    case OnlineServiceUpdate::PushMessageReceived:
    case OnlineServiceUpdate::InternetMatchUpdated: heldForNextScene.push_back(update); return;
    default: return;
    }
}

void Shop::InternetModelArrived(const NetworkMessage& message, const InternetMatch& match)
{
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    model.FromNetworkMessage(message);
    const int32_t round = model.snapshot().round;
    const bool first = match.localIsPlayer1;
    if (round < 1 && !first) {
        LeaveForOnlineMenu("Sorry", "Please wait for your turn to pick weapons.");
        return;
    }
    if (round == 2 && !first) {
        initModelPlayerFromMetadata(model, 1, match.localMetadata());
        initModelPlayerFromMetadata(model, 0, match.opponentMetadata());
        model.copyPlayerName(playerRecord(0), 0);
        model.copyPlayerName(playerRecord(1), 1);
        localIsSecond = true;
        players[0] = playerRecord(1);
        players[1] = playerRecord(0);
        for (Player& player : players) {
            for (int32_t& entry : player.inventory)
                entry = -1;
            player.inventoryCount = 0;
        }
        BeginInternetPicking(match);
        return;
    }
    // The shop itself is never stored: a model from before the match's start has no weapons
    // of this player, who shops now.
    if (round < 0) {
        cp_log("Shop: the stored match has not started (round %i); shopping anew\n", round);
        BeginInternetPicking(match);
        return;
    }
    initModelPlayerFromMetadata(model, first ? 0 : 1, match.localMetadata());
    initModelPlayerFromMetadata(model, first ? 1 : 0, match.opponentMetadata());
    model.copyPlayerName(playerRecord(0), 0);
    model.copyPlayerName(playerRecord(1), 1);
    // This device has shopped already: the match goes on from the model.
    picks = round + ALL_PICKED;
}

void Shop::InternetModelRequestFailed(int status, const InternetMatch& match)
{
    if (match.status == MATCH_INITIALIZING && match.localIsPlayer1) {
        BeginInternetPicking(match);
        return;
    }
    if (status == 404) {
        LeaveForOnlineMenu("Match Expired", "This match has expired.");
        resetSharedInternetMatchList();
    } else {
        LeaveForOnlineMenu("Connection Error", kConnectionError);
    }
}

void Shop::BeginInternetPicking(const InternetMatch& match)
{
    BuildInventory();
    state = SHOP_INTERNET_PICKING;
    picks = 0;
    // The opponent's side shows as a white discard pile.
    players[1].color = 1;
    autoPick[1] = true;
    if (match.random) {
        if (view)
            view->ShowAutoMatchTip();
        autoPick[0] = true;
    }
}

void Shop::UpdateModel()
{
    cp_assertGameThread("Shop::UpdateModel");
    const std::shared_ptr<InternetMatch> match = service ? service->getCurrentMatch() : nullptr;
    const bool settingUp = match && match->status == MATCH_INITIALIZING;
    const bool keepRound = state == SHOP_INTERNET_PICKING && service && !service->isHost();
    const bool lan = getGameMode() == GAME_MODE_LAN && HasLanService();
    const int32_t lanRound = picks < ALL_PICKED ? picks - ALL_PICKED : 0;
    KelvadorNetworkModel::instance().edit([&](MatchModelRecord& record) {
        for (int32_t p = 0; p < 2; ++p) {
            // The opponent's list in an Internet shop is only the discard pile.
            if (state == SHOP_INTERNET_PICKING && players[p].type != PLAYER_LOCAL)
                continue;
            const int32_t side = p ^ int32_t(localIsSecond);
            ModelPlayer& start = record.players[side];
            ModelPlayer& now = record.players[2 + side];
            for (int32_t i = 0; i < MODEL_WEAPONS; ++i)
                start.weapons[i] = now.weapons[i] = players[p].inventory[i];
            start.weaponCount = MODEL_WEAPONS;
            now.weaponCount = players[p].inventoryCount;
        }
        for (int32_t i = 0; i < MODEL_SHOP_WEAPONS; ++i)
            record.shopWeapons[i] = size_t(i) < availableWeapons.size() ? availableWeapons[size_t(i)] : -1;
        if (settingUp && !keepRound)
            record.round = 0;
        if (lan)
            record.round = int16_t(lanRound);
    });
    if (lan)
        cp_log("Shop LAN UpdateModel: model.round: %i\n", lanRound);
}

void Shop::LeaveForOnlineMenu(const char* title, const char* text)
{
    cp_messageBox(title, text, true);
    LeaveFor("ONLINEMENU");
}
