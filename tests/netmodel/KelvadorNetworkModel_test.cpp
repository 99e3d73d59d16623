/*
 * Checks how a match model travels as a network message and how player and tank state is derived
 * from it. Most tests change the record through edit, pass it through toNetworkMessage,
 * FromNetworkMessage or a getter, and compare the result with expected bytes, a snapshot or log
 * text. In the record, entries 0 and 1 hold the lists players took from the shop, entries 2 and 3
 * the latest state of players 0 and 1, and roundShots the shot of each stored round by player.
 * Refused messages are checked for what they leave behind as well as for the exception they raise.
 */
#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/modelWire.h"

#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "menus/outsideLinks.h"
#include "online/messages/NetworkMessage.h"
#include "support/BrowserStub.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class NetworkModelTest : public ::testing::Test {
protected:
    // Declared before the model, so the folders are set up before it is constructed and outlive
    // it.
    TempFolders folders;
    KelvadorNetworkModel model;

    // Runs even when a test stops early on an ASSERT, so terrain data is not left switched on.
    void TearDown() override { model.setIncludeTerrainData(false); }

    // Searches the whole log as it stands, so a check that some text is absent has to come before
    // the call that logs it.
    bool logHas(const std::string& text) const
    {
        return readTextFile(folders.Save("log.txt")).find(text) != std::string::npos;
    }

    // Copies the payload out and lets the message go on return, so the bytes stay as they were
    // when the model writes its message again.
    Bytes modelBytes()
    {
        const auto message = model.toNetworkMessage();
        return Bytes(message->payloadBytes(), message->payloadBytes() + message->getPayloadLength());
    }

    static NetworkMessage modelMessage(const Bytes& payload)
    {
        return NetworkMessage(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, payload.size(), payload.data());
    }
};

} // namespace

TEST_F(NetworkModelTest, AFreshModelIsWrittenWithOrWithoutTerrain)
{
    Bytes bytes = modelBytes();
    ASSERT_EQ(bytes.size(), 2244u);
    // Version 23, then the round as a signed 16-bit number with its high byte first: 0xFFEC is
    // -20, the round of a fresh model.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{23, 0xFF, 0xEC}));
    // Every seed starts with every bit set.
    EXPECT_EQ(Bytes(bytes.begin() + 2221, bytes.begin() + 2225), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));

    model.setIncludeTerrainData(true);
    bytes = modelBytes();
    ASSERT_EQ(bytes.size(), 18632u);
    // The version byte differs by form: 21 with terrain, 23 without. Terrain adds 18632 - 2244 =
    // 16388 bytes.
    EXPECT_EQ(bytes[0], 21);
    EXPECT_EQ(model.toNetworkMessage()->getMessageType(), NetworkMessage::ADVANCE_GAME_STATE_MESSAGE);
}

TEST_F(NetworkModelTest, MessagesOfOtherSizesAreRefusedAndChangeNothing)
{
    // A round of 5 sets the model apart from a fresh one, so a refused message that reset or
    // partly filled it would show in the bytes.
    model.edit([](MatchModelRecord& r) { r.round = 5; });
    const Bytes before = modelBytes();
    // Pairs of length sent and length the exception names. The expected size follows the length,
    // not the version byte: with the same 23 in front, 10000 bytes are measured against 2244 and
    // 18633 against 18632.
    const std::pair<size_t, uint64_t> cases[] = {{2243, 2244}, {2245, 2244}, {10000, 2244}, {18633, 18632}, {0, 2244}};
    for (const auto& [length, expected] : cases) {
        Bytes payload(length, 0);
        if (length > 0)
            payload[0] = 23;
        try {
            model.FromNetworkMessage(modelMessage(payload));
            ADD_FAILURE() << length << " was read";
        } catch (const NetworkModel::IncorrectSizeException& error) {
            EXPECT_EQ(error.found, length);
            EXPECT_EQ(error.expected, expected);
        }
        EXPECT_EQ(modelBytes(), before) << length;
    }
    EXPECT_TRUE(logHas("FromNetworkMessage: Did not match expected size!\n"));
}

TEST_F(NetworkModelTest, ANewerVersionAsksForAnUpdateAndKeepsNothingButItsVersion)
{
    const Bytes before = modelBytes();
    Bytes payload = before;
    payload[1] = 0;
    payload[2] = 3; // round 3
    // 27 is the highest version that is read, although the model itself writes 23.
    payload[0] = 27;
    model.FromNetworkMessage(modelMessage(payload));
    EXPECT_EQ(model.snapshot().round, 3);
    EXPECT_EQ(model.snapshot().version, 27);

    payload[0] = 28;
    payload[2] = 9;
    try {
        model.FromNetworkMessage(modelMessage(payload));
        ADD_FAILURE() << "version 28 was read";
    } catch (const NetworkModel::VersionTooNewException& error) {
        EXPECT_EQ(error.found, 28);
        EXPECT_EQ(error.highest, 27);
        EXPECT_NE(std::string(error.what()).find("28"), std::string::npos);
    }
    // The refused payload's round 9 is not taken, but its version is, so the record now pairs
    // version 28 with the contents read before it.
    EXPECT_EQ(model.snapshot().round, 3);
    EXPECT_EQ(model.snapshot().version, 28);
    EXPECT_TRUE(logHas("Please update your copy of Kelvador"));
    EXPECT_TRUE(logHas("This game was created by a newer version of Kelvador. Please update your copy.\n"));
}

// The player who says Update to a model of a newer version is taken to the menus' update page.
TEST_F(NetworkModelTest, UpdatingForANewerVersionOpensTheUpdatePage)
{
    BrowserStub browser(folders);
    // The opener is set on the class, not on this model, so it would stay in place for later tests
    // if it were not cleared below.
    KelvadorNetworkModel::setUpdatePageOpener(openUpdatePage);
    Bytes payload = modelBytes();
    payload[0] = 28;
    // Answers the message box in advance; unset afterwards so the answer does not reach later
    // tests in this process.
    setenv("KELVADOR_BOX_ANSWER", "2", 1);
    // Opening the page does not replace the refusal: the exception still reaches the caller.
    EXPECT_THROW(model.FromNetworkMessage(modelMessage(payload)), NetworkModel::VersionTooNewException);
    unsetenv("KELVADOR_BOX_ANSWER");
    KelvadorNetworkModel::setUpdatePageOpener(nullptr);
    EXPECT_EQ(browser.Take(), "https://kelvador.example/update.html?platform=4\n");
}

TEST_F(NetworkModelTest, BothExceptionsAreStandardExceptions)
{
    const auto refuse = [&](Bytes payload) {
        try {
            model.FromNetworkMessage(modelMessage(payload));
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("read");
    };
    // Twelve bytes fail on size; the next payload has a valid size and fails on its version, so
    // both exception types pass through the std::exception handler.
    EXPECT_NE(refuse(Bytes(12, 0)), "read");
    Bytes newer(2244, 0);
    newer[0] = 99;
    EXPECT_NE(refuse(newer), "read");
}

TEST_F(NetworkModelTest, TheMessageIsReusedOnlyWhenNobodyElseHoldsIt)
{
    auto first = model.toNetworkMessage();
    auto second = model.toNetworkMessage(); // the first is still held, as by a transport
    EXPECT_NE(first.get(), second.get());
    const NetworkMessage* address = second.get();
    // Taken by value, because the message at this address is about to be written again with a new
    // id.
    const CommandId secondId = second->getId();
    first.reset();
    second.reset();
    const auto third = model.toNetworkMessage();
    // The model goes back to the message it made last, not to the first one.
    EXPECT_EQ(third.get(), address);
    // A message of its own for the outbox and the game.
    EXPECT_NE(third->getId(), secondId);
}

// The peer's thread reads a message the game thread's model made and lets it go; the model
// learns that from the message alone (the flag below orders nothing) and writes it again only
// after the reads. The thread sanitizer's build tells a write that could meet them.
TEST_F(NetworkModelTest, AMessageLetGoOnAnotherThreadIsWrittenAgainOnlyAfterItsReads)
{
    auto handed = model.toNetworkMessage();
    const NetworkMessage* address = handed.get();
    std::atomic<bool> letGo{false};
    uint32_t readBack = 0;
    // The message is moved in, so the peer holds the only reference outside the model, and its
    // reset is what frees the message for reuse.
    std::thread peer([&, message = std::move(handed)]() mutable {
        for (size_t i = 0; i < message->getPayloadLength(); ++i)
            readBack += message->payloadBytes()[i];
        readBack += message->getId()[0];
        message.reset();
        letGo.store(true, std::memory_order_relaxed);
    });
    while (!letGo.load(std::memory_order_relaxed))
        std::this_thread::yield();
    // Must come before the join: joining would itself order the peer's reads before this write and
    // hide a missing order from the thread sanitizer.
    EXPECT_EQ(model.toNetworkMessage().get(), address);
    peer.join();
    // readBack is a plain variable written by the peer, so it is read only after the join.
    EXPECT_GT(readBack, 0u);
}

TEST_F(NetworkModelTest, TheMessageCarriesTheScoresOfTheLastStoredRound)
{
    model.edit([](MatchModelRecord& r) {
        // Round 3 is still to be played, so the last stored round is 2 and its scores are the ones
        // carried.
        r.round = 3;
        r.roundShots[2][0].score = 150;
        r.roundShots[2][1].score = 75;
    });
    auto message = model.toNetworkMessage();
    EXPECT_EQ(message->getScore(0), 150);
    EXPECT_EQ(message->getScore(1), 75);
    message.reset();
    // No round is stored before round 0. The 150 and 75 are still in the record, so zeros show
    // that neither they nor the earlier message's scores are carried over.
    model.edit([](MatchModelRecord& r) { r.round = 0; });
    message = model.toNetworkMessage();
    EXPECT_EQ(message->getScore(0), 0);
    EXPECT_EQ(message->getScore(1), 0);
}

TEST_F(NetworkModelTest, AReadModelKeepsThisDevicesPlayerIndex)
{
    model.edit([](MatchModelRecord& r) { r.localPlayerIndex = 1; });
    KelvadorNetworkModel other;
    other.edit([](MatchModelRecord& r) {
        r.round = 4;
        std::strcpy(r.players[3].name, "Bob");
    });
    model.FromNetworkMessage(*other.toNetworkMessage());
    EXPECT_EQ(model.snapshot().localPlayerIndex, 1);
    EXPECT_EQ(model.snapshot().round, 4);
    // The kept index 1 selects entry 2 + 1 = 3, whose name came from the other model.
    EXPECT_EQ(model.getLocalPlayerName(), "Bob");
}

TEST_F(NetworkModelTest, PlayerMetadataIsEscapedJson)
{
    model.edit([](MatchModelRecord& r) {
        std::strcpy(r.players[2].name, "Ann");
        r.players[2].color = 4;
        std::strcpy(r.players[3].name, "B\"o\\b");
    });
    EXPECT_EQ(model.playerMetadataJSON(0),
              "{\"name\":\"Ann\",\"color\":\"4\",\"appVersionMajor\":\"2\",\"appVersionMinor\":\"7\","
              "\"appVersionPatch\":\"3\",\"appVersionCompatMajor\":\"2\",\"appVersionCompatMinor\":\"7\","
              "\"appVersionCompatPatch\":\"3\"}");
    EXPECT_EQ(model.getLocalPlayerMetadata(), model.playerMetadataJSON(0));
    EXPECT_EQ(model.playerMetadataJSON(1).substr(0, 18), "{\"name\":\"B\\\"o\\\\b\",");
    // The bound is the two players, not the record's entries: 2 is refused although players[2]
    // exists.
    for (int player : {2, -1}) {
        try {
            model.playerMetadataJSON(player);
            ADD_FAILURE() << player;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid playerIndex " + std::to_string(player));
        }
    }
    EXPECT_TRUE(logHas("Player Metadata: Invalid player index 2\n"));
}

TEST_F(NetworkModelTest, InventoriesAreRebuiltFromTheShopListAndTheWeaponsUsed)
{
    model.edit([](MatchModelRecord& r) {
        r.round = 8;
        r.players[0].weaponCount = 5;
        const int32_t bought[] = {10, 11, 12, 13, 14};
        std::copy(std::begin(bought), std::end(bought), r.players[0].weapons);
        r.players[2].weaponCount = 2;
        r.players[2].weapons[0] = 42;
        r.players[2].weapons[1] = 43;
        r.players[2].color = 6;
        r.players[2].shot.score = 900;
        // A slot counts within the list as earlier shots left it: slot 1 of 10, 11, 12, 13, 14
        // takes 11, then slot 2 of 10, 12, 13, 14 takes 13.
        r.roundShots[1][0].weaponSlot = 1; // uses 11
        r.roundShots[3][0].weaponSlot = 2; // then 13
        r.roundShots[5][0].weaponSlot = 7; // nothing there
        r.roundShots[4][0].score = 320;
    });
    Player player;
    // Asks for the state before round 5's shot: the score is round 4's, the weapons are those left
    // by earlier shots, and the colour comes from the latest entry.
    model.getPlayerInventory(player, 0, 5);
    EXPECT_EQ(player.score, 320);
    EXPECT_EQ(player.inventoryCount, 3);
    EXPECT_EQ(std::vector<int32_t>(player.inventory, player.inventory + 3), (std::vector<int32_t>{10, 12, 14}));
    EXPECT_EQ(player.color, 6);
    EXPECT_FALSE(logHas("Out of bounds inventory number!"));
    // Round 5's shot now counts as well, and its slot 7 lies beyond the three weapons left.
    model.getPlayerInventory(player, 0, 7);
    EXPECT_TRUE(logHas("Out of bounds inventory number!\n"));

    // Neither 0 nor 21 gives a stored round to rebuild from, so score and weapons come from the
    // latest entry, players[2].
    for (int round : {0, 21}) {
        Player latest;
        model.getPlayerInventory(latest, 0, round);
        EXPECT_EQ(latest.score, 900) << round;
        EXPECT_EQ(latest.inventoryCount, 2) << round;
        EXPECT_EQ(latest.inventory[1], 43) << round;
    }
}

TEST_F(NetworkModelTest, ShotStatesComeFromTheRoundOrTheLatestEntry)
{
    model.edit([](MatchModelRecord& r) {
        r.round = 3;
        ShotRecord& stored = r.roundShots[1][1];
        stored.fireX = 100;
        stored.endX = 150;
        stored.fireOrientation = 10;
        stored.weaponSlot = 6;
        stored.angle = 45;
        stored.power = 80;
        stored.moveUnits = 2;
        ModelPlayer& latest = r.players[3];
        latest.color = 5;
        latest.weaponCount = 3;
        latest.shot.endX = 600;
        latest.shot.weaponSlot = 8;
    });
    Tank tank;
    // A speed left over from before, to show that placing the tank from the model clears it.
    tank.m_vx = 3;
    // The last argument chooses the position: true gives where the shot was fired (100), false
    // where the tank ended (150).
    model.getShotState(tank, 1, 1, true);
    EXPECT_EQ(tank.m_x, 100);
    EXPECT_EQ(tank.m_orientation, 10);
    EXPECT_EQ(tank.m_weaponNumber, 6);
    EXPECT_EQ(tank.m_angle, 45);
    EXPECT_EQ(tank.m_power, 80);
    EXPECT_EQ(tank.m_moveUnits, 2);
    EXPECT_EQ(tank.m_color, 5);
    EXPECT_EQ(tank.m_vx, 0);
    model.getShotState(tank, 1, 1, false);
    EXPECT_EQ(tank.m_x, 150);
    // A round not stored yet: the latest entry, its slot within the weapons left.
    model.getShotState(tank, 1, 3, false);
    EXPECT_EQ(tank.m_x, 600);
    // The latest entry's slot 8 is limited by its weapon count of 3.
    EXPECT_EQ(tank.m_weaponNumber, 3);
}

TEST_F(NetworkModelTest, NamesSeedsAndClearedInventories)
{
    model.edit([](MatchModelRecord& r) {
        // Seventeen letters without a terminator; the copy keeps sixteen and ends the string
        // itself.
        std::memcpy(r.players[2].name, "ABCDEFGHIJKLMNOPQ", 17);
        r.players[2].color = 7;
    });
    Player player;
    // Filled with x so that a missing terminator would show in the comparison.
    std::memset(player.name, 'x', sizeof player.name);
    model.copyPlayerName(player, 0);
    EXPECT_EQ(std::string(player.name), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(player.color, 7);

    model.randomSeedChanged(1234);
    EXPECT_EQ(model.snapshot().currentSeed, 1234u);
    model.setCurrentSeed(99);
    EXPECT_EQ(model.snapshot().currentSeed, 99u);

    model.clearPlayerInventories();
    const MatchModelRecord r = model.snapshot();
    EXPECT_EQ(r.players[3].weaponCount, 0);
    EXPECT_EQ(r.players[3].weapons[9], -1);
    // Clearing empties the latest entry to -1 but leaves the zero in entry 1, a shop list.
    EXPECT_EQ(r.players[1].weapons[0], 0);

    model.edit([](MatchModelRecord& m) { m.matchSettings[2] = 2; });
    model.reset();
    EXPECT_EQ(model.snapshot().matchSettings[2], 2); // a reset keeps the settings
    EXPECT_EQ(model.snapshot().terrainSeed, 0xFFFFFFFFu);
    EXPECT_EQ(model.snapshot().players[2].name[0], '\0');
}
