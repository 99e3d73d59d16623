/*
 * Checks how the match turns live objects into one camera point, a weighted mean in which the
 * focus tank has weight 1 and nearer objects weigh more. The fixture registers a test class whose
 * points come from a shared list, which a test fills before it calls Collect. MarkShotStarted
 * moves the focus from tank 0 to tank 1, so it has to come before the expected point is read.
 */
#include "../weapons/WeapScriptFixture.h"

#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"
#include "weapons/CameraInterest.h"
#include "weapons/triggers/triggers.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Live objects of a test class at fixed points, followed as tracers are (3w + 30).
std::vector<std::pair<double, double>> g_objects;

class CameraTargetsTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        installGameScripting();
        g_objects.clear();
        ActionClass followed;
        // The list is read when the camera asks for points, so objects a test sets after SetUp
        // still count.
        followed.cameraPoints = [](CameraInterest& interest) {
            for (const auto& [x, y] : g_objects)
                interest.Add(x, y, 3, 30);
        };
        setActionClass(ACTION_TRACER, followed);
        resetPlayers();
        setGameMode(GAME_MODE_HOTSEAT);
        resetLocalSettings();
        setFixedMatchSeed(99);
        seedGameRandomLocally();
        getGame().Init();
        getTank(0)->m_x = 100;
        getTank(0)->m_y = 300;
        getTank(1)->m_x = 700;
        getTank(1)->m_y = 320;
    }
    void TearDown() override
    {
        getGame().Terminate();
        setActionClass(ACTION_TRACER, {});
        setFixedMatchSeed(0);
        WeapScriptTest::TearDown();
    }

    // The count includes the focus tank, so 1 means no object was found; a -1 would show a
    // coordinate left unwritten.
    static std::array<int, 3> Collect()
    {
        int out[2] = {-1, -1};
        const int count = getGame().CollectCameraTargets(out);
        return {out[0], out[1], count};
    }
};

TEST_F(CameraTargetsTest, WithNothingLiveTheFocusTankIsTheCentre)
{
    ASSERT_EQ(currentTank(), 0);
    EXPECT_EQ(Collect(), (std::array<int, 3>{100, 300, 1}));
    int out[2];
    EXPECT_EQ(getGame().GetCameraTarget(out), 1); // no shot, nothing to follow

    // While a shot of a weapon that does not track its shooter flies, the target side counts.
    getGame().MarkShotStarted();
    EXPECT_EQ(Collect(), (std::array<int, 3>{700, 320, 1}));
    EXPECT_EQ(getGame().GetCameraTarget(out), 0);
    EXPECT_EQ(out[0], 700);
}

TEST_F(CameraTargetsTest, NearObjectsOutweighFarOnes)
{
    getGame().MarkShotStarted();
    // One object 10 pixels from the focus tank, one 1000 pixels away from it.
    g_objects = {{710, 320}, {700, 1320}};
    // near is about 3024 and far is 33, so sum is about 3058. That gives x = 700 + 10 * 3024 /
    // 3058 = 709.9 and y = 320 + 1000 * 33 / 3058 = 330.8, which the casts cut to 709 and 330.
    const double near = 3 * std::pow(1.007, 990) + 30;
    const double far = 3 * 1 + 30;
    const double sum = 1 + near + far;
    const double x = (700 + near * 710 + far * 700) / sum;
    const double y = (320 + near * 320 + far * 1320) / sum;
    EXPECT_EQ(Collect(), (std::array<int, 3>{int(x), int(y), 3}));
    EXPECT_EQ(int(x), 709);
    EXPECT_EQ(int(y), 330);
    EXPECT_GT(CameraInterest::Closeness(0), 1000);
    EXPECT_EQ(CameraInterest::Closeness(1000), 1);
}

} // namespace
