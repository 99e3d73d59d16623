// The match model against a real match: a seeded local-network match with both players on the
// other device, played shot by shot through the Game's steps. After every shot the model holds
// the round, writes the same bytes after a trip through the wire, and a model read back from
// those bytes brings a match whose players, tanks, terrain and generator were disturbed back to
// the state hash of the match it was written from.
#include "LanMatchFixture.h"

namespace {

class MatchModelStateTest : public LanMatchTest {};

} // namespace

TEST_F(MatchModelStateTest, EveryRoundOfASeededMatchTravelsAndRestoresTheMatch)
{
    Start();
    ASSERT_EQ(model.snapshot().round, 1);
    for (int shot = 1; shot <= 20; ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        ASSERT_TRUE(PlayShot(shot));
        const MatchModelRecord stored = model.snapshot();
        ASSERT_EQ(stored.round, shot + 1);
        EXPECT_EQ(stored.roundShots[shot][(shot - 1) % 2].power, int32_t(getTank((shot - 1) % 2)->m_power));
        ASSERT_GT(stored.currentTerrain.length, 0) << "every round carries its terrain";
        EXPECT_TRUE(getTerrain().CompareSnapshot(stored.currentTerrain.data, stored.currentTerrain.length));

        // The way there and back: a model read from the bytes writes the same bytes.
        const Bytes sent = payloadOf(model);
        ASSERT_EQ(sent.size(), MODEL_PAYLOAD_SIZE_WITH_TERRAIN);
        KelvadorNetworkModel received;
        received.FromNetworkMessage(NetworkMessage(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, sent.size(), sent.data()));
        ASSERT_EQ(payloadOf(received), sent);

        // A player with no weapon left aims nowhere (slot -1), which the model carries as 0.
        if (playerRecord(0).inventoryCount == 0 || playerRecord(1).inventoryCount == 0)
            continue;
        takeTanksAsTheModelCarriesThem();
        clearUnusedSlots();
        const uint64_t written = hashMatchState();
        Disturb();
        ASSERT_NE(hashMatchState(), written);
        applyModelToMatch(received);
        clearUnusedSlots();
        EXPECT_EQ(hashMatchState(), written);
    }
    EXPECT_EQ(getGame().GetPhase(), PHASE_GAME_OVER);

    // Round 21 ends the match: there is no entry to store the next shot in.
    const Bytes last = payloadOf(model);
    getGame().UpdateModel();
    EXPECT_EQ(payloadOf(model), last);
    EXPECT_NE(MainLog().find("Match model: round 21 holds no shot of the match; the model is not updated"),
              std::string::npos);
}

TEST_F(MatchModelStateTest, AModelAheadOfTheMatchIsNotOverwritten)
{
    Start();
    model.edit([](MatchModelRecord& record) { record.round = 5; });
    const Bytes ahead = payloadOf(model);
    ASSERT_TRUE(PlayShot(1));
    EXPECT_EQ(payloadOf(model), ahead);
    EXPECT_NE(MainLog().find("Not updating model (current round: 1, model round: 5)"), std::string::npos);
}
