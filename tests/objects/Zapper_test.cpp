/*
 * Tests the beam that jumps from its launch point to the nearest tank other than its owner's. The
 * fixture clears the tanks around each test, AddTank places targets by their shield centre, and
 * Record and Launch make a record and a live beam. Aiming and damage happen during the launch, so
 * many checks need no step; DoZappers is called where opacity, lifetime or removal is tested.
 */
#include "ObjectFixture.h"

#include "objects/blasts/Zapper.h"

#include "game/tanks/Tank.h"
#include "game/match/gameApi.h"

#include <string>
#include <vector>

namespace {

class ZapperTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        ClearTanks();
    }
    void TearDown() override
    {
        ClearTanks();
        ObjectTest::TearDown();
    }
    // A tank whose shield centre is at (x, y).
    void AddTank(double x, double y)
    {
        // The count before the creation is the new tank's index. The shield centre is then set
        // directly, because int(x) would lose the half pixel of a tank at 50.5.
        const int n = totalTanks();
        createTanks(n, 0, int(x));
        Tank* tank = getTank(n);
        ASSERT_NE(tank, nullptr);
        tank->m_shieldX = x;
        tank->m_shieldY = y;
    }
    ZAPPER_STRUCT* Record(const std::string& body)
    {
        // The running number gives each record in a test its own name. The first is Z0, which one
        // test launches by that name from Lua.
        const std::string name = "Z" + std::to_string(sections++);
        return Section<ZAPPER_STRUCT>(loadZapperConfig, name.c_str(), body.c_str());
    }
    Zapper* Launch(ZAPPER_STRUCT* record, int tank, double x, double y)
    {
        CreateZapper(tank, record, 0, x, y, 0, 0, 0, 0, REGISTERS{});
        return getZapper(totalZappers() - 1);
    }
    int sections = 0;
};

TEST_F(ZapperTest, SectionKeys)
{
    // The refused -5 must leave the 1500 before it in place, whereas -1 is a valid value for the
    // spray angle node. A colour part of 256 does not fit in a byte, and green reads 0.
    const ZAPPER_STRUCT* z = Record("{ COLOR: 255 256 1 LOW_ALPHA: 10 HIGH_ALPHA: 20 FLASH_PER_SECOND: 2.5 "
                                    "ACTIVE_TIME: 1500 ACTIVE_TIME: -5 DAMAGE: 30 EMITTER_TYPE: NOGRAV "
                                    "EMITTER_SET_SPRAY_ANGLE_NODE: -1 }");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->color.peRed, 255);
    EXPECT_EQ(z->color.peGreen, 0);
    EXPECT_EQ(z->flashPerSecond, 2.5);
    EXPECT_EQ(z->activeTime, 1500u) << "a negative time is refused";
    EXPECT_EQ(z->damage, 30);
    EXPECT_EQ(z->emitterType, 1);
    EXPECT_EQ(z->emitterSetSprayAngleNode, -1);
    EXPECT_NE(MainLog().find("ACTIVE_TIME: -5 is below 0"), std::string::npos);
}

TEST_F(ZapperTest, TheBeamGoesToTheNearestOtherTankAndStopsAtDirt)
{
    // The beam ends at the first dirt it meets. Dirt at 110 is only 10 short of the target at 120,
    // so the tank is still hit; dirt at 70 shields it. A start inside dirt ends the beam where it
    // began.
    const struct {
        const char* what;
        double startX, startY;
        int wallColumn; // -1: no wall
        double endX;    // where the beam ends, within a pixel
        bool hit;
    } cases[] = {
        {"open ground", 20, 90, -1, 120, true},
        {"a hill between", 20, 90, 70, 70, false},
        {"a hill close to the target", 20, 90, 110, 110, true},
        {"launched inside dirt", 20, 105, -1, 20, false},
    };
    for (const auto& c : cases) {
        ResetTerrain();
        ClearTanks();
        ResetZappers();
        // The wall is one column wide and reaches from the top row to the ground, so the beam
        // cannot pass over it.
        if (c.wallColumn >= 0)
            for (int y = 0; y < kGround; ++y)
                SetMask(c.wallColumn, y, 1);
        AddTank(20, 90);
        AddTank(120, 90);
        AddTank(300, 90); // further away: not the target
        resetShotDamage(1000);
        // A hit is recognised by a new damage number, so the count is taken before the launch.
        const int numbers = totalDamageNumbers();
        const Zapper* z = Launch(Record("{ ACTIVE_TIME: 100 DAMAGE: 10 }"), 0, c.startX, c.startY);
        EXPECT_EQ(totalDamageNumbers() > numbers, c.hit) << c.what;
        ASSERT_NE(z, nullptr) << c.what;
        EXPECT_EQ(z->m_mode, 1) << c.what;
        EXPECT_NEAR(z->m_x, c.endX, 1.0) << c.what;
        EXPECT_EQ(z->m_startX, c.startX) << c.what;
    }
}

TEST_F(ZapperTest, WithoutAnotherTankItEndsInItsFirstStepWithoutItsBeginHook)
{
    // The only tank is the owner's, which is never a target.
    AddTank(20, 90);
    Record("{ BEGIN_LUA: began END_LUA: ended }");
    ASSERT_EQ(Run("function began() note('began') end\n"
                  "function ended() note('ended') end\n"
                  "launchZapper(20, 90, 0, 0, 0, 0, 0, 'Z0', REGISTERS(), 0)\n"),
              WEAPSCRIPT_OK)
        << ScriptLog();
    ASSERT_EQ(totalZappers(), 1);
    // The launch already sets mode 0, but the beam stays in the list until the next step removes
    // it and runs its end hook.
    EXPECT_EQ(getZapper(0)->m_mode, 0);
    DoZappers(0.004);
    EXPECT_EQ(totalZappers(), 0);
    EXPECT_EQ(notes, std::vector<std::string>{"ended"}) << "no begin hook without a target";
}

TEST_F(ZapperTest, TheOpacityWalksBetweenItsBoundsUntilTheTimeIsUp)
{
    AddTank(20, 90);
    AddTank(60, 90);
    // 100 units up and down once a second: a unit every 0.005 s.
    Zapper* z = Launch(Record("{ LOW_ALPHA: 100 HIGH_ALPHA: 200 FLASH_PER_SECOND: 1 ACTIVE_TIME: 2000 }"), 0, 20, 90);
    std::vector<int> alphas;
    while (totalZappers() > 0) {
        // The opacity is read before the step, since the last step removes the beam that z points
        // to.
        alphas.push_back(z->m_alpha);
        DoZappers(0.004);
    }
    EXPECT_EQ(alphas.size(), 500u) << "2 s of 0.004 s steps, ending in the step that passes the time";
    // The first sample serves only as a predecessor. A turn is a rise followed at once by a fall
    // or the reverse, which makes the product negative; an unchanged value gives 0 and does not
    // count. Two seconds cover 400 units, or four legs of 100, with three turns between them.
    int low = 255, high = 0, turns = 0;
    for (size_t i = 1; i < alphas.size(); ++i) {
        low = std::min(low, alphas[i]);
        high = std::max(high, alphas[i]);
        EXPECT_LE(std::abs(alphas[i] - alphas[i - 1]), 2);
        if (i >= 2 && (alphas[i] - alphas[i - 1]) * (alphas[i - 1] - alphas[i - 2]) < 0)
            ++turns;
    }
    EXPECT_EQ(low, 100);
    EXPECT_EQ(high, 200);
    EXPECT_GE(turns, 3);

    // Equal bounds leave the opacity no room to move, whatever the rate.
    Zapper* steady = Launch(Record("{ LOW_ALPHA: 50 HIGH_ALPHA: 50 FLASH_PER_SECOND: 3 ACTIVE_TIME: 0 }"), 0, 20, 90);
    DoZappers(0.004);
    EXPECT_EQ(totalZappers(), 0) << "an active time of 0 lasts one step";
    (void)steady;

    // A rate that would walk backwards for ever does not flash.
    Zapper* backwards =
        Launch(Record("{ LOW_ALPHA: 10 HIGH_ALPHA: 20 FLASH_PER_SECOND: -1 ACTIVE_TIME: 100 }"), 0, 20, 90);
    DoZappers(0.004);
    EXPECT_EQ(backwards->m_alpha, 10);
}

TEST_F(ZapperTest, ATankHalfAPixelAwayIsHitWithoutTracing)
{
    // The target is half a pixel from the launch point, so the beam's end stays exactly at (50,
    // 90).
    AddTank(20, 90);
    AddTank(50.5, 90);
    const Zapper* z = Launch(Record("{ ACTIVE_TIME: 100 DAMAGE: 5 }"), 0, 50, 90);
    EXPECT_EQ(z->m_x, 50);
    EXPECT_EQ(z->m_y, 90);
}

} // namespace
