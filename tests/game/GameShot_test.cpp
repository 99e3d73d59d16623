// Whole shots of a match with the real classes: a shell from the turret's tip under gravity
// and wind, its explosion, the crater, the damage and the throw, dirt fall, the inventory and
// the next turn; and the same match twice from one seed.
#include "TestPackMatchFixture.h"

#include "common/commonTiming.h"
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/match/gameApi.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/terrain/gameTerrain.h"
#include "game/effects/PlasmaLayer.h"
#include "game/effects/gameEffects.h"
#include "game/settings/localSettings.h"
#include "game/settings/mainSettings.h"
#include "game/effects/plasmaSettings.h"
#include "game/match/wind.h"
#include "objects/weaponObjects.h"
#include "support/matchHashes.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class GameShotTest : public TestPackMatchTest {
protected:
    void SetUp() override
    {
        TestPackMatchTest::SetUp();
        setGameMode(GAME_MODE_HOTSEAT);
        resetLocalSettings();
        setFixedMatchSeed(4711);
    }
    void TearDown() override
    {
        mainSettings().logTxt = false;
        TestPackMatchTest::TearDown();
    }

    // Both players are the computer with ten shells each; the match with its view, or with none.
    static void Start(bool withView = true)
    {
        resetPlayers();
        for (int i = 0; i < 2; ++i) {
            Player& player = playerRecord(i);
            player.type = PLAYER_COMPUTER;
            player.inventoryCount = 10;
            for (int32_t& weapon : player.inventory)
                weapon = 0;
        }
        seedGameRandomLocally();
        if (withView)
            getGame().Init();
        else
            getGame().InitWithoutView();
    }

    // Frames (of 4 ms unless told) until that many shots have ended; the match state hashes
    // logged meanwhile, which a long last frame may make more.
    std::vector<std::string> PlayShots(int shots, int frameMilliseconds = 4)
    {
        const size_t start = MainLog().size();
        for (int frame = 0; frame < 200000 && Hashes(start).size() < size_t(shots); ++frame) {
            getCommonFrameTimer().elapsed = frameMilliseconds;
            getGame().Update();
            if (frame % 500 == 0 && getGame().GetPhase() == PHASE_GAME_OVER)
                break;
        }
        return Hashes(start);
    }

    std::vector<std::string> Hashes(size_t start) const { return matchHashes(MainLog().substr(start)); }
};

// The power at which a shell from the tank's turret at its angle comes down on the target's
// height nearest to the target's x, in still air (the flight of the shell, step by step).
double powerToHit(const Tank& shooter, const Tank& target)
{
    double best = 50, bestMiss = 1e9;
    for (double power = 20; power <= 100; power += 0.25) {
        const double speed = power * 0.11 + 1.1, a = shooter.GetRelativeAngle() * 3.1415927 / 180;
        double x = shooter.GetTurretX(), y = shooter.GetTurretY(), vx = std::cos(a) * speed, vy = std::sin(a) * speed;
        for (int step = 0; step < 20000 && !(vy > 0 && y >= target.m_y - 8); ++step) {
            vy += 5.4 * 0.004;
            x += vx * 0.004 * 50;
            y += vy * 0.004 * 50;
        }
        if (std::fabs(x - target.m_x) < bestMiss) {
            bestMiss = std::fabs(x - target.m_x);
            best = power;
        }
    }
    return best;
}

TEST_F(GameShotTest, AShellCratersTheGroundHurtsAndThrowsTheTankAndScores)
{
    Start();
    // The first player is a person this time, who fires the aim the test gives.
    playerRecord(0).type = PLAYER_LOCAL;
    Tank& shooter = *getTank(0);
    Tank& target = *getTank(1);
    shooter.m_power = powerToHit(shooter, target);
    getGame().Fire(FIRE_REQUESTED);
    const double targetX = target.m_x, targetY = target.m_y;
    Terrain& terrain = getTerrain();
    const uint8_t groundBefore = terrain.MaskAt(int32_t(targetX), int32_t(targetY) + 3);
    ASSERT_NE(groundBefore, 0);

    // With the log switch on, the end of the shot logs both scores.
    mainSettings().logTxt = true;
    const size_t logStart = MainLog().size();
    ASSERT_EQ(PlayShots(1).size(), 1u);
    EXPECT_GT(playerRecord(0).score, 0) << "the shooter scores for the hit";
    EXPECT_NE(MainLog().find("p1:" + std::to_string(playerRecord(0).score) + " p2:0 t:", logStart), std::string::npos);
    EXPECT_EQ(playerRecord(1).score, 0);
    EXPECT_EQ(playerRecord(0).inventoryCount, 9) << "the slot is used up";
    EXPECT_EQ(playerRecord(1).inventoryCount, 10);
    EXPECT_EQ(currentTank(), 1) << "the turn passes";
    EXPECT_EQ(getGame().GetPhase(), PHASE_TURN);
    EXPECT_GT(totalDamageNumbers(), 0);
    // The crater: the ground under where the target stood is gone, and the target was thrown
    // off its place and has come to rest again.
    EXPECT_EQ(terrain.MaskAt(int32_t(targetX), int32_t(targetY) + 3), 0);
    EXPECT_NE(target.m_x, targetX);
    EXPECT_EQ(target.m_mode, 1);
    EXPECT_FALSE(tanksActive());
    EXPECT_FALSE(isDirtFalling());
}

TEST_F(GameShotTest, TheSameSeedPlaysTheSameShotsInWind)
{
    setMatchSetting(SETTING_WIND_SPEED, 2);
    setMatchSetting(SETTING_WIND_VARIABILITY, 3);
    setMatchSetting(SETTING_WIND_CHANGE, 1);
    struct Run {
        std::vector<std::string> hashes;
        int32_t scores[2];
        double wind;
    };
    auto play = [this] {
        Start();
        Run run;
        run.hashes = PlayShots(6);
        run.scores[0] = playerRecord(0).score;
        run.scores[1] = playerRecord(1).score;
        run.wind = getWind();
        getGame().Terminate();
        return run;
    };
    const Run first = play();
    const Run second = play();
    ASSERT_EQ(first.hashes.size(), 6u);
    EXPECT_EQ(first.hashes, second.hashes);
    EXPECT_EQ(first.scores[0], second.scores[0]);
    EXPECT_EQ(first.scores[1], second.scores[1]);
    EXPECT_EQ(first.wind, second.wind);
    EXPECT_LE(std::fabs(first.wind), 60);

    setFixedMatchSeed(4712);
    const Run other = play();
    ASSERT_EQ(other.hashes.size(), 6u);
    EXPECT_NE(other.hashes.front(), first.hashes.front());
}

// The match leads every shot from the fire request to the launch in its own steps, so the same
// seed plays the same shots with no view at all and with its view at any speed and frame time.
TEST_F(GameShotTest, AMatchPlaysTheSameWithOrWithoutItsViewAtAnySpeed)
{
    struct Run {
        const char* what;
        bool view;
        double speed;
        int frameMilliseconds;
    };
    const Run runs[] = {{"no view", false, 10, 16},
                        {"the view at speed 10", true, 10, 16},
                        {"the view at speed 50 in frames of 40 ms", true, 50, 40},
                        {"the view at speed 1000", true, 1000, 16},
                        {"no view at speed 1000", false, 1000, 16}};
    constexpr size_t kShots = 4;
    std::vector<std::string> first;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        Start(run.view);
        EXPECT_EQ(getGame().GetView() != nullptr, run.view);
        getGame().SetSpeedFactor(run.speed);
        std::vector<std::string> hashes = PlayShots(kShots, run.frameMilliseconds);
        getGame().Terminate();
        ASSERT_GE(hashes.size(), kShots);
        hashes.resize(kShots);
        if (first.empty())
            first = hashes;
        EXPECT_EQ(hashes, first);
    }
}

// Without a view a fire request still reaches its launch: the camera's waits are the match's.
TEST_F(GameShotTest, WithoutAViewARequestLeavesAfterTheMatchsOwnWaits)
{
    Start(false);
    playerRecord(0).type = PLAYER_LOCAL;
    getGame().Fire(FIRE_REQUESTED);
    for (int step = 1; step < FIRE_REQUESTED_STEPS; ++step)
        getGame().Step();
    EXPECT_EQ(getGame().GetFireState(), FIRE_REQUESTED);
    getGame().Step();
    EXPECT_EQ(getGame().GetFireState(), FIRE_READY);
    for (int step = 1; step < FIRE_READY_STEPS; ++step)
        getGame().Step();
    EXPECT_FALSE(getGame().IsShotInProgress());
    getGame().Step();
    EXPECT_EQ(getGame().GetFireState(), FIRE_NONE);
    EXPECT_TRUE(getGame().IsShotInProgress()) << "a local match launches without waiting for a hint";
}

} // namespace

namespace {

TEST_F(GameShotTest, ScriptsReachTheTanksDamageWindAndPlasma)
{
    Start();
    const Tank& first = *getTank(0);
    const Tank& second = *getTank(1);
    EXPECT_EQ(Eval("totalTanks()"), "2");
    EXPECT_EQ(Eval("currentTank()"), "0");
    EXPECT_EQ(Eval("getTank(2) == nil"), "true");
    EXPECT_NEAR(std::stod(Eval("getTank(1).m_x")), second.m_x, 1e-3);
    EXPECT_NEAR(std::stod(Eval("getOpponentsTankX(0)")), second.GetTurretBaseX(), 1e-3);
    EXPECT_NEAR(std::stod(Eval("getOpponentsTankX(5)")), first.GetTurretBaseX(), 1e-3);
    EXPECT_NEAR(std::stod(Eval("getSourceTankTurretY(1)")), second.GetTurretY(), 1e-3);
    EXPECT_EQ(Eval("getSourceTankGroundX(7)"), "0.0") << "a tank that does not exist answers 0";
    DoTanks(0.004); // the tanks' centres
    EXPECT_EQ(Eval("getTank(0):IsTouching(getTank(0).m_x, getTank(0).m_y - 3)"), "2");
    EXPECT_EQ(std::stod(Eval("getWind()")), getWind());

    resetShotDamage(100);
    Run("tankDamage(1, 25)");
    EXPECT_EQ(playerRecord(0).score, 25);
    Run("getTank(1):ThrowTank(270, 3)");
    EXPECT_EQ(second.m_mode, 2);

    Run("setPlasmaFrameRate(9, 20) setPlasmaColor(7, 1, 0, 0)");
    EXPECT_DOUBLE_EQ(getGamePlasmaLayer(0).stepPeriod, 0.05);
    EXPECT_EQ(plasmaPalette(0)[40].r, 1);
    EXPECT_EQ(plasmaPalette(0)[40].g, 0);
    EXPECT_DOUBLE_EQ(plasmaPalette(0)[16].a, 128.0 / 255);

    // A launch by the name of another class's section launches nothing; by its own, one.
    Run("launchBullet(100, 100, 0, 0, 0, 50, 0, 'TEST_BLAST', REGISTERS(), 0)");
    EXPECT_EQ(Eval("totalBullets()"), "0");
    Run("launchBullet(100, 100, 0, 0, 0, 50, 0, 'TEST_SHELL', REGISTERS(), 0)");
    EXPECT_EQ(Eval("totalBullets()"), "1");
    EXPECT_EQ(Eval("getBullet(0).m_bulletStruct.bulletSpeed"), "50.0");
    Run("launchExplosion(300, 100, 0, 0, 0, 0, 1, 'TEST_BLAST', REGISTERS(), 0)");
    EXPECT_EQ(Eval("getExplosion(0).m_radius"), "30");
    EXPECT_EQ(Eval("#getExplosion(0).m_colorArray + 1"), "30") << "keys 0 .. radius - 1";
}

} // namespace
