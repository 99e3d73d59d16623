#include "HotSeatMatchFixture.h"

#include "common/commonTiming.h"
#include "game/match/Game.h"
#include "game/view/GameViewCommon.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"
#include "game/settings/mainSettings.h"

#include <gtest/gtest.h>

namespace {

// The match screen's own state, seen from a test.
class ProbeView : public GameViewCommon {
public:
    using GameViewCommon::BannerStep;
    using GameViewCommon::LockHud;
    using GameViewCommon::SetAngleMode;
    using GameViewCommon::SetMoveMode;
    using GameViewCommon::SetPaused;
    using GameViewCommon::SetPowerMode;
    using GameViewCommon::SetWeaponPopup;
    using GameViewCommon::StartBanner;
    bool BannerShown() const { return bannerActive && bannerVisible; }
    bool BannerActive() const { return bannerActive; }
};

class GameViewTest : public HotSeatMatchTest {
protected:
    void SetUp() override
    {
        HotSeatMatchTest::SetUp();
        getGame().Init();
    }
    void TearDown() override
    {
        mainSettings().autoPlay = 0;
        view.Terminate();
        getGame().Terminate();
        HotSeatMatchTest::TearDown();
    }

    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            getCommonFrameTimer().elapsed = 16;
            getGame().Update();
        }
    }

    ProbeView view;
};

TEST_F(GameViewTest, ARelayoutInAModeReturnsToAimingWithThePanelAsItWas)
{
    view.Init(getGame(), getGame());
    view.ShowTerrainOverview(false);
    getGame().Step();
    ASSERT_EQ(getGame().GetPhase(), PHASE_TURN) << "the match took the screen's command at its step";
    ASSERT_FALSE(view.IsHudLocked());
    struct Mode {
        void (ProbeView::*open)(bool);
        int32_t mode;
    };
    for (const Mode& mode : {Mode{&ProbeView::SetAngleMode, PANEL_ANGLE}, Mode{&ProbeView::SetPowerMode, PANEL_POWER},
                             Mode{&ProbeView::SetMoveMode, PANEL_MOVE},
                             Mode{&ProbeView::SetWeaponPopup, PANEL_WEAPON_POPUP}}) {
        (view.*mode.open)(true);
        EXPECT_EQ(view.GetPanelMode(), mode.mode);
        EXPECT_EQ(getGame().GetPhase(), PHASE_TURN) << "a panel mode is the screen's, not the match's";
        EXPECT_TRUE(view.IsHudLocked()) << "an open mode locks the panel";
        view.Relayout();
        EXPECT_EQ(view.GetPanelMode(), PANEL_CLOSED) << mode.mode;
        EXPECT_FALSE(view.IsHudLocked()) << mode.mode;
    }
    // A panel locked in the aiming state stays locked through a new layout.
    view.LockHud();
    view.Relayout();
    EXPECT_TRUE(view.IsHudLocked());
}

TEST_F(GameViewTest, PausingFreezesTheMatchAndResumingGivesThePanelBack)
{
    view.Init(getGame(), getGame());
    view.ShowTerrainOverview(false);
    getGame().Step();
    view.SetPaused(true);
    EXPECT_TRUE(view.IsPaused());
    EXPECT_TRUE(getGame().IsReplayView());
    EXPECT_TRUE(view.IsHudLocked());
    view.SetPaused(false);
    EXPECT_FALSE(getGame().IsReplayView());
    EXPECT_FALSE(view.IsHudLocked());
    // A local match stores no turns: stepping back leaves the match as it is, and stepping on
    // returns to live play.
    getGame().SetReplayView(true);
    getGame().PreviousTurn();
    EXPECT_EQ(getGame().GetCurrentRound(), 1);
    getGame().NextTurn();
    EXPECT_FALSE(getGame().IsReplayView());
}

TEST_F(GameViewTest, TheBannerBlinksThreeTimesAndEnds)
{
    view.Init(getGame(), getGame());
    view.StartBanner("YOUR TURN");
    // Visible for 0.75 s, three times, 0.75 s apart.
    const struct {
        double time;
        bool shown;
    } samples[] = {{0.1, true}, {0.7, true}, {0.8, false}, {1.6, true}, {2.3, false}, {3.1, true}, {3.8, false}};
    double time = 0;
    for (const auto& sample : samples) {
        while (time < sample.time) {
            view.BannerStep(0.004);
            time += 0.004;
        }
        EXPECT_EQ(view.BannerShown(), sample.shown) << sample.time;
    }
    while (time < 4.6) {
        view.BannerStep(0.004);
        time += 0.004;
    }
    EXPECT_FALSE(view.BannerActive());
}

// The Game's own screen fires, and a new layout in the middle of the shot neither stops it
// nor leaves the panel locked for the next player.
TEST_F(GameViewTest, ANewLayoutMidShotLeavesTheNextTurnPlayable)
{
    auto* screen = static_cast<GameViewCommon*>(getGame().GetView());
    ASSERT_NE(screen, nullptr);
    screen->ShowTerrainOverview(false);
    Frames(100);
    // What the fire button sends.
    getGame().Send(command::Fire{});
    Frames(1);
    EXPECT_EQ(getGame().GetPhase(), PHASE_FIRING);
    EXPECT_TRUE(screen->IsHudLocked()) << "the screen framed the requested shot";
    for (int i = 0; i < 200 && currentTank() == 0; ++i) {
        Frames(5);
        getGame().Resize();
    }
    EXPECT_EQ(currentTank(), 1) << "the shot ended and the turn passed";
    Frames(200);
    EXPECT_EQ(getGame().GetPhase(), PHASE_TURN);
    EXPECT_FALSE(screen->IsHudLocked());
    EXPECT_FALSE(getGame().IsOpponentThinking());
}

// When the computer plays the people's turns (a test match, or a run told to play by itself),
// the panel stays covered in every frame of every turn, also in the frame in which a shot ends
// and the turn passes to a side the match names a person, so no frame shows the fire button lit
// and no press reaches it.
TEST_F(GameViewTest, TheComputerPlayingThePeoplesTurnsNeverLightsThePanel)
{
    mainSettings().autoPlay = 1;
    auto* screen = static_cast<GameViewCommon*>(getGame().GetView());
    ASSERT_NE(screen, nullptr);
    screen->ShowTerrainOverview(false);
    int turnsPassed = 0;
    for (int frame = 0, shooter = currentTank(); frame < 3000 && turnsPassed < 3; ++frame) {
        Frames(1);
        ASSERT_TRUE(screen->IsHudLocked()) << "frame " << frame << ", the turn of player " << currentTank();
        if (currentTank() != shooter) {
            shooter = currentTank();
            ++turnsPassed;
        }
    }
    EXPECT_EQ(turnsPassed, 3) << "the computer played both sides";
}

} // namespace

TEST(WinnerWave, StaysWholeOnTheScreenAndOffTheQuestion)
{
    // A 1280 x 800 screen: the question and its answers cover x 320 to 960, rows 144 to 336;
    // the wave is 90 pixels wide.
    const Matrix4::Rect question{320, 144, 960, 336};
    struct Case {
        double tankX, aboveTop, aboveBottom;
        double x, offset;
    };
    const Case cases[] = {
        {640, 400, 460, 595, -60},  // clear of the question: above the tank
        {1275, 400, 460, 1182, -60}, // at the right edge: held 8 pixels inside
        {3, 400, 460, 8, -60},       // at the left edge
        {640, 200, 260, 595, 25},    // it would sit on YES / NO: under the tank
        {1000, 300, 360, 955, 25},   // its left end still over the answers
        {1100, 200, 260, 1055, -60}, // beside the answers
    };
    for (const Case& c : cases) {
        const WinnerWavePlace place = placeWinnerWave(c.tankX, 90, 1280, c.aboveTop, c.aboveBottom, question);
        EXPECT_DOUBLE_EQ(place.x, c.x) << c.tankX << " " << c.aboveTop;
        EXPECT_EQ(place.offset, c.offset) << c.tankX << " " << c.aboveTop;
    }
}
