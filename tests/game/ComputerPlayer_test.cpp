#include "game/computer/ComputerPlayer.h"
#include "game/match/Game.h"
#include "game/match/NetRandom.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/match/gameRandom.h"
#include "game/match/matchPhysics.h"
#include "game/terrain/gameTerrain.h"

#include "core/math/trigTables.h"
#include "weapons/packs/weaponlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const PixelFormat kFormat = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
// A terrain type outside 0..4 is flat ground on this row.
constexpr int32_t FLAT_TYPE = 9;
constexpr int32_t GROUND = 353;

struct WeaponSpec {
    int32_t lineOfSight = 0;
    int32_t airDirtCount = 0;
    double dirtRemovalRating = 0;
};

// Where one trial ended and what the search knew after it.
struct TrialEnd {
    double x, y, angle, power, bestMiss;
    int32_t bestAngle, bestPower;
};

class ComputerPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initTrigTables();
        setGameMode(GAME_MODE_COMPUTER);
        getGameRandom().SetSeed(77);
        ASSERT_TRUE(getTerrain().Generate(800, 425, FLAT_TYPE, kFormat));
        resetPlayers();
        ClearTanks();
        freeWeaponList();
        getGame().SetPhase(PHASE_TURN);
        getGame().Fire(FIRE_NONE);
    }
    void TearDown() override
    {
        // What the computer asked of the match and no step took goes with the test.
        getGame().TakeCommands();
        getGame().Fire(FIRE_NONE);
        ClearTanks();
        freeWeaponList();
        resetPlayers();
    }

    static ComputerPlayer& cpu() { return getComputerPlayer(); }

    // Adds a weapon to the list and gives it to the player.
    static void Give(int32_t playerIndex, const WeaponSpec& wanted)
    {
        WEAPLIST_STRUCT* added = nullptr;
        loadWeaponConfig("}", "test weapon", totalWeapons(), &added);
        ASSERT_NE(added, nullptr);
        added->lineOfSight = wanted.lineOfSight;
        added->airDirtCount = wanted.airDirtCount;
        added->dirtRemovalRating = wanted.dirtRemovalRating;
        Player& player = playerRecord(playerIndex);
        player.inventory[player.inventoryCount++] = totalWeapons() - 1;
    }

    // Without moves unless asked, so that a wide miss fires at once.
    static void Tanks(int32_t shooterX, int32_t targetX, int32_t moves = 0)
    {
        createTanks(0, 2, shooterX);
        createTanks(1, 3, targetX);
        getTank(0)->m_moveUnits = moves;
        // Standing still, as at the start of a shot.
        ResetTanks();
    }

    static void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t value = 128)
    {
        Image& mask = getTerrain().Mask();
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x)
                mask.pixels[size_t(y) * size_t(mask.pitch) + size_t(x)] = value;
    }

    // Runs a whole search of tank 0 with the seed, recording every trial's end.
    static std::vector<TrialEnd> Search(uint32_t seed, int32_t skill)
    {
        cpu().Reset();
        cpu().Generator().SetSeed(seed);
        cpu().BeginTurn(skill);
        std::vector<TrialEnd> ends;
        double angle = cpu().GetTrialAngle(), power = cpu().GetTrialPower();
        for (int32_t guard = 0; guard < 10000000 && cpu().IsSearching() && !cpu().HasMoved(); ++guard) {
            const int32_t before = cpu().GetTrialIndex();
            cpu().SimulateStep();
            if (cpu().GetTrialIndex() != before || !cpu().IsSearching() || cpu().HasMoved()) {
                ends.push_back({cpu().GetLastEndX(), cpu().GetLastEndY(), angle, power, cpu().GetBestMiss(),
                                cpu().GetBestAngle(), cpu().GetBestPower()});
                angle = cpu().GetTrialAngle();
                power = cpu().GetTrialPower();
            }
        }
        return ends;
    }

    // Runs the search to its end (a shot, or a move and the search after it) as the game's
    // steps do: the tanks step, the search goes on, then the match takes what it was asked.
    static void RunToTheEnd()
    {
        for (int32_t guard = 0; guard < 1000000 && cpu().IsSearching(); ++guard) {
            DoTanks(GAME_STEP);
            for (int32_t i = 0; i < 1000 && cpu().IsSearching(); ++i)
                cpu().SimulateStep();
            getGame().TakeCommands();
        }
    }
};

TEST_F(ComputerPlayerTest, TrialsLaunchWithinTheirRangesAndTheShotIsTheBestOfTheCountedOnes)
{
    Give(0, {});
    Tanks(150, 650);
    const std::vector<TrialEnd> all = Search(12345, ComputerPlayer::TRIAL_COUNT);
    ASSERT_EQ(all.size(), size_t(ComputerPlayer::TRIAL_COUNT));
    for (const TrialEnd& end : all) {
        EXPECT_GE(end.angle, 225);
        EXPECT_LE(end.angle, 314);
        EXPECT_EQ(end.angle, std::floor(end.angle));
        EXPECT_GE(end.power, 40);
        EXPECT_LE(end.power, 99);
    }

    // Difficulty 0 counts the first 30 trials only, though a later one comes nearer.
    const std::vector<TrialEnd> counted = Search(12345, 30);
    const TrialEnd& thirtieth = all[29];
    ASSERT_LT(all.back().bestMiss, thirtieth.bestMiss) << "the seed should find a better trial after the 30th";
    EXPECT_EQ(cpu().GetChosenAngle(), thirtieth.bestAngle);
    EXPECT_EQ(cpu().GetChosenPower(), thirtieth.bestPower);
    EXPECT_EQ(cpu().GetChosenMiss(), int32_t(thirtieth.bestMiss));
    EXPECT_EQ(counted.back().bestMiss, all.back().bestMiss) << "uncounted trials still run";
    EXPECT_FALSE(cpu().IsSearching());
    EXPECT_EQ(getGame().GetFireState(), FIRE_NONE) << "the match takes the request at its step";
    getGame().TakeCommands();
    EXPECT_EQ(getTank(0)->m_angle, thirtieth.bestAngle);
    EXPECT_EQ(getTank(0)->m_power, thirtieth.bestPower);
    EXPECT_EQ(getGame().GetFireState(), FIRE_REQUESTED);

    // A best trial changes only for a strictly nearer end.
    for (size_t i = 1; i < all.size(); ++i) {
        if (all[i].bestMiss == all[i - 1].bestMiss) {
            EXPECT_EQ(all[i].bestAngle, all[i - 1].bestAngle);
        }
    }
}

TEST_F(ComputerPlayerTest, ATieWithTheFirstBestKeepsIt)
{
    // With no opponent every trial ends equally far (nowhere), so the best stays as it began.
    Give(0, {});
    createTanks(0, 2, 150);
    ResetTanks();
    Search(5, ComputerPlayer::TRIAL_COUNT);
    EXPECT_EQ(cpu().GetBestAngle(), 90);
    EXPECT_EQ(cpu().GetBestPower(), 0);
    EXPECT_EQ(cpu().GetChosenMiss(), 99999);
}

TEST_F(ComputerPlayerTest, TrialsEndInDirtAfterTheirPassesAndAtTheTopByTheirKind)
{
    // Nothing but a wall from top to bottom between the tanks, which stand in the air, so that
    // every straight trial meets the wall. It is thicker than a trial's step (at most 2.4
    // pixels), which would skip a thinner one.
    Fill(0, 0, 799, 424, 0);
    Fill(400, 0, 402, 424);
    struct Case {
        const char* what;
        WeaponSpec weapon;
        double minX, maxX;
    };
    const Case cases[] = {
        {"no pass ends entering the wall", {1, 0, 0}, 400, 403},
        {"one pass ends leaving it", {1, 1, 0}, 403, 405.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTanks();
        freeWeaponList();
        resetPlayers();
        Give(0, c.weapon);
        Tanks(300, 600);
        getTank(0)->m_y = getTank(1)->m_y = GROUND;
        const std::vector<TrialEnd> ends = Search(99, ComputerPlayer::TRIAL_COUNT);
        ASSERT_FALSE(ends.empty());
        // Those aimed low may graze the shooter's own hull first, which ends them too.
        for (const TrialEnd& end : ends) {
            if (getTank(0)->HitTest(end.x, end.y) == 2)
                continue;
            EXPECT_GE(end.x, c.minX);
            EXPECT_LT(end.x, c.maxX);
        }
    }

    // Straight-flying trials stop at the top of the terrain; ballistic ones come back down.
    ASSERT_TRUE(getTerrain().Generate(800, 425, FLAT_TYPE, kFormat));
    for (int32_t lineOfSight : {1, 0}) {
        SCOPED_TRACE(lineOfSight);
        ClearTanks();
        freeWeaponList();
        resetPlayers();
        Give(0, {lineOfSight, 0, 0});
        Tanks(390, 410);
        getTank(1)->m_y = -300;
        const std::vector<TrialEnd> ends = Search(3, ComputerPlayer::TRIAL_COUNT);
        // Ballistic trials above the top end only by leaving a side.
        int32_t aboveTheTop = 0;
        for (const TrialEnd& end : ends)
            aboveTheTop += end.y < 0 && end.x >= 0 && end.x < 800;
        if (lineOfSight)
            EXPECT_GT(aboveTheTop, 0);
        else
            EXPECT_EQ(aboveTheTop, 0);
    }
}

// The match's steps run the search a few whole trials at a time, never by the clock, so it ends
// in the same step on every machine; a straight shot aimed at the sky, which would never come
// back, ends at its limit of flight steps.
TEST_F(ComputerPlayerTest, TheStepsRunTheSearchInWholeTrialsAndEveryTrialEnds)
{
    for (int32_t lineOfSight : {0, 2}) {
        SCOPED_TRACE(lineOfSight);
        ClearTanks();
        freeWeaponList();
        resetPlayers();
        Give(0, {lineOfSight, 0, 0});
        Tanks(300, 500);
        // The target straight overhead: some straight trials fly up for ever.
        getTank(1)->m_x = getTank(0)->m_x;
        getTank(1)->m_y = -300;
        cpu().Reset();
        cpu().BeginTurn(ComputerPlayer::TRIAL_COUNT);
        int32_t steps = 0;
        for (; steps < 1000 && cpu().IsSearching(); ++steps) {
            const int32_t before = cpu().GetTrialIndex();
            cpu().Think();
            if (cpu().IsSearching()) {
                EXPECT_EQ(cpu().GetTrialIndex(), before + ComputerPlayer::TRIALS_PER_STEP);
            }
        }
        EXPECT_EQ(steps, ComputerPlayer::TRIAL_COUNT / ComputerPlayer::TRIALS_PER_STEP);
        getGame().TakeCommands();
        EXPECT_EQ(getGame().GetFireState(), FIRE_REQUESTED);
        getGame().Fire(FIRE_NONE);
    }
}

TEST_F(ComputerPlayerTest, AWideMissMovesAwayOnceWhereTheGroundAllows)
{
    struct Case {
        const char* what;
        int32_t shooterX;
        bool steepLeft;
        int32_t moves;
        int32_t direction; // of the move, 0 for none
    };
    const Case cases[] = {
        {"away from the opponent", 200, false, 4, -1},
        {"not off the terrain's side, and not the other way instead", 10, false, 4, 0},
        {"toward the opponent when the ground away is too steep", 30, true, 4, 1},
        {"not without move units", 200, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(getTerrain().Generate(800, 425, FLAT_TYPE, kFormat));
        ClearTanks();
        freeWeaponList();
        resetPlayers();
        // A wall no trial passes keeps every miss wide.
        Fill(500, 0, 510, GROUND);
        if (c.steepLeft)
            Fill(0, GROUND - 40, c.shooterX - 1, GROUND);
        Give(0, {});
        Tanks(c.shooterX, 700, c.moves);
        getTank(0)->m_x = c.shooterX;
        getGame().SetPhase(PHASE_TURN);
        getGame().Fire(FIRE_NONE);
        cpu().Reset();
        cpu().BeginTurn(100);
        RunToTheEnd();
        EXPECT_FALSE(cpu().IsSearching());
        const double moved = getTank(0)->m_x - c.shooterX;
        EXPECT_EQ(moved > 0 ? 1 : moved < 0 ? -1 : 0, c.direction) << "moved " << moved;
        EXPECT_EQ(cpu().HasMoved(), c.direction != 0);
        EXPECT_EQ(getTank(0)->m_moveUnits, c.moves - (c.direction != 0 ? 1 : 0));
        EXPECT_GE(cpu().GetBestMiss(), 100);
        EXPECT_EQ(getGame().GetFireState(), FIRE_REQUESTED) << "it fires after at most one move";
    }
}

TEST_F(ComputerPlayerTest, ABuriedTurretFiresTheGentlestWeaponAtPowerOne)
{
    Give(0, {0, 0, 5});
    Give(0, {0, 0, 1});
    Give(0, {0, 0, 1});
    Give(0, {0, 0, 3});
    Tanks(200, 600);
    Fill(150, GROUND - 40, 250, GROUND);
    getTank(0)->m_weaponNumber = 0;
    cpu().Reset();
    cpu().BeginTurn(30);
    RunToTheEnd();
    EXPECT_FALSE(cpu().HasMoved()) << "a buried turret does not move";
    EXPECT_EQ(getTank(0)->m_power, 1);
    EXPECT_EQ(getTank(0)->m_weaponNumber, 1) << "the first of the equally gentle";
    EXPECT_EQ(getGame().GetFireState(), FIRE_REQUESTED);
}

TEST_F(ComputerPlayerTest, TheSearchLeavesTheSharedGeneratorAlone)
{
    Give(0, {});
    Tanks(150, 650);
    getGameRandom().SetSeed(4242);
    Search(8, 100);
    EXPECT_EQ(getGameRandom().GetState(), 4242u);
}

TEST_F(ComputerPlayerTest, WithNoWeaponLeftTheTurnPasses)
{
    Tanks(150, 650);
    cpu().Reset();
    cpu().BeginTurn(30);
    EXPECT_FALSE(cpu().IsSearching());
    getGame().TakeCommands();
    EXPECT_EQ(getGame().GetPhase(), PHASE_FIRING);
    EXPECT_TRUE(getGame().IsShotInProgress());
    EXPECT_EQ(getGame().GetFireState(), FIRE_NONE) << "nothing is fired";
}

TEST_F(ComputerPlayerTest, TheEasiestSettingMissesFartherThanTheHardest)
{
    // Fifty searches over seeded hills, each at difficulty 0 and at difficulty 9.
    double missEasy = 0, missHard = 0;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        getGameRandom().SetSeed(seed);
        ASSERT_TRUE(getTerrain().Generate(800, 425, 4, kFormat));
        ClearTanks();
        freeWeaponList();
        resetPlayers();
        Give(0, {});
        Tanks(60 + int32_t(seed * 3), 740 - int32_t(seed * 2));
        Search(seed * 7919, 0 * 23 + 30);
        missEasy += cpu().GetChosenMiss();
        Search(seed * 7919, 9 * 23 + 30);
        missHard += cpu().GetChosenMiss();
    }
    EXPECT_GT(missEasy / 50, missHard / 50);
}

} // namespace
