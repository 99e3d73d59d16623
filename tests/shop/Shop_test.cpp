/*
 * Plays the shop through with people, computer players and a networked opponent, and checks the
 * offer, the picks and the inventories handed to the game. A test loads a small weapon list, says
 * who plays each side, calls Init and then moves the shop on by setting the shared frame timer and
 * calling Update. Results are read from the shop, the player records, the scene manager's next
 * scene and the main log. Because these objects outlive a test, the fixtures reset them around it.
 * The network tests add a service that delivers updates from the test and records what the shop
 * sends.
 */
#include "../weapons/WeapScriptFixture.h"
#include "../online/TestService.h"

#include "common/commonTiming.h"
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/match/NetRandom.h"
#include "game/tanks/Player.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/messages/matchMessages.h"
#include "online/service/OnlineServiceManager.h"
#include "scene/SceneManager.h"
#include "shop/Shop.h"
#include "support/StillClock.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The fixture leaves the weapon list empty and the players reset. A test fills the list with
// Weapons and chooses the sides with Types before it calls Init, since the shop works from both.
class ShopTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        initTrigTables();
        installGameScripting();
        freeWeaponList();
        resetPlayers();
        setGameMode(GAME_MODE_COMPUTER);
        setMatchSetting(SETTING_TERRAIN_TYPE, 4);
        setFixedMatchSeed(2024);
        getGameRandom().SetSeed(2024);
        getSceneManager().Forget(&getGame());
    }
    void TearDown() override
    {
        shop().Terminate();
        getGame().Terminate();
        // Otherwise the game would stay named as the next scene, and RunShop in the next test
        // would return before its first frame.
        getSceneManager().Forget(&getGame());
        freeWeaponList();
        setFixedMatchSeed(0);
        WeapScriptTest::TearDown();
    }

    static Shop& shop() { return getShop(); }

    // Weapons of these weights, numbered in this order.
    static void Weapons(const std::vector<int32_t>& weights)
    {
        for (int32_t weight : weights) {
            WEAPLIST_STRUCT* added = nullptr;
            // totalWeapons is read before the load adds the weapon, so numbers follow the list: on
            // an empty list, Weapons({5, 9}) makes weapon 0 weigh 5 and weapon 1 weigh 9.
            const std::string name = "weapon " + std::to_string(totalWeapons());
            loadWeaponConfig("}", name.c_str(), totalWeapons(), &added);
            ASSERT_NE(added, nullptr);
            added->weight = weight;
        }
    }

    static void Types(int32_t first, int32_t second)
    {
        playerRecord(0).type = first;
        playerRecord(1).type = second;
    }

    // Frames of 16 ms until the shop has switched to the game, or the limit.
    static void RunShop(int32_t frames = 20000)
    {
        // 20000 frames are 320 seconds of shop time. The loop ends the same way at the limit as at
        // the switch, so a caller that needs the switch checks the next scene itself.
        for (int32_t i = 0; i < frames && std::string(getSceneManager().GetNextSceneName()) != "GAME"; ++i) {
            getCommonFrameTimer().elapsed = 16;
            shop().Update();
        }
    }

    static std::vector<int32_t> Inventory(const Player& player)
    {
        return std::vector<int32_t>(player.inventory, player.inventory + player.inventoryCount);
    }

    // The weight of every weapon of the inventory.
    static std::vector<int32_t> Weights(const Player& player)
    {
        std::vector<int32_t> weights;
        for (int32_t n : Inventory(player))
            weights.push_back(getWeapon(n)->weight);
        return weights;
    }
};

TEST_F(ShopTest, TheOfferIsTwentyDrawsOfTheSharedGeneratorWithoutRemovedWeapons)
{
    Weapons({1, 2, 3, 4, 5, 6, 7});
    getWeapon(2)->removedFlag = true;
    // Init draws the offer from the shared generator, so the seed is set just before it. Setting
    // 31 again before BuildInventory has to give the same twenty draws.
    getGameRandom().SetSeed(31);
    shop().Init();
    const std::vector<int32_t> first = shop().GetAvailableWeapons();
    ASSERT_EQ(first.size(), 20u) << "fewer weapons than the offer repeat";
    for (int32_t n : first)
        EXPECT_NE(n, 2);
    EXPECT_NE(MainLog().find("Shop: offer"), std::string::npos);

    getGameRandom().SetSeed(31);
    shop().BuildInventory();
    EXPECT_EQ(shop().GetAvailableWeapons(), first) << "the same seed, the same offer on both devices";
}

TEST_F(ShopTest, TheComputerTakesTheHeaviestAfterThePersonAndTiesGoToTheEarlier)
{
    Weapons({5, 9, 1, 9, 3, 7, 2, 8, 4, 6});
    Types(PLAYER_LOCAL, PLAYER_COMPUTER);
    shop().Init();
    RunShop(100);
    EXPECT_EQ(shop().GetPicks(), 0) << "the person picks first";

    for (int32_t pick = 0; pick < 20; pick += 2) {
        ASSERT_EQ(shop().CurrentPicker(), 0);
        std::vector<int32_t> left = shop().GetAvailableWeapons();
        // The person takes the last row, which leaves the other rows where they were. Dropping the
        // last entry of left therefore gives exactly the list the computer chooses from.
        shop().Pick(int32_t(left.size()) - 1);
        left.pop_back();
        // The heaviest weapon still offered, the earlier row of equals.
        size_t heaviest = 0;
        // Only a heavier weapon replaces the best so far. Weapons 1 and 3 both weigh 9, so the one
        // in the earlier row wins, whatever its number.
        for (size_t i = 1; i < left.size(); ++i)
            if (getWeapon(left[i])->weight > getWeapon(left[heaviest])->weight)
                heaviest = i;
        // Frames until the person's pick counted and the computer's did too.
        for (int32_t i = 0; i < 2000 && shop().GetPicks() < pick + 2; ++i) {
            getCommonFrameTimer().elapsed = 16;
            shop().Update();
        }
        ASSERT_GE(shop().GetPicks(), pick + 2);
        const Player& computer = shop().GetPlayer(1);
        EXPECT_EQ(computer.inventory[computer.inventoryCount - 1], left[heaviest]) << "pick " << pick + 1;
    }
    RunShop();
    EXPECT_STREQ(getSceneManager().GetNextSceneName(), "GAME");
    EXPECT_EQ(playerRecord(0).inventoryCount, 10);
    EXPECT_EQ(playerRecord(1).inventoryCount, 10);
    EXPECT_EQ(Inventory(playerRecord(1)), Inventory(shop().GetPlayer(1))) << "the game takes the picks";
}

TEST_F(ShopTest, QuickPickForBothPersonsMakesEveryPickHeaviestFirst)
{
    Weapons({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    setGameMode(GAME_MODE_HOTSEAT);
    Types(PLAYER_LOCAL, PLAYER_LOCAL);
    shop().Init();
    shop().QuickPick();
    EXPECT_TRUE(shop().IsAutoPicking(0));
    EXPECT_TRUE(shop().IsAutoPicking(1));
    // The fast animation: twenty picks in a few seconds.
    RunShop(20 * 40);
    EXPECT_STREQ(getSceneManager().GetNextSceneName(), "GAME");
    for (int32_t p = 0; p < 2; ++p) {
        std::vector<int32_t> weights = Weights(playerRecord(p));
        EXPECT_EQ(weights.size(), 10u);
        // Read from the back, the weights must not fall, so from the front they go from heaviest
        // to lightest. Equal neighbours are allowed because a weapon can be offered more than
        // once.
        EXPECT_TRUE(std::is_sorted(weights.rbegin(), weights.rend())) << "player " << p;
    }
    EXPECT_GE(Weights(playerRecord(0)).front(), Weights(playerRecord(1)).front());
}

TEST_F(ShopTest, QuickPickIsOnlyForAPersonsTurn)
{
    Weapons({1, 2, 3});
    Types(PLAYER_COMPUTER, PLAYER_LOCAL);
    shop().Init();
    shop().QuickPick();
    EXPECT_FALSE(shop().IsAutoPicking(0));
    EXPECT_FALSE(shop().IsAutoPicking(1));
}

TEST_F(ShopTest, AListWithNothingToOfferEndsTheShopWithEmptyInventories)
{
    Weapons({4});
    // The only weapon is out of play, so there is nothing to draw. The shop has to go on to the
    // game by itself within ten frames instead of waiting for picks.
    getWeapon(0)->removedFlag = true;
    Types(PLAYER_COMPUTER, PLAYER_COMPUTER);
    shop().Init();
    EXPECT_TRUE(shop().GetAvailableWeapons().empty());
    RunShop(10);
    EXPECT_STREQ(getSceneManager().GetNextSceneName(), "GAME");
    EXPECT_EQ(playerRecord(0).inventoryCount, 0);
    EXPECT_NE(MainLog().find("Shop: the weapon list has no weapon to offer"), std::string::npos);
}

// From the shop to the end of the match, with no person: the offer, the picks and every
// shot's state as the log gives them.
std::vector<std::string> PlayComputerMatch(const std::string& log)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        // Only the part from the mark on is kept, so whatever the log writes before it on the line
        // cannot make two equal runs differ.
        for (const char* mark : {"Shop: offer", "Shop: player", "match state hash: "}) {
            const size_t at = line.find(mark);
            if (at != std::string::npos)
                lines.push_back(line.substr(at));
        }
        start = end + 1;
    }
    return lines;
}

TEST_F(ShopTest, ASeededComputerMatchFromTheShopRepeatsItself)
{
    Weapons({3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7});
    std::vector<std::string> runs[2];
    for (std::vector<std::string>& run : runs) {
        // The log keeps growing over both runs, so each run reads only from where it began.
        const size_t logStart = MainLog().size();
        resetPlayers();
        Types(PLAYER_COMPUTER, PLAYER_COMPUTER);
        playerRecord(0).difficulty = 2;
        playerRecord(1).difficulty = 8;
        // Both runs start from reset players and a newly seeded generator. Anything carried over
        // from the first, such as how far the generator had advanced, could make the second
        // differ.
        seedGameRandomLocally();
        shop().Init();
        RunShop();
        ASSERT_STREQ(getSceneManager().GetNextSceneName(), "GAME");
        shop().Terminate();
        // With the game still named as the next scene, RunShop in the second run would stop at
        // once, without a single pick.
        getSceneManager().Forget(&getGame());
        getGame().Init();
        getGame().SetSpeedFactor(20);
        for (int32_t i = 0; i < 100000 && getGame().GetPhase() != PHASE_GAME_OVER; ++i) {
            getCommonFrameTimer().elapsed = 16;
            getGame().Update();
        }
        EXPECT_EQ(getGame().GetPhase(), PHASE_GAME_OVER);
        getGame().Terminate();
        run = PlayComputerMatch(MainLog().substr(logStart));
    }
    EXPECT_EQ(runs[0].size(), 1u + 20u + 20u) << "the offer, twenty picks and twenty shots";
    EXPECT_EQ(runs[0], runs[1]);
    // scripts/determinism compares this record between builds of two optimisation levels.
    if (const char* record = std::getenv("KELVADOR_MATCH_RECORD")) {
        std::ofstream file(record);
        for (const std::string& line : runs[0])
            file << line << '\n';
    }
}

} // namespace

namespace {

// The peer transport of a local-network match, as the shop sees it: updates pushed by the
// test, messages recorded.
class LanShopTest : public ShopTest {
protected:
    std::shared_ptr<TestService> service = std::make_shared<TestService>();

    void SetUp() override
    {
        ShopTest::SetUp();
        setGameMode(GAME_MODE_LAN);
        OnlineServiceManager::instance().setService(service);
    }
    void TearDown() override
    {
        OnlineServiceManager::instance().stopService();
        OnlineServiceManager::instance().waitForStoppedServices();
        KelvadorNetworkModel::instance().reset();
        ShopTest::TearDown();
    }
    void Receive(OnlineServiceUpdate::Kind kind, std::shared_ptr<NetworkMessage> message)
    {
        // Naming the first branch a Record gives both branches of the conditional one type, to
        // which the second converts. Any kind other than NonSyncGameUpdate is sent as a
        // GameModelSyncUpdate.
        service->updates.push(std::make_shared<OnlineServiceUpdate>(
            kind == OnlineServiceUpdate::NonSyncGameUpdate ? OnlineServiceUpdate::Record(onlineupdate::NonSyncGameUpdate{message})
                                                           : onlineupdate::GameModelSyncUpdate{message}));
    }
    static void Frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            getCommonFrameTimer().elapsed = 16;
            shop().Update();
        }
    }
};

} // namespace

// The guest takes the host's offer and the picks made so far from the model, sends its own
// player's picks by row and takes the host's as they come; a pick out of turn is dropped.
TEST_F(LanShopTest, AGuestTakesTheHostsShopFromTheModelAndThePicksAsTheyCome)
{
    Weapons(std::vector<int32_t>(20, 1));
    Types(PLAYER_REMOTE, PLAYER_LOCAL);
    shop().Init();
    EXPECT_EQ(shop().GetState(), SHOP_WAITING_FOR_MODEL);
    Frames(30);
    EXPECT_EQ(shop().GetPicks(), 0) << "a guest without the offer waits for it";

    // The host's model after five picks: round -15.
    KelvadorNetworkModel host;
    // This model is the test's own and not the shared instance, so the shop can learn the host's
    // state only from the message.
    host.edit([](MatchModelRecord& record) {
        // Below zero the round counts the picks still to come: twenty less the three and two made
        // here leaves fifteen.
        record.round = -15;
        for (int32_t i = 0; i < MODEL_SHOP_WEAPONS; ++i)
            record.shopWeapons[i] = i;
        const int32_t picked[2] = {3, 2};
        for (int32_t p = 0; p < 2; ++p) {
            ModelPlayer& entry = record.players[2 + p];
            entry.weaponCount = picked[p];
            std::fill(std::begin(entry.weapons), std::end(entry.weapons), -1);
            // Picks are taken from the end of the offer: 19, 18, 17 for player 0 and 16, 15 for
            // player 1. The rows left are weapons 0 to 14, so at this point a row number equals
            // its weapon number.
            for (int32_t k = 0; k < picked[p]; ++k)
                entry.weapons[k] = 19 - k - 3 * p;
        }
    });
    Receive(OnlineServiceUpdate::GameModelSyncUpdate, host.toNetworkMessage());
    Frames(2);
    EXPECT_EQ(shop().GetState(), SHOP_PICKING);
    EXPECT_EQ(shop().GetPicks(), 5);
    EXPECT_EQ(shop().GetAvailableWeapons().size(), 15u);
    EXPECT_EQ(Inventory(shop().GetPlayer(0)), (std::vector<int32_t>{19, 18, 17}));
    EXPECT_EQ(shop().CurrentPicker(), 1);

    // The host's pick now is out of turn; this device's player picks row 2 and tells the host.
    Receive(OnlineServiceUpdate::NonSyncGameUpdate, makeGameDataMessage({GAME_DATA_SHOP_PICK, 0}));
    Frames(2);
    EXPECT_EQ(shop().GetAvailableWeapons().size(), 15u);
    shop().Pick(2);
    ASSERT_TRUE(service->waitForSent(1));
    const auto sent = readGameData(*service->sentMessages().at(0));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->kind, GAME_DATA_SHOP_PICK);
    // The row is sent, not the weapon, so both devices must keep the same list in the same order.
    // Once weapon 2 is gone the rows begin 0, 1, 3, 4, 5, which is why row 4 below is weapon 5.
    EXPECT_EQ(sent->value, 2);
    Frames(120);
    EXPECT_EQ(shop().GetPicks(), 6);

    // The host's automatic pick of row 4 (weapon 5 of what is left) arrives in its turn.
    Receive(OnlineServiceUpdate::NonSyncGameUpdate, makeGameDataMessage({GAME_DATA_SHOP_AUTO_PICK, 4}));
    Frames(120);
    EXPECT_EQ(shop().GetPicks(), 7);
    EXPECT_EQ(Inventory(shop().GetPlayer(0)), (std::vector<int32_t>{19, 18, 17, 5}));
    EXPECT_EQ(Inventory(shop().GetPlayer(1)), (std::vector<int32_t>{16, 15, 2}));
    EXPECT_NE(MainLog().find("Shop: pick of row 0 out of turn or range; dropped"), std::string::npos);
}

// Each shop begins with the whole budget of the lines that the other device's updates make: a
// flood in one shop silences nothing of the next, however soon it begins. The clock stands
// still, so both shops fall within one second of the budget.
TEST_F(LanShopTest, EachShopBeginsWithTheWholeBudgetOfTheOtherDevicesLines)
{
    // Has to live until the test ends. The shop moves on regardless, because Frames sets the
    // elapsed time by hand.
    const StillClock still;
    Weapons(std::vector<int32_t>(20, 1));
    Types(PLAYER_REMOTE, PLAYER_LOCAL);
    shop().Init();
    for (int pick = 0; pick < 40; ++pick)
        Receive(OnlineServiceUpdate::NonSyncGameUpdate, makeGameDataMessage({GAME_DATA_SHOP_PICK, 0}));
    Frames(40);
    // Init is called again without a Terminate in between, and has to restore the budget by
    // itself.
    shop().Init();
    // Only text after this point counts, since the first shop may have logged the same line.
    const size_t start = MainLog().size();
    Receive(OnlineServiceUpdate::NonSyncGameUpdate, makeGameDataMessage({GAME_DATA_SHOP_PICK, 0}));
    Frames(1);
    EXPECT_NE(MainLog().find("Shop: Got LAN service update: NonSyncGameUpdate", start), std::string::npos)
        << MainLog().substr(start);
}
