// What the other device sends a guest's LAN shop: the input is a row of messages as the peer
// transport delivers them ([type][payload length, 16 bits big-endian][payload], the last one cut
// where the input ends), each handed to the shop as the update its type makes, with frames of
// the shop between them. Properties: nothing throws or hangs; the picks, the offer and both
// players' lists stay within what a match holds, with only weapons there are.
#include "game/netmodel/KelvadorNetworkModel.h"

#include "common/commonTiming.h"
#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/messages/NetworkMessage.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_log.h"
#include "shop/Shop.h"
#include "weapons/packs/weaponlist.h"

#include "../../online/lan/idlePeerService.h"
#include "fuzz/fuzzing.h"
#include "fuzz/peerMessages.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int32_t kWeapons = 24;
// Frames of 16 ms after each message: long enough for a remote pick's animation to end.
constexpr int32_t kFramesPerMessage = 90;
constexpr size_t kMostMessages = 48;

std::shared_ptr<IdlePeerService> g_peer;

bool isWeapon(int32_t id)
{
    return id >= -1 && id < kWeapons;
}

bool withinMatch(const Player& player)
{
    if (player.inventoryCount < 0 || player.inventoryCount > INVENTORY_SLOTS)
        return false;
    for (int32_t weapon : player.inventory)
        if (!isWeapon(weapon))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::current_path(fuzzFolders().Data());
    cp_setAppName("Kelvador Fuzz");
    for (int32_t id = 0; id < kWeapons; ++id) {
        WEAPLIST_STRUCT* added = nullptr;
        const std::string name = "weapon " + std::to_string(id);
        loadWeaponConfig("}", name.c_str(), id, &added);
        if (added)
            added->weight = 1 + id % 5;
    }
    // The guest's transport, for the whole run: a service stopped and set again would cost every
    // input the wait of its stop.
    g_peer = std::make_shared<IdlePeerService>("lanshop");
    OnlineServiceManager::instance().setService(g_peer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setGameMode(GAME_MODE_LAN);
    while (g_peer->updates.poll()) {
    }
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    model.reset();
    model.setIncludeTerrainData(true);
    resetPlayers();
    playerRecord(0).type = PLAYER_REMOTE; // the host
    playerRecord(1).type = PLAYER_LOCAL;
    Shop& shop = getShop();
    shop.Init();

    forEachPeerMessage(data, size, kMostMessages, [&](const std::shared_ptr<OnlineServiceUpdate>& update) {
        if (update)
            g_peer->updates.push(update);
        for (int32_t frame = 0; frame < kFramesPerMessage; ++frame) {
            // This device's player asks for quick picks in its turn, so the shop goes on
            // whenever the host's picks come.
            shop.QuickPick();
            getCommonFrameTimer().elapsed = 16;
            shop.Update();
        }
        fuzzRequire(shop.GetPicks() >= 0 && shop.GetPicks() <= Shop::FINISHED, "the picks count within the shop");
        fuzzRequire(int32_t(shop.GetAvailableWeapons().size()) <= Shop::OFFER_SIZE, "the offer fits the shop");
        for (int32_t weapon : shop.GetAvailableWeapons())
            fuzzRequire(isWeapon(weapon), "only weapons there are are offered");
        fuzzRequire(withinMatch(shop.GetPlayer(0)) && withinMatch(shop.GetPlayer(1)),
                    "both lists hold at most ten weapons there are");
    });
    shop.Terminate();
    return 0;
}
