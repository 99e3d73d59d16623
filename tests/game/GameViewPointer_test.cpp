// The in-game controls driven by the pointer itself, step by step: touch-aiming in angle mode,
// the power bar's drag and its quick tap, and the tap that pauses the match; and the arrow keys
// held in angle and power modes, and the space key that begins the match and fires.
#include "HotSeatMatchFixture.h"

#include "common/art/commonSheets.h"
#include "core/math/trigTables.h"
#include "game/view/GameViewCommon.h"
#include "game/tanks/Tank.h"
#include "game/view/gameCamera.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_app.h"
#include "platform/display/cp_glview.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"
#include "platform/display/cp_screen.h"
#include "scene/ViewScroller.h"
#include "support/SizedGlView.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kStep = 0.004;

class PointerView : public GameViewCommon {
public:
    using GameViewCommon::SetAngleMode;
    using GameViewCommon::SetPaused;
    using GameViewCommon::SetPowerMode;
    using GameViewCommon::SetWeaponPopup;
    using GameViewCommon::angleTouchAim;
    using GameViewCommon::anglePressed;
    using GameViewCommon::checkButton;
};

class GameViewPointerTest : public HotSeatMatchTest {
protected:
    void SetUp() override
    {
        HotSeatMatchTest::SetUp();
        // A screen of 1280 x 720 pixels, which the design area and the game view are fitted to.
        cp_setGLView(&screen);
        cp_measureScreen();
        ASSERT_TRUE(createCommonNativeSheet());
        getGame().Init();
        view.Init(getGame(), getGame());
        view.ShowTerrainOverview(false);
        Release();
        Steps(1); // the detector counts no touch that was down when it was enabled
    }
    void TearDown() override
    {
        Release();
        view.Terminate();
        getGame().Terminate();
        freeCommonNativeSheet();
        cp_setGLView(nullptr);
        cp_measureScreen();
        HotSeatMatchTest::TearDown();
    }

    // The pointer at a point of the design area, held down.
    static void Press(double x, double y)
    {
        const SpriteSheet& sheet = getCommonNativeSheet();
        const CP_POINT screen = {int32_t(std::lround(sheet.ToScreenX(x))), int32_t(std::lround(sheet.ToScreenY(y)))};
        cp_setTouchPositions(&screen, 1);
        cp_getAppDelegate().buttonHit = true;
    }
    static void Release() { cp_getAppDelegate().buttonHit = false; }
    // The screen's update, then the match's step, which takes what the screen sent.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            view.Update(kStep);
            getGame().Step();
        }
    }
    // A press held for `seconds` at one point (moved by dx, dy in its last step), then let go.
    void Tap(double x, double y, double seconds, double dx = 0, double dy = 0)
    {
        Press(x, y);
        Steps(int(std::lround(seconds / kStep)) - 1);
        Press(x + dx, y + dy);
        Steps(1);
        Release();
        Steps(1);
    }
    Tank& tank() { return *getGame().GetCurrentTank(); }
    // A point of the sky above the game view's middle.
    static IntPoint Sky()
    {
        const ClipRect r = getGameCamera().GetViewRect();
        return {(r.x1 + r.x2) / 2, r.y1 + (r.y2 - r.y1) / 4};
    }

    SizedGlView screen{1280, 720};
    PointerView view;
};

TEST_F(GameViewPointerTest, TouchAimingFollowsAPressOnTheGameViewButNeverOneOnCheck)
{
    view.SetAngleMode(true);
    Steps(100); // the carousel settles on the tank's angle
    const double angle = tank().m_angle;
    const IntPoint check = {view.checkButton.GetX(), view.checkButton.GetY()};

    Press(check.x, check.y);
    Steps(10);
    EXPECT_FALSE(view.angleTouchAim);
    // Sliding off the button into the game view is still the same press.
    const IntPoint sky = Sky();
    Press(sky.x, sky.y);
    Steps(100);
    EXPECT_FALSE(view.angleTouchAim);
    EXPECT_EQ(tank().m_angle, angle);
    Release();
    Steps(1);
    EXPECT_FALSE(view.anglePressed);

    // A press that starts in the game view aims the turret at it, which gets there while the
    // finger is still down.
    Press(sky.x, sky.y);
    Steps(125);
    EXPECT_TRUE(view.angleTouchAim);
    const ViewScroller& camera = getGameCamera();
    const double aim = angleBetweenPointsF(tank().GetTurretBaseX(), tank().GetTurretBaseY(),
                                           camera.DesignToContentX(sky.x), camera.DesignToContentY(sky.y));
    EXPECT_NE(tank().m_angle, angle);
    EXPECT_NEAR(std::remainder(tank().m_angle - aim, 360), 0, 1);
    // Over the check button the aiming stops; letting go there clears both flags.
    Press(check.x, check.y);
    Steps(1);
    EXPECT_FALSE(view.angleTouchAim);
    Release();
    Steps(1);
    EXPECT_FALSE(view.anglePressed);
    EXPECT_EQ(view.GetPanelMode(), PANEL_ANGLE) << "a press that leaves check does not click it";
}

TEST_F(GameViewPointerTest, OnlyAQuickShortTapOnThePowerBarLeavesPowerMode)
{
    const double barY = view.PanelBase() + 452;
    const struct {
        double seconds, dx, dy;
        bool leaves;
    } taps[] = {
        {0.1, 0, 0, true},    {0.28, 10, 0, true}, {0.2, 0, 15, true}, // quick and near
        {0.32, 0, 0, false},                                           // held too long
        {0.1, 16, 0, false},  {0.1, 0, -16, false},                    // moved too far
        {0.1, 0, 40, false},                                           // let go below the bar
    };
    for (const auto& tap : taps) {
        view.SetPowerMode(true);
        Tap(200, barY, tap.seconds, tap.dx, tap.dy);
        EXPECT_EQ(view.GetPanelMode() != PANEL_POWER, tap.leaves)
            << tap.seconds << " s, moved " << tap.dx << ", " << tap.dy;
        if (view.GetPanelMode() == PANEL_POWER)
            view.SetPowerMode(false);
    }
}

// A click whose touch went down and up among one frame's events lasted no time, however long
// that frame took: the frame's steps, 0.6 s of them, all see the button down, and both taps
// that a hold must not make (leaving power mode, pausing the match) still take it.
TEST_F(GameViewPointerTest, AClickOverWithinOneLongFrameIsAQuickTap)
{
    const IntPoint sky = Sky();
    const struct {
        const char* tap;
        bool powerMode;
        double x, y;
        bool (*done)(PointerView&);
    } taps[] = {
        {"the power bar's quick tap", true, 200, view.PanelBase() + 452.0,
         [](PointerView& v) { return v.GetPanelMode() != PANEL_POWER; }},
        {"the tap that pauses", false, double(sky.x), double(sky.y), [](PointerView& v) { return v.IsPaused(); }},
    };
    cp_inputEnable(1);
    for (const auto& tap : taps) {
        view.SetPowerMode(tap.powerMode);
        Steps(10);
        const SpriteSheet& sheet = getCommonNativeSheet();
        const CP_POINT screen = {int32_t(std::lround(sheet.ToScreenX(tap.x))),
                                 int32_t(std::lround(sheet.ToScreenY(tap.y)))};
        cp_setTouchPositions(&screen, 1);
        for (const int type : {CP_EVENT_TOUCHDOWN, CP_EVENT_TOUCHUP}) {
            CP_EVENT e = {};
            e.type = type;
            e.code = 256;
            e.x = int16_t(screen.x);
            e.y = int16_t(screen.y);
            cp_inputFeedEvent(e);
        }
        cp_inputAgeKeys(); // the frame's common work, before the steps
        Steps(150);
        cp_inputAgeKeys();
        Steps(2);
        EXPECT_TRUE(tap.done(view)) << tap.tap;
        view.SetPaused(false);
        view.SetPowerMode(false);
        Steps(200);
    }
    cp_inputReset();
    cp_inputEnable(0);
}

// The carousel scrolls to the tank's angle when angle mode opens, after the weapon list too,
// without turning the turret through the rows it passes. A held arrow key steps once after
// 0.4 s, then 30 times a second, as a finger held on the carousel or the bar keeps it moving;
// let go, nothing moves.
TEST_F(GameViewPointerTest, TheAngleMovesOnlyByInputAndAHeldArrowKeyRepeats)
{
    const double angle = tank().m_angle;
    view.SetWeaponPopup(true);
    Steps(100);
    view.SetWeaponPopup(false);
    view.SetAngleMode(true);
    Steps(500);
    EXPECT_EQ(tank().m_angle, angle) << "the angle changed with no input";

    const struct {
        int32_t phase;
        int key;
        double (*value)(const Tank&);
    } modes[] = {
        {PANEL_ANGLE, CP_KEY_RIGHT, [](const Tank& t) { return t.m_angle; }},
        {PANEL_POWER, CP_KEY_LEFT, [](const Tank& t) { return t.m_power; }},
    };
    for (const auto& mode : modes) {
        if (mode.phase == PANEL_POWER) {
            view.SetAngleMode(false);
            view.SetPowerMode(true);
        }
        ASSERT_EQ(view.GetPanelMode(), mode.phase);
        const double before = mode.value(tank());
        cp_markRawKeyHit(mode.key);
        Steps(350); // 1.4 s
        cp_setRawKeyState(mode.key, CP_KEYSTATE_UP);
        const double held = mode.value(tank());
        const double moved = std::fabs(std::remainder(held - before, 360));
        EXPECT_GE(moved, 25) << "phase " << mode.phase;
        EXPECT_LE(moved, 35) << "phase " << mode.phase;
        Steps(250);
        EXPECT_EQ(mode.value(tank()), held) << "phase " << mode.phase << " moved after the key was let go";
    }
}

TEST_F(GameViewPointerTest, TheSpaceKeyBeginsTheMatchFromItsOverviewThenFires)
{
    // Back at the round's start, as a new match stands, once the screen has seen the end of
    // the overview that the set-up left.
    Steps(1);
    getGame().SetPhase(PHASE_OVERVIEW);
    view.ShowTerrainOverview(true);
    Steps(10);
    ASSERT_EQ(getGame().GetPhase(), PHASE_OVERVIEW);
    cp_markRawKeyHit(CP_KEY_SPACE);
    Steps(1);
    cp_setRawKeyState(CP_KEY_SPACE, CP_KEYSTATE_UP);
    EXPECT_EQ(getGame().GetPhase(), PHASE_TURN) << "the key leaves the overview as its begin button does";
    EXPECT_EQ(getGame().GetFireState(), FIRE_NONE) << "and does not fire at once";
    Steps(250); // the camera turns to the tank
    cp_markRawKeyHit(CP_KEY_SPACE);
    Steps(1);
    EXPECT_EQ(getGame().GetPhase(), PHASE_FIRING);
}

TEST_F(GameViewPointerTest, AShortStillTapOnTheGameViewPausesAndNoOtherTouchDoes)
{
    const IntPoint sky = Sky();
    const int panelTop = view.PanelTop();
    const struct {
        const char* touch;
        double x, y, seconds, dx;
        bool pauses;
    } touches[] = {
        {"a short still tap in the sky", double(sky.x), double(sky.y), 0.1, 0, true},
        {"a tap 30 units above the panel", double(sky.x), panelTop - 30.0, 0.1, 0, false},
        {"a tap 39 units above the panel", double(sky.x), panelTop - 39.0, 0.1, 0, false},
        {"a tap 41 units above the panel", double(sky.x), panelTop - 41.0, 0.1, 0, true},
        {"a touch held 0.5 s", double(sky.x), double(sky.y), 0.5, 0, false},
        {"a touch dragged 16 units", double(sky.x), double(sky.y), 0.1, 16, false},
    };
    for (const auto& touch : touches) {
        Tap(touch.x, touch.y, touch.seconds, touch.dx);
        Steps(1);
        EXPECT_EQ(view.IsPaused(), touch.pauses) << touch.touch;
        if (view.IsPaused()) {
            view.SetPaused(false);
            Steps(200);
        }
    }
}

} // namespace
