// What the other device of a LAN match sends a running match: the input is a row of messages as
// the peer transport delivers them ([type][payload length, 16 bits big-endian][payload], the
// last one cut where the input ends). Each reaches the match as the update its type makes:
// models and fire hints go to the match's synchronisation (a model may take it to another
// round by replay), aim, power, slot and moves to the other player's tank; frames of the match
// run between them. The match is the game tests' pack on a seeded terrain, the first player on
// the other device, the second on this one. Properties: nothing throws or hangs; the model
// stays within its rounds; every tank stands somewhere and aims, powers and picks its weapon
// within what a tank holds.
#include "game/netmodel/KelvadorNetworkModel.h"

#include "common/commonTiming.h"
#include "core/formats/descramble.h"
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "objects/weaponObjects.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/messages/NetworkMessage.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"
#include "weapons/script/WeapScript.h"

#include "../../online/lan/idlePeerService.h"
#include "fuzz/fuzzing.h"
#include "fuzz/peerMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Frames of 4 ms after each message; a shot a hint fires need not end within them.
constexpr int32_t kFramesPerMessage = 150;
constexpr size_t kMostMessages = 24;

std::shared_ptr<IdlePeerService> g_peer;

// The game tests' pack, scrambled as the game's data files are.
void installTestPack()
{
    std::ifstream in(std::filesystem::path(GAME_FIXTURES) / "testpack.wep", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    scrambleBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    std::filesystem::create_directories("weapdata");
    std::ofstream("weapdata/weaplist.wep", std::ios::binary) << bytes;
    loadWeaponPacks("weapdata\\");
}

// The lobby has named both players in the model and the shop has handed over ten shells each:
// the model stands at round 0 and the match starts from it.
void startMatch(KelvadorNetworkModel& model)
{
    resetPlayers();
    const char* names[2] = {"ANN", "BOB"};
    for (int p = 0; p < 2; ++p) {
        Player& player = playerRecord(p);
        std::strcpy(player.name, names[p]);
        player.color = 4 + 2 * p;
        player.type = p == 0 ? PLAYER_REMOTE : PLAYER_LOCAL;
        player.inventoryCount = INVENTORY_SLOTS;
        std::fill(std::begin(player.inventory), std::end(player.inventory), 0);
    }
    model.setIncludeTerrainData(true);
    model.edit([](MatchModelRecord& record) {
        std::fill(std::begin(record.matchSettings), std::end(record.matchSettings), 0);
        record.matchSettings[SETTING_WIND_SPEED] = 2;
        record.matchSettings[SETTING_WIND_VARIABILITY] = 3;
        record.matchSettings[SETTING_WIND_CHANGE] = 1;
        for (int p = 0; p < 2; ++p)
            for (ModelPlayer* entry : {&record.players[p], &record.players[2 + p]}) {
                std::strcpy(entry->name, playerRecord(p).name);
                entry->color = playerRecord(p).color;
                entry->weaponCount = INVENTORY_SLOTS;
                std::fill(std::begin(entry->weapons), std::end(entry->weapons), 0);
            }
        record.round = 0;
        record.localPlayerIndex = 1;
    });
    seedGameRandomLocally();
    // A match with an online service puts its start into the model by itself: round 1.
    getGame().Init();
}

bool tankWithinMatch(const Tank& tank, const Player& player)
{
    return std::isfinite(tank.m_x) && std::isfinite(tank.m_y) && tank.m_angle >= 0 && tank.m_angle <= 360 &&
           tank.m_power >= 0 && tank.m_power <= 100 && tank.m_weaponNumber >= -1 &&
           tank.m_weaponNumber < std::max(inventoryCount(player), 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::current_path(fuzzFolders().Data());
    cp_setAppName("Kelvador Fuzz");
    // A match runs in an active application; an inactive one pauses at its next step.
    cp_getAppDelegate().appActiveFlag = true;
    getWeapScript().Init();
    initTrigTables();
    installGameScripting();
    installWeaponObjects();
    installTestPack();
    setGameMode(GAME_MODE_LAN);
    resetLocalSettings();
    setFixedMatchSeed(4711);
    addRandomSeedListener(&KelvadorNetworkModel::instance());
    // This device is the guest of the match, for the whole run.
    g_peer = std::make_shared<IdlePeerService>("gamesync");
    OnlineServiceManager::instance().setService(g_peer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (totalWeapons() != 1)
        fuzzRequire(false, "the test pack is loaded");
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    startMatch(model);
    while (g_peer->updates.poll()) {
    }

    forEachPeerMessage(data, size, kMostMessages, [&](const std::shared_ptr<OnlineServiceUpdate>& update) {
        if (update)
            g_peer->updates.push(update);
        for (int32_t frame = 0; frame < kFramesPerMessage; ++frame) {
            getCommonFrameTimer().elapsed = 4;
            getGame().Update();
        }
        const int16_t round = model.snapshot().round;
        fuzzRequire(round >= -MODEL_ROUNDS && round <= MODEL_ROUNDS, "the model stays within its rounds");
        for (int p = 0; p < 2; ++p) {
            const Tank* tank = getTank(p);
            fuzzRequire(tank != nullptr, "both tanks stay in the match");
            fuzzRequire(tankWithinMatch(*tank, playerRecord(p)), "every tank stays within what a tank holds");
        }
    });
    getGame().Terminate();
    return 0;
}
