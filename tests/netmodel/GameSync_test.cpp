// A match kept in step with its model: a seeded match played shot by shot writes a model after
// every shot; a fresh match of the same start that receives one of those models replays the
// stored rounds (fast, then the last one at normal speed) and stands where the first match
// stood, to the state hash. A model of the round the match stands at is taken directly, and
// models and fire hints that do not fit change nothing.
#include "LanMatchFixture.h"

#include "online/channel/OnlineServiceUpdate.h"
#include "online/messages/matchMessages.h"
#include "core/StateHash.h"
#include "game/effects/PlasmaLayer.h"
#include "game/effects/gameEffects.h"
#include "game/effects/plasmaSettings.h"
#include "graphics/images/Image.h"
#include "graphics/raster/primitives8.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

class GameSyncTest : public LanMatchTest {
protected:
    static void Receive(uint8_t type, const Bytes& payload)
    {
        auto message = std::make_shared<NetworkMessage>(type, payload.size(), payload.data());
        getGame().SyncToRound(OnlineServiceUpdate(onlineupdate::GameModelSyncUpdate{message}));
        // What the model asks of the match is carried out where the next step takes its commands.
        getGame().TakeCommands();
    }
    static void ReceiveModel(const Bytes& payload) { Receive(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, payload); }
    // The other device fires the tank from where it stands, at the model's round.
    void ReceiveHint(const Tank& tank, double angle, int32_t power)
    {
        ShotRecord shot;
        shot.fireX = tank.m_x;
        shot.fireY = tank.m_y;
        shot.fireOrientation = tank.m_orientation;
        ReceiveHint(shot, angle, power);
    }
    // The same from the pose `shot` gives.
    void ReceiveHint(ShotRecord shot, double angle, int32_t power)
    {
        FireHint hint;
        hint.round = uint8_t(model.snapshot().round);
        shot.angle = angle;
        shot.power = power;
        uint8_t* out = hint.shot.data();
        writeShotRecord(shot, out);
        getGame().SyncToRound(OnlineServiceUpdate(onlineupdate::GameModelSyncUpdate{makeFireHintMessage(hint)}));
        // The step in which the hint arrived fires it.
        getGame().Step();
    }

    // Frames of 4 ms until the match is back in a turn at the round; false when it never is.
    static bool StepUntilTurnOfRound(int32_t round)
    {
        for (int frame = 0; frame < 200000; ++frame) {
            getCommonFrameTimer().elapsed = 4;
            getGame().Update();
            if (getGame().GetPhase() == PHASE_TURN && getGame().GetCurrentRound() == round)
                return true;
        }
        return false;
    }

    // A fresh match of the same start receives the model and catches up to the round; the log
    // from its start.
    std::string CatchUpInAFreshMatch(const Bytes& payload, int32_t round)
    {
        getGame().Terminate();
        Start();
        const size_t logStart = MainLog().size();
        ReceiveModel(payload);
        EXPECT_TRUE(StepUntilTurnOfRound(round)) << "round " << round;
        return MainLog().substr(logStart);
    }

    // The state the next shot starts from: every weapon object and the tanks' per-shot state
    // reset, as the launch does, and the tanks as the model carries them.
    static uint64_t Hash()
    {
        getGame().ResetWeapons();
        takeTanksAsTheModelCarriesThem();
        clearUnusedSlots();
        return hashMatchState();
    }
};

} // namespace

TEST_F(GameSyncTest, AFreshMatchThatReceivesAModelReplaysToTheSameState)
{
    Start();
    constexpr int kShots = 7;
    std::vector<Bytes> models;
    std::vector<uint64_t> hashes;
    for (int shot = 1; shot <= kShots; ++shot) {
        ASSERT_TRUE(PlayShot(shot));
        models.push_back(payloadOf(model));
        hashes.push_back(Hash());
    }

    // Round 1 alone is replayed at normal speed; later models replay the rounds before fast and
    // muted. No round terrain files exist, so every replay starts from the match's start.
    for (int shot : {1, 4, kShots}) {
        SCOPED_TRACE("model after shot " + std::to_string(shot));
        getGame().Terminate();
        Start();
        const size_t logStart = MainLog().size();
        ReceiveModel(models[size_t(shot - 1)]);
        EXPECT_EQ(getGame().GetPhase(), PHASE_CATCHING_UP);
        ASSERT_TRUE(StepUntilTurnOfRound(shot + 1));
        EXPECT_EQ(Hash(), hashes[size_t(shot - 1)]);
        EXPECT_EQ(getGame().GetSpeedFactor(), 1.0);
        EXPECT_NE(MainLog().find("Game: Syncing to round " + std::to_string(shot + 1) + " via replay", logStart),
                  std::string::npos);
    }
}

// A device that catches up replays each stored round's shot as the shooter fired it: every
// replayed shot, fast or at normal speed, ends in the state the shooter's device logged at the
// end of that shot.
TEST_F(GameSyncTest, EveryReplayedShotEndsWithTheHashItsLiveShotLogged)
{
    Start();
    constexpr int kShots = 6;
    const size_t liveStart = MainLog().size();
    for (int shot = 1; shot <= kShots; ++shot)
        ASSERT_TRUE(PlayShot(shot));
    const std::vector<std::string> live = matchHashes(MainLog().substr(liveStart));
    ASSERT_EQ(live.size(), size_t(kShots));
    EXPECT_EQ(matchHashes(CatchUpInAFreshMatch(payloadOf(model), kShots + 1)), live);
}

TEST_F(GameSyncTest, AModelOfTheRoundTheMatchStandsAtIsTakenWithoutAReplay)
{
    Start();
    ASSERT_TRUE(PlayShot(1));
    ASSERT_TRUE(PlayShot(2));
    const Bytes sent = payloadOf(model);
    const uint64_t written = Hash();
    // The tanks and the generator wander off; the terrain is still the model's.
    for (int p = 0; p < 2; ++p)
        getTank(p)->m_angle = 17;
    getGameRandom().SetSeed(99);
    ReceiveModel(sent);
    EXPECT_EQ(getGame().GetPhase(), PHASE_TURN);
    EXPECT_EQ(Hash(), written);
    EXPECT_EQ(MainLog().find("via replay"), std::string::npos);
}

TEST_F(GameSyncTest, ModelsAndHintsThatDoNotFitChangeNothing)
{
    Start();
    ASSERT_TRUE(PlayShot(1));
    playerRecord(1).inventoryCount = 3;
    const uint64_t before = Hash();
    const int16_t round = model.snapshot().round;

    // Fire hints: one for another round resynchronises; one whose values no tank of this match
    // can hold (the wire form already bounds positions and power) is dropped; neither fires.
    ShotRecord shot;
    shot.fireX = getTank(1)->m_x;
    shot.fireY = getTank(1)->m_y;
    shot.power = 60;
    struct HintCase {
        uint8_t round;
        double angle;
        int32_t slot;
        const char* logged;
    } cases[] = {
        {uint8_t(round + 1), 250, 0, "Got Fire hint for incorrect round (firehint for round 3, round is 2)"},
        {uint8_t(round), 400, 0, "Game: fire hint for round 2 out of range"},
        {uint8_t(round), 250, 9, "Game: fire hint for round 2 out of range"},
    };
    for (const HintCase& c : cases) {
        FireHint hint;
        hint.round = c.round;
        ShotRecord sent = shot;
        sent.angle = c.angle;
        sent.weaponSlot = c.slot;
        uint8_t* out = hint.shot.data();
        writeShotRecord(sent, out);
        const size_t logStart = MainLog().size();
        getGame().SyncToRound(OnlineServiceUpdate(onlineupdate::GameModelSyncUpdate{makeFireHintMessage(hint)}));
        // The step carries out what the hint asked, after the checks.
        getGame().TakeCommands();
        EXPECT_NE(MainLog().find(c.logged, logStart), std::string::npos) << c.logged;
        EXPECT_EQ(getGame().GetFireState(), FIRE_NONE);
    }
    EXPECT_EQ(Hash(), before);

    // A payload of another size is refused whole.
    Bytes shortModel = payloadOf(model);
    shortModel.resize(shortModel.size() - 5);
    ReceiveModel(shortModel);
    EXPECT_NE(MainLog().find("Game: Unable to parse network model: "), std::string::npos);
    EXPECT_EQ(model.snapshot().round, round);

    // A model behind this match's own (the other device's round that arrives after this device
    // has played on) would take the match back: it is dropped.
    KelvadorNetworkModel behind;
    behind.edit([](MatchModelRecord& record) { record.round = 1; });
    ReceiveModel(payloadOf(behind));
    EXPECT_NE(MainLog().find("Game: Net model of round 1 is behind this match's model (round 2); dropped"),
              std::string::npos);
    EXPECT_EQ(model.snapshot().round, round);
    EXPECT_EQ(Hash(), before);
}

// A stored round is the other device's word as much as its fire hint: a replay fires what a
// hint could fire and nothing else. A model whose second round aims a tank where no tank can
// aim replays the first round, leaves the second unfired and goes on from the model's round,
// with every tank within what a tank holds.
TEST_F(GameSyncTest, AStoredRoundsShotOutOfRangeIsRefusedAsALiveHintIs)
{
    Start();
    constexpr int kShots = 3;
    for (int shot = 1; shot <= kShots; ++shot)
        ASSERT_TRUE(PlayShot(shot));
    const Bytes played = payloadOf(model);
    for (double angle : {360.0, 400.0, 21000.0}) {
        SCOPED_TRACE("stored angle " + std::to_string(angle));
        KelvadorNetworkModel edited;
        edited.FromNetworkMessage(NetworkMessage(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, played.size(),
                                                 played.data()));
        const int32_t shooter = getGame().TurnOfRound(2);
        edited.edit([&](MatchModelRecord& record) { record.roundShots[2][shooter].angle = angle; });
        const std::string log = CatchUpInAFreshMatch(payloadOf(edited), kShots + 1);
        EXPECT_NE(log.find("Game: stored shot of player " + std::to_string(shooter) + " in round 2 out of range"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Game: the stored shot of round 2 is not fired"), std::string::npos) << log;
        EXPECT_EQ(log.find("fired invalid weapon"), std::string::npos) << log;
        EXPECT_EQ(matchHashes(log).size(), 1u) << "round 1 alone was fired";
        for (int p = 0; p < 2; ++p) {
            const Tank& tank = *getTank(p);
            EXPECT_TRUE(tank.m_angle >= 0 && tank.m_angle < 360) << tank.m_angle;
            EXPECT_TRUE(tank.m_power >= 0 && tank.m_power <= 100) << tank.m_power;
            EXPECT_TRUE(tank.m_weaponNumber >= -1 && tank.m_weaponNumber < std::max(inventoryCount(playerRecord(p)), 1));
        }
    }
}

// A slot within the player's count that names no weapon (a list the model left with a hole):
// the stored shot fired from it is refused as a live hint from it is, and no weapon that is not
// there is fired.
TEST_F(GameSyncTest, AStoredShotFromASlotThatNamesNoWeaponIsRefusedAsALiveHintIs)
{
    Start();
    constexpr int kShots = 3;
    for (int shot = 1; shot <= kShots; ++shot)
        ASSERT_TRUE(PlayShot(shot));
    const Bytes played = payloadOf(model);
    KelvadorNetworkModel edited;
    edited.FromNetworkMessage(NetworkMessage(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, played.size(), played.data()));
    edited.edit([](MatchModelRecord& record) {
        record.players[0].weapons[INVENTORY_SLOTS - 1] = -1;
        record.roundShots[1][0].weaponSlot = INVENTORY_SLOTS - 1;
    });
    const std::string log = CatchUpInAFreshMatch(payloadOf(edited), kShots + 1);
    EXPECT_NE(log.find("Game: stored shot of player 0 in round 1 out of range"), std::string::npos) << log;
    EXPECT_EQ(log.find("fired invalid weapon"), std::string::npos) << log;

    // A slot that names no weapon in a live hint of the next turn.
    const int32_t shooter = getGame().TurnOfRound(model.snapshot().round);
    playerRecord(shooter).inventory[0] = -1;
    FireHint hint;
    hint.round = uint8_t(model.snapshot().round);
    ShotRecord shot;
    shot.fireX = getTank(shooter)->m_x;
    shot.fireY = getTank(shooter)->m_y;
    shot.angle = 250;
    shot.power = 60;
    uint8_t* out = hint.shot.data();
    writeShotRecord(shot, out);
    const size_t logStart = MainLog().size();
    getGame().SyncToRound(OnlineServiceUpdate(onlineupdate::GameModelSyncUpdate{makeFireHintMessage(hint)}));
    getGame().TakeCommands();
    EXPECT_NE(MainLog().find("Game: fire hint for round 4 out of range", logStart), std::string::npos);
    EXPECT_EQ(getGame().GetFireState(), FIRE_NONE);
}

// This device's player is player 0; the other device speaks for player 1 only. Its model, of
// the round this device stands at or one round on, that rewrites player 0's weapons (the list
// taken from the shop and the one it holds), its aim and its shot of round 1, leaves all of
// them as this device has them and is taken for the rest (player 1's shot of round 2).
TEST_F(GameSyncTest, TheOtherDevicesModelLeavesWhatIsThisDevicesPlayersAsItIs)
{
    struct Case {
        const char* name;
        int shotsHeld; // by this device when the model arrives; the other device played 2
    } cases[] = {{"of the round this device stands at", 2}, {"one round on", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        getGame().Terminate();
        Start();
        ASSERT_TRUE(PlayShot(1));
        ASSERT_TRUE(PlayShot(2));
        const auto sent = std::make_unique<MatchModelRecord>(model.snapshot());
        if (c.shotsHeld == 1) {
            getGame().Terminate();
            Start();
            ASSERT_TRUE(PlayShot(1));
        }
        playerRecord(0).type = PLAYER_LOCAL;
        const auto held = std::make_unique<MatchModelRecord>(model.snapshot());
        const Player before = playerRecord(0);
        const double angle = getTank(0)->m_angle;
        const int32_t power = int32_t(getTank(0)->m_power);

        KelvadorNetworkModel forged;
        forged.edit([&](MatchModelRecord& record) {
            record = *sent;
            for (ModelPlayer* entry : {&record.players[0], &record.players[2]}) {
                entry->weaponCount = 3;
                std::fill(std::begin(entry->weapons), std::end(entry->weapons), 1);
                entry->shot.angle = 123;
                entry->shot.power = 7;
            }
            record.roundShots[1][0].angle = 321;
            record.roundShots[1][0].weaponSlot = 2;
            record.roundShots[2][1].score = 4242;
        });
        const size_t logStart = MainLog().size();
        ReceiveModel(payloadOf(forged));
        ASSERT_TRUE(StepUntilTurnOfRound(3)) << MainLog().substr(logStart);

        const auto taken = std::make_unique<MatchModelRecord>(model.snapshot());
        EXPECT_EQ(taken->round, 3);
        for (int entry : {0, 2}) {
            EXPECT_EQ(taken->players[entry].weaponCount, held->players[entry].weaponCount) << entry;
            EXPECT_TRUE(std::equal(std::begin(taken->players[entry].weapons), std::end(taken->players[entry].weapons),
                                   std::begin(held->players[entry].weapons)))
                << entry;
        }
        EXPECT_EQ(taken->players[2].shot.angle, held->players[2].shot.angle);
        EXPECT_EQ(taken->players[2].shot.power, held->players[2].shot.power);
        EXPECT_EQ(taken->roundShots[1][0].angle, held->roundShots[1][0].angle);
        EXPECT_EQ(taken->roundShots[1][0].weaponSlot, held->roundShots[1][0].weaponSlot);
        EXPECT_EQ(taken->roundShots[2][1].score, 4242) << "player 1's shot is the other device's to say";
        EXPECT_EQ(playerRecord(0).inventoryCount, before.inventoryCount);
        EXPECT_TRUE(std::equal(before.inventory, before.inventory + before.inventoryCount, playerRecord(0).inventory));
        EXPECT_EQ(getTank(0)->m_angle, angle);
        EXPECT_EQ(int32_t(getTank(0)->m_power), power);
    }
}

// A model of the round this device stands at whose last shot was this device's player's brings
// nothing of the other device: it is dropped whole.
TEST_F(GameSyncTest, AModelOfTheRoundThisDevicesPlayerLastShotIsDropped)
{
    Start();
    ASSERT_TRUE(PlayShot(1));
    playerRecord(0).type = PLAYER_LOCAL;
    const Bytes held = payloadOf(model);
    KelvadorNetworkModel forged;
    forged.FromNetworkMessage(NetworkMessage(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, held.size(), held.data()));
    forged.edit([](MatchModelRecord& record) {
        record.roundShots[1][1].score = 4242;
        record.players[3].shot.fireX += 40;
        record.players[3].shot.endX += 40;
    });
    ReceiveModel(payloadOf(forged));
    EXPECT_NE(MainLog().find("Game: Net model of round 2, whose last shot was this device's player's, brings nothing "
                             "of the other device; dropped"),
              std::string::npos);
    EXPECT_EQ(payloadOf(model), held);
}

TEST_F(GameSyncTest, AModelOfRoundOneHoldsOnlyTheStartAndMovesNothing)
{
    Start();
    const uint64_t before = Hash();
    const Bytes start = payloadOf(model);
    ReceiveModel(start);
    EXPECT_EQ(getGame().GetPhase(), PHASE_OVERVIEW);
    EXPECT_EQ(Hash(), before);
    EXPECT_EQ(MainLog().find("Net model updated"), std::string::npos);
}

TEST_F(GameSyncTest, AFireHintForTheModelsRoundFiresTheShotItDescribes)
{
    Start();
    ASSERT_TRUE(PlayShot(1));
    ReceiveHint(*getTank(1), 233, 71);
    EXPECT_EQ(getGame().GetFireState(), FIRE_REQUESTED);
    EXPECT_EQ(getTank(1)->m_angle, 233);
    EXPECT_EQ(getTank(1)->m_power, 71);
    ASSERT_TRUE(StepUntilTurnOfRound(3));
    EXPECT_EQ(model.snapshot().round, 3) << "the other device's shot is stored here too";
    EXPECT_EQ(model.snapshot().roundShots[2][1].power, 71);
}

// The other device fires only its own player's tank: a hint that names the model's round in
// the turn of this device's player fires nothing, and the tank keeps this player's aim.
TEST_F(GameSyncTest, AFireHintInTheTurnOfThisDevicesPlayerFiresNothing)
{
    Start();
    playerRecord(0).type = PLAYER_LOCAL;
    getTank(0)->m_angle = 300;
    getTank(0)->m_power = 50;
    ReceiveHint(*getTank(0), 233, 71);
    EXPECT_EQ(getGame().GetFireState(), FIRE_NONE);
    EXPECT_FALSE(getGame().IsShotInProgress());
    EXPECT_EQ(getTank(0)->m_angle, 300);
    EXPECT_EQ(getTank(0)->m_power, 50);
    EXPECT_NE(MainLog().find("Game: fire hint for round 1 came in the turn of this device's player; dropped"),
              std::string::npos);
}

// The device that receives a hint has waited for it as long as the network took, a step more
// or less than the shooter's own wait. A shot whose plasma burns on ends when the plasma is out,
// so the layers step in time with the shot on both devices, not with the wait before it.
TEST_F(GameSyncTest, AHintedShotEndsAlikeHoweverLongTheDeviceWaitedForIt)
{
    Image heat;
    heat.CreateDefault(64, 64);
    std::memset(heat.pixels, 255, size_t(heat.pitch) * 64);
    std::vector<std::string> hashes;
    for (int wait = 0; wait < 5; ++wait) {
        Start();
        setupGamePlasmaLayers(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT);
        setPlasmaFrameRate(0, 25);
        for (int step = 0; step < wait; ++step) {
            getCommonFrameTimer().elapsed = 4;
            getGame().Update();
        }
        const size_t logStart = MainLog().size();
        ReceiveHint(*getTank(0), 250, 55);
        ASSERT_EQ(getGame().GetFireState(), FIRE_REQUESTED);
        // Heat that burns on well after the shell has landed, in a layer that steps every ten
        // steps: the shot ends when it is out.
        stampTerrainImageFill(getGamePlasmaLayer(0), heat, 400, 200, 255);
        ASSERT_TRUE(StepUntilTurnOfRound(2)) << wait;
        const std::vector<std::string> ended = matchHashes(MainLog().substr(logStart));
        ASSERT_EQ(ended.size(), 1u) << wait;
        hashes.push_back(ended[0]);
        getGame().Terminate();
    }
    setupGamePlasmaLayers(0, 0);
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), hashes[0]), 5) << ::testing::PrintToString(hashes);
}

// What the turn before a shot did may differ between the two devices: the other device's moves
// come at the network's pace, two at once on a busy device, so its tank may still be falling off
// a ledge here when the hint comes, while it stood when it fired there; and the slide guard
// opens a small hole under a tank stuck sliding only after it has slid a while. The shot ends
// alike whatever the turn left.
TEST_F(GameSyncTest, AHintedShotEndsAlikeWhateverTheTurnLeft)
{
    struct Case {
        const char* name;
        void (*turn)();
    } cases[] = {
        {"nothing", [] {}},
        {"a hole the slide guard opened under the tank that does not fire",
         [] {
             const Tank& tank = *getTank(1);
             Terrain& terrain = getTerrain();
             Image& mask = terrain.Mask();
             fillCircle8(mask.pixels, mask.pitch, terrain.Clip(), int32_t(tank.m_x), int32_t(tank.m_y), 2, 0);
         }},
        {"the shooter's tank thrown by its moves", [] { getTank(0)->ThrowTank(300, 2); }},
    };
    std::vector<std::string> hashes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        ShotRecord fired;
        fired.fireX = getTank(0)->m_x;
        fired.fireY = getTank(0)->m_y;
        fired.fireOrientation = getTank(0)->m_orientation;
        c.turn();
        const size_t logStart = MainLog().size();
        ReceiveHint(fired, 250, 55);
        ASSERT_TRUE(StepUntilTurnOfRound(2));
        const std::vector<std::string> ended = matchHashes(MainLog().substr(logStart));
        ASSERT_EQ(ended.size(), 1u);
        hashes.push_back(ended[0]);
        getGame().Terminate();
    }
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), hashes[0]), std::ssize(cases))
        << ::testing::PrintToString(hashes);
}

TEST_F(GameSyncTest, RewindingToRoundZeroMakesTheTerrainAnewAndReplaysRoundOne)
{
    Start();
    ASSERT_TRUE(PlayShot(1));
    const auto terrainHash = [] {
        StateHash hash;
        getTerrain().Hash(hash);
        return hash.Value();
    };
    const uint64_t afterShot = terrainHash();
    getGame().RewindToRound(0);
    EXPECT_EQ(getGame().GetPhase(), PHASE_CATCHING_UP);
    EXPECT_EQ(getGame().GetCurrentRound(), 1);
    EXPECT_NE(terrainHash(), afterShot) << "the terrain of the match's start";
    ASSERT_TRUE(StepUntilTurnOfRound(2));
    EXPECT_EQ(terrainHash(), afterShot);
}

// Round terrain files are read back as outside input: a mask whose stored length is more than
// the file holds or the terrain's mask can be is not read, and a missing file is no round.
TEST_F(GameSyncTest, ARoundTerrainFileThatDoesNotFitTheTerrainLoadsNothing)
{
    Start();
    EXPECT_FALSE(getGame().LoadRoundTerrain(3));
    const std::string image = folders.Temp("terrain/terrainlan3"), mask = folders.Temp("terrain/masklan3");
    writeTextFile(image, "not a picture");
    for (const std::string& bytes : {std::string("\xff\xff\xff\x7f", 4) + "abc", std::string("\x10\0\0\0", 4) + "abc"}) {
        writeTextFile(mask, bytes);
        EXPECT_FALSE(getGame().LoadRoundTerrain(3));
    }
    EXPECT_NE(MainLog().find("Game: round terrain 3 has a mask of 2147483647 bytes in a file of 7; not loaded"),
              std::string::npos);
    EXPECT_NE(MainLog().find("Game: round terrain 3 has a mask of 16 bytes in a file of 7; not loaded"),
              std::string::npos);
}
