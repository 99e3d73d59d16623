// The shop of an Internet match against a stand-in for the backend client: an online service
// that is turn based, holds the match the online menu chose and whose updates the test posts
// as the client would after the menu asked for the match's stored state.
#include "../weapons/WeapScriptFixture.h"

#include "common/commonTiming.h"
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/match/NetRandom.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/tanks/Player.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "online/messages/NetworkMessage.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "shop/Shop.h"
#include "weapons/packs/weaponlist.h"

#include <boost/property_tree/ptree.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class ShopBackend : public OnlineService {
public:
    ShopBackend() : OnlineService(2, 7, 3, 2) {}
    // The worker is stopped here and not left to the base class: once ~OnlineService runs, the
    // overrides of this class are gone and a virtual call could no longer reach them.
    ~ShopBackend() override { shutdownWorker(); }

    std::string name() override { return "shoptest"; }
    std::string getPlayerName(const std::string&) override { return ""; }
    // Each call hands out a fresh copy, so a change a test makes to match shows only in copies
    // taken afterwards, and nothing done to a copy comes back here.
    std::shared_ptr<InternetMatch> getCurrentMatch() override { return std::make_shared<InternetMatch>(match); }
    std::string getCurrentMatchId() override { return match.id; }
    bool isRealtime() override { return false; }
    bool isTurnBased() override { return true; }
    std::shared_ptr<const boost::property_tree::ptree> getPlayerMetadata(const std::string&) override
    {
        return nullptr;
    }

    // Only queues the update. The shop reads the queue in its Update, so the tests run at least
    // one frame between a post and the checks that depend on it.
    void post(OnlineServiceUpdate::Record record) { pushUpdate(std::move(record)); }

    InternetMatch match;

protected:
    int32_t doSendMessage(std::shared_ptr<NetworkMessage>) override { return SEND_NOT_TRACKED; }
    void doLeaveMatch() override {}
    void doStartGame() override {}
};

// The scenes the shop leaves for, which this suite does not link: empty stand-ins of their names.
class StandInScene : public Scene {
public:
    explicit StandInScene(const char* name) { SetName(name); }
};

// The metadata the backend keeps for a player: a colour and the weapons in play, as texts.
void putShopMetadata(boost::property_tree::ptree& tree, const std::string& name, int colour,
                     const std::vector<std::string>& weapons)
{
    tree.put("username", name);
    tree.put("color", std::to_string(colour));
    // A property tree keeps a list as children with empty keys. put_child replaces a list that is
    // already there, so a test can call this again on the same tree.
    boost::property_tree::ptree list;
    for (const std::string& weapon : weapons) {
        boost::property_tree::ptree entry;
        entry.put_value(weapon);
        list.push_back({"", entry});
    }
    tree.put_child("availableWeapons", list);
}

std::vector<std::string> weaponNumbers(int count)
{
    std::vector<std::string> numbers;
    for (int n = 0; n < count; ++n)
        numbers.push_back(std::to_string(n));
    return numbers;
}

// Sets up a match between ann and bob with 40 weapons in play. A test adjusts the match or the
// model, calls EnterAs, which starts the shop, then posts the backend's answer and runs frames.
// The shop, scene manager, model and service manager outlive a test, so SetUp and TearDown put
// them back.
class ShopInternetTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        initTrigTables();
        installGameScripting();
        freeWeaponList();
        for (int n = 0; n < 40; ++n) {
            WEAPLIST_STRUCT* added = nullptr;
            const std::string name = "weapon " + std::to_string(n);
            loadWeaponConfig("}", name.c_str(), n, &added);
            ASSERT_NE(added, nullptr);
            added->weight = n % 7;
        }
        resetPlayers();
        setGameMode(GAME_MODE_INTERNET);
        KelvadorNetworkModel::instance().reset();
        backend = std::make_shared<ShopBackend>();
        backend->setUsername("ann");
        backend->match.id = "m1Ab";
        backend->match.createdAt = "2026-12-15T01:00:00.000Z";
        backend->match.status = MATCH_INITIALIZING;
        backend->match.localIsPlayer1 = true;
        putShopMetadata(backend->match.localMetadata(), "ann", 5, weaponNumbers(40));
        putShopMetadata(backend->match.opponentMetadata(), "bob", 7, weaponNumbers(40));
        OnlineServiceManager::instance().setService(backend);
        setCurrentInternetMatchId("m1Ab");
        // Frames stops as soon as a next scene is named, so a switch to the game left by an
        // earlier test has to be dropped first.
        getSceneManager().Forget(&getGame());
    }
    void TearDown() override
    {
        shop().Terminate();
        // The two menus are members of this fixture while the scene manager lives on, so it must
        // let go of them before they are destroyed.
        getSceneManager().Forget(&onlineMenu);
        getSceneManager().Forget(&oldMenu);
        OnlineServiceManager::instance().stopService();
        backend.reset();
        OnlineServiceManager::instance().waitForStoppedServices();
        setCurrentInternetMatchId("");
        setGameMode(GAME_MODE_COMPUTER);
        freeWeaponList();
        WeapScriptTest::TearDown();
    }

    static Shop& shop() { return getShop(); }

    // The players as the online menu leaves them: this device's player local, the other remote.
    void EnterAs(bool first)
    {
        // The match, the service's host flag and the player records have to agree on who is first,
        // and all three are set before Init. EnterAs(false) makes record 0 remote and record 1
        // local.
        backend->match.localIsPlayer1 = first;
        backend->setHost(first);
        playerRecord(first ? 0 : 1).type = PLAYER_LOCAL;
        playerRecord(first ? 1 : 0).type = PLAYER_REMOTE;
        shop().Init();
    }

    static void Frames(int32_t frames)
    {
        for (int32_t i = 0; i < frames && std::string(getSceneManager().GetNextSceneName()) == "none"; ++i) {
            getCommonFrameTimer().elapsed = 16;
            shop().Update();
        }
    }

    // Quick pick for this device's player, then frames until the shop hands over to the game.
    void PickEverything()
    {
        // Quick pick is asked for only while side 0 has the turn, and the loop goes on until the
        // shop reports it as taken. The 40 frames bound the wait if the turn does not come.
        for (int32_t i = 0; i < 40 && !shop().IsAutoPicking(0); ++i) {
            if (shop().CurrentPicker() == 0)
                shop().QuickPick();
            Frames(1);
        }
        // 1200 frames of 16 ms are 19.2 seconds of shop time. This is a limit and not a wait,
        // since Frames returns at the scene change.
        Frames(20 * 60);
    }

    std::string NextScene() const { return getSceneManager().GetNextSceneName(); }

    std::shared_ptr<ShopBackend> backend;
    StandInScene onlineMenu{"ONLINEMENU"}, oldMenu{"MENU_OLD"};
};

std::vector<int32_t> inventoryOf(const Player& player)
{
    return std::vector<int32_t>(player.inventory, player.inventory + player.inventoryCount);
}

std::vector<int32_t> modelWeapons(const ModelPlayer& player)
{
    return std::vector<int32_t>(player.weapons, player.weapons + player.weaponCount);
}

// Places count from 0, so "abc" gives 1 + 0 * 97 + 1 * 98 + 2 * 99 = 297. In "a\xE9" the second
// byte is -23, and 1 - 23 wraps to 4294967274. Texts that differ only in their first byte share a
// seed.
TEST(ShopInternetSeed, IsOnePlusEachSignedByteTimesItsPlace)
{
    const struct {
        std::string text;
        uint32_t seed;
    } cases[] = {
        {"", 1u},
        {"a", 1u},                    // the first byte counts 0 times
        {"ab", 1u + 98u},
        {"a\xE9", uint32_t(1 - 23)},  // a byte above 127 counts as negative, and the sum wraps
        {"abc", 1u + 98u + 2u * 99u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shop::InternetShopSeed(c.text), c.seed) << c.text;
}

TEST_F(ShopInternetTest, TheFirstPlayerShopsOnceNoStateIsStoredWithTheOpponentAsDiscardPile)
{
    EnterAs(true);
    EXPECT_EQ(shop().GetState(), SHOP_WAITING_FOR_MODEL);
    EXPECT_TRUE(shop().GetAvailableWeapons().empty()) << "nothing is drawn before the answer";
    Frames(5);
    EXPECT_EQ(shop().GetState(), SHOP_WAITING_FOR_MODEL);

    // Code 0 is taken as no stored state while the match is MATCH_INITIALIZING, as SetUp leaves
    // it. The failure cases further down post the same code with MATCH_IN_PROGRESS and get a
    // connection error.
    backend->post(onlineupdate::GameModelRequestFailed{0});
    Frames(1);
    ASSERT_EQ(shop().GetState(), SHOP_INTERNET_PICKING);
    // The offer comes from the generator seeded with the player, the match and its creation.
    NetRandom expected;
    expected.SetSeed(Shop::InternetShopSeed("annm1Ab2026-12-15T01:00:00.000Z"));
    std::vector<int32_t> offer;
    for (int i = 0; i < 20; ++i)
        offer.push_back(int32_t(expected.Next(40)));
    EXPECT_EQ(shop().GetAvailableWeapons(), offer);
    EXPECT_EQ(shop().GetPlayer(1).color, 1) << "the opponent's side shows white";
    EXPECT_TRUE(shop().IsAutoPicking(1));
    EXPECT_FALSE(shop().IsAutoPicking(0)) << "a friend's match is picked by hand";

    PickEverything();
    ASSERT_EQ(NextScene(), "GAME");
    EXPECT_EQ(playerRecord(0).inventoryCount, 10);
    const MatchModelRecord model = KelvadorNetworkModel::instance().snapshot();
    EXPECT_EQ(model.round, 0) << "the first player's shop starts the match";
    // The first player's ten weapons are expected twice, in entries 0 and 2. Entries 1 and 3 stay
    // at zero although side 1 picked as well, because its picks are thrown away.
    EXPECT_EQ(modelWeapons(model.players[0]).size(), 10u);
    EXPECT_EQ(std::vector<int32_t>(model.players[0].weapons, model.players[0].weapons + 10),
              inventoryOf(playerRecord(0)));
    EXPECT_EQ(modelWeapons(model.players[2]), inventoryOf(playerRecord(0)));
    EXPECT_EQ(model.players[1].weaponCount, 0) << "the discard pile is no one's weapons";
    EXPECT_EQ(model.players[3].weaponCount, 0);
}

TEST_F(ShopInternetTest, TheSecondPlayerShopsOnTheLeftAndTakesTheFirstPlayersWeaponsFromTheModel)
{
    const std::vector<int32_t> annWeapons = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    model.edit([&](MatchModelRecord& record) {
        record.round = 2;
        for (int i = 0; i < 10; ++i)
            record.players[0].weapons[i] = record.players[2].weapons[i] = annWeapons[size_t(i)];
        record.players[0].weaponCount = 10;
        record.players[2].weaponCount = 10;
        // Ann's opening shot fired the weapon of her third slot.
        record.roundShots[1][0].weaponSlot = 2;
    });
    const std::shared_ptr<NetworkMessage> stored = model.toNetworkMessage();
    // Ann's weapons now exist only in the message. Without the reset the shop could find them in
    // the shared model, and the test would pass without the update being read.
    model.reset();

    backend->setUsername("bob");
    putShopMetadata(backend->match.localMetadata(), "bob", 7, weaponNumbers(40));
    putShopMetadata(backend->match.opponentMetadata(), "ann", 5, weaponNumbers(40));
    EnterAs(false);
    backend->post(onlineupdate::GameModelSyncUpdate{stored});
    Frames(1);
    ASSERT_EQ(shop().GetState(), SHOP_INTERNET_PICKING);
    // The shop counts sides, not player records: side 0 is this device's player even though bob is
    // playerRecord(1). PickEverything relies on this when it waits for picker 0.
    EXPECT_EQ(shop().GetPlayer(0).type, PLAYER_LOCAL) << "this device's player is on the left";
    EXPECT_STREQ(shop().GetPlayer(0).name, "bob");
    EXPECT_EQ(shop().GetPlayer(1).type, PLAYER_REMOTE);
    EXPECT_EQ(playerRecord(0).color, 5) << "the first player's colour from the match";
    EXPECT_EQ(playerRecord(1).color, 7);

    PickEverything();
    ASSERT_EQ(NextScene(), "GAME");
    // Slot 2 of annWeapons holds weapon 5, so nine weapons remain: 3, 4 and 6 to 12.
    std::vector<int32_t> annLeft = annWeapons;
    annLeft.erase(annLeft.begin() + 2);
    EXPECT_EQ(inventoryOf(playerRecord(0)), annLeft) << "the first player's weapons as of round 2, from the model";
    EXPECT_EQ(playerRecord(0).color, 5);
    EXPECT_EQ(playerRecord(1).inventoryCount, 10);
    const MatchModelRecord after = model.snapshot();
    EXPECT_EQ(after.round, 2) << "the second player's shop leaves the stored round";
    EXPECT_EQ(modelWeapons(after.players[3]), inventoryOf(playerRecord(1)));
    // The model keeps all ten of Ann's weapons, weapon 5 included; only her player record loses
    // the one she has fired.
    EXPECT_EQ(modelWeapons(after.players[2]), annWeapons);
}

TEST_F(ShopInternetTest, ARandomOpponentsMatchShowsTheTipAndPicksForBothSides)
{
    backend->match.random = true;
    EnterAs(true);
    backend->post(onlineupdate::GameModelRequestFailed{0});
    Frames(60);
    EXPECT_TRUE(shop().IsAutoPicking(0));
    EXPECT_EQ(shop().GetPicks(), 0) << "no pick while the Auto Match tip is up";
}

TEST_F(ShopInternetTest, AFewWeaponsInPlayDrawTheOfferFromTheFirstThirty)
{
    // Numbers 2 and 35 exist in the list of 40; 99 and -1 do not, and each is logged and passed
    // over instead of ending the reading.
    putShopMetadata(backend->match.localMetadata(), "ann", 5, {"2", "35", "99", "-1"});
    EnterAs(true);
    backend->post(onlineupdate::GameModelRequestFailed{0});
    Frames(1);
    EXPECT_FALSE(getWeapon(2)->removedFlag);
    EXPECT_FALSE(getWeapon(35)->removedFlag);
    EXPECT_TRUE(getWeapon(3)->removedFlag) << "a weapon the player does not play with";
    EXPECT_NE(MainLog().find("available weapon 99 out of range"), std::string::npos);
    EXPECT_NE(MainLog().find("available weapon -1 out of range"), std::string::npos);
    ASSERT_EQ(shop().GetAvailableWeapons().size(), 20u);
    // Weapon 35 is in play but lies outside the first thirty, so it cannot come up.
    for (int32_t n : shop().GetAvailableWeapons())
        EXPECT_LT(n, 30) << "removed or not";
}

TEST_F(ShopInternetTest, ABrokenWeaponListChangesNoFlag)
{
    backend->match.localMetadata().put("availableWeapons", "");
    backend->match.localMetadata().put_child("availableWeapons", boost::property_tree::ptree("x"));
    // The list node ends up with the text "x" and one child "two". That child is no number, which
    // makes reading the list fail.
    backend->match.localMetadata().get_child("availableWeapons").push_back({"", boost::property_tree::ptree("two")});
    // Weapon 4 starts removed and weapon 5 in play, so the checks below notice a flag that was
    // cleared as well as one that was set before the failure.
    getWeapon(4)->removedFlag = true;
    EnterAs(true);
    backend->post(onlineupdate::GameModelRequestFailed{0});
    Frames(1);
    EXPECT_NE(MainLog().find("Error restoring shop inventory, property error"), std::string::npos);
    EXPECT_TRUE(getWeapon(4)->removedFlag);
    EXPECT_FALSE(getWeapon(5)->removedFlag);
    ASSERT_EQ(shop().GetAvailableWeapons().size(), 20u);
    for (int32_t n : shop().GetAvailableWeapons())
        EXPECT_NE(n, 4);
}

TEST_F(ShopInternetTest, FailuresLeaveForTheMenusWithTheirMessage)
{
    std::vector<uint8_t> tooNew(MODEL_PAYLOAD_SIZE, 0);
    // The first byte of the payload is the model's version, here one above the newest this program
    // can read.
    tooNew[0] = MODEL_NEWEST_READABLE_VERSION + 1;
    // Code 404 is reported as an expired match, 500 and 0 as a lost connection. A model whose size
    // is not MODEL_PAYLOAD_SIZE or whose version is too new leads to MENU_OLD; the other rows lead
    // to ONLINEMENU.
    const struct {
        const char* what;
        bool first;
        int32_t status; // of the match
        OnlineServiceUpdate::Record record;
        const char* message;
        const char* scene;
    } cases[] = {
        {"an expired match", false, MATCH_IN_PROGRESS, onlineupdate::GameModelRequestFailed{404}, "This match has expired.", "ONLINEMENU"},
        {"a server error", false, MATCH_IN_PROGRESS, onlineupdate::GameModelRequestFailed{500}, "Kelvador cannot connect to the server.", "ONLINEMENU"},
        {"no answer", true, MATCH_IN_PROGRESS, onlineupdate::GameModelRequestFailed{0},
         "Kelvador cannot connect to the server.", "ONLINEMENU"},
        {"an expired session", true, MATCH_INITIALIZING, onlineupdate::LoggedOut{},
         "Your session has expired. Please log in again.", "ONLINEMENU"},
        {"the model before the first shot", false, MATCH_IN_PROGRESS, onlineupdate::GameModelSyncUpdate{
         std::make_shared<NetworkMessage>(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, MODEL_PAYLOAD_SIZE)},
         "Please wait for your turn to pick weapons.", "ONLINEMENU"},
        {"a model of another size", false, MATCH_IN_PROGRESS, onlineupdate::GameModelSyncUpdate{
         std::make_shared<NetworkMessage>(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, 12)},
         "Your opponent is using an incompatible version of Kelvador.", "MENU_OLD"},
        {"a newer model", false, MATCH_IN_PROGRESS, onlineupdate::GameModelSyncUpdate{
         std::make_shared<NetworkMessage>(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, tooNew.size(), tooNew.data())},
         "Shop: VersionTooNewException", "MENU_OLD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture. A menu named as next scene by the case before would keep
        // Frames from running at all, so both are forgotten first.
        for (const Scene* scene : {static_cast<const Scene*>(&onlineMenu), static_cast<const Scene*>(&oldMenu)})
            getSceneManager().Forget(scene);
        KelvadorNetworkModel::instance().reset();
        backend->match.status = c.status;
        EnterAs(c.first);
        backend->post(c.record);
        Frames(3);
        EXPECT_NE(MainLog().find(c.message), std::string::npos);
        EXPECT_EQ(NextScene(), c.scene);
        EXPECT_EQ(shop().GetState(), SHOP_WAITING_FOR_MODEL) << "no shopping after the failure";
        shop().Terminate();
    }
}

TEST_F(ShopInternetTest, UpdatesForTheGameWaitUntilTheShopEnds)
{
    EnterAs(true);
    // The push is posted ahead of the answer, so the shop has to get past an update it has no use
    // for before it can start picking.
    backend->post(onlineupdate::PushMessageReceived{{{"m", "m1Ab"}}});
    backend->post(onlineupdate::GameModelRequestFailed{0});
    Frames(2);
    EXPECT_EQ(shop().GetState(), SHOP_INTERNET_PICKING);
    EXPECT_FALSE(backend->updates.poll()) << "the push is kept aside, not polled again every frame";
    shop().Terminate();
    // Terminate has put the kept update back into the service's queue, where whoever polls next
    // receives it.
    const std::shared_ptr<OnlineServiceUpdate> handedOn = backend->updates.poll();
    ASSERT_TRUE(handedOn);
    EXPECT_EQ(handedOn->getKind(), OnlineServiceUpdate::PushMessageReceived);
}

} // namespace
