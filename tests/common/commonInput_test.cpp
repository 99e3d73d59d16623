/*
 * Feeds events to the common event handler and checks the switches, settings and queued events
 * that follow. The return value tells whether the event was consumed: keys that act are, while
 * resize, restart and pointer events take effect and are still passed on. Which keys act depends
 * on the function, debug, freeze and time control switches, which the fixture sets to the start-up
 * state. Tests that need a certain screen set a view and measure it before they send events. The
 * rest covers display modes, the safe area and the kinds of pointer.
 */
#include "CommonFixture.h"

#include "common/commonDisplay.h"
#include "common/art/commonDrawing.h"
#include "common/commonInput.h"
#include "common/art/commonSheets.h"
#include "platform/display/cp_display.h"
#include "platform/input/cp_input.h"

#include "support/ScreenSizeEvent.h"

#include <utility>
#include <vector>

namespace {

CP_EVENT keyPress(int code, int mods = 0)
{
    CP_EVENT e = {};
    e.type = CP_EVENT_KEYDOWN;
    e.code = code;
    e.mods = mods;
    return e;
}

// Left control with right alt, which shows that the two keys need not be on the same side.
CP_EVENT ctrlAlt(int code)
{
    return keyPress(code, CP_MOD_LCONTROL | CP_MOD_RALT);
}

// The callback gets no argument to carry a counter, so it counts in a global that SetUp sets to 0.
int g_videoModeCalls = 0;
void countVideoModeCall()
{
    ++g_videoModeCalls;
}

void drainRing()
{
    CP_EVENT e;
    while (cp_getEvent(&e)) {
    }
}

} // namespace

class CommonInput : public CommonFixture {
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        g_videoModeCalls = 0;
        setCommonVideoModeCallback(countVideoModeCall);
        // The switches the game starts with.
        setCommonFunctionKeys(true);
        setCommonDebugKeys(false);
        setCommonFreezeEnabled(false);
        setCommonTimeControlEnabled(false);
        // Tests read the queue to see what the handler pushed, so it has to start empty.
        drainRing();
    }
};

TEST_F(CommonInput, StartUpSwitchesTakeFunctionKeysOnly)
{
    // The debug keys are off, so the key falls through and changes nothing.
    EXPECT_FALSE(handleCommonEvent(ctrlAlt('T')));
    EXPECT_FALSE(commonState().pointer.showFps);

    EXPECT_TRUE(handleCommonEvent(keyPress(245)));
    EXPECT_FALSE(cp_getWaveFlag());
    EXPECT_TRUE(handleCommonEvent(keyPress(245)));
    EXPECT_TRUE(cp_getWaveFlag());
    EXPECT_TRUE(handleCommonEvent(keyPress(246)));
    EXPECT_FALSE(cp_getMusicFlag());

    // Return by itself is left to the game; with alt it changes the video mode, as key 247 does.
    EXPECT_FALSE(handleCommonEvent(keyPress(CP_KEY_RETURN)));
    EXPECT_EQ(g_videoModeCalls, 0);
    EXPECT_TRUE(handleCommonEvent(keyPress(CP_KEY_RETURN, CP_MOD_LALT)));
    EXPECT_EQ(g_videoModeCalls, 1);
    EXPECT_TRUE(handleCommonEvent(keyPress(247)));
    EXPECT_EQ(g_videoModeCalls, 2);

    // The same key acts on its press alone, so one stroke does not toggle twice.
    CP_EVENT release = keyPress(245);
    release.type = CP_EVENT_KEYUP;
    EXPECT_FALSE(handleCommonEvent(release));

    setCommonFunctionKeys(false);
    EXPECT_FALSE(handleCommonEvent(keyPress(245)));
}

// F9 asks the display for the opposite of what it has, and the next frame stores what it then
// has: a display that refuses to sync stays off, and so does the setting.
TEST_F(CommonInput, F9SwitchesTheDisplaysVsyncAndTheFrameStoresWhatItHas)
{
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "a display that refuses" : "a display that syncs");
        SyncingGlView view(1280, 720, refuses);
        cp_setGLView(&view);
        // A display that syncs goes on and then off again. One that refuses is still off at the
        // second press, so it is asked to turn on again and the result is off both times.
        for (const bool expected : {!refuses, false}) {
            EXPECT_TRUE(handleCommonEvent(keyPress(249)));
            EXPECT_EQ(cp_getVsync() != 0, expected);
            doCommonSettings(0.004, 0.004);
            EXPECT_EQ(getCommonEngineStore().GetString("engine.vsync"), expected ? "1" : "0");
        }
        // The view ends with this round of the loop, so it is taken away before the next one is
        // made.
        cp_setGLView(nullptr);
    }
}

TEST_F(CommonInput, BrightnessKeysStopAtTheEnds)
{
    // More presses than the way to the end needs: the surplus ones are still consumed, but the
    // value stays at -1. The 25 presses below cross the whole range from there to 1.
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(handleCommonEvent(ctrlAlt('-')));
    EXPECT_DOUBLE_EQ(getCommonBrightness(), -1.0);
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(handleCommonEvent(ctrlAlt('=')));
    EXPECT_DOUBLE_EQ(getCommonBrightness(), 1.0);
    EXPECT_FALSE(handleCommonEvent(keyPress('=', CP_MOD_LCONTROL))); // control alone
}

TEST_F(CommonInput, ResizeEventsStoreTheResolutionAndPassOn)
{
    // The new size is stored and written to the engine file at once, yet the event is not
    // consumed, so others can act on it too.
    EXPECT_FALSE(handleCommonEvent(screenSizeEvent(1024, 600)));
    EXPECT_EQ(getCommonEngineStore().GetInt("engine.res.fullscreen.width"), 1024);
    EXPECT_EQ(getCommonEngineStore().GetInt("engine.res.fullscreen.height"), 600);
    EXPECT_NE(engineFile().find("\"width\": \"1024\""), std::string::npos);
    EXPECT_EQ(g_videoModeCalls, 1);
}

// The game makes its screen for one size while the window is dragged on: the newer sizes queued
// meanwhile fold into the newest, which is made next within the same handling, ahead of the key
// queued before it; the game's handler sees that a newer size waits while it makes the outdated
// one (and leaves its screens' layout to the newest).
TEST_F(CommonInput, ASizeThatCameWhileTheScreenWasMadeIsMadeNextBeforeOtherEvents)
{
    // Static, because the callback below captures nothing; it therefore keeps its contents between
    // runs and is cleared first.
    static std::vector<std::pair<int, bool>> made; // the size stored, whether a newer one waited
    made.clear();
    setCommonVideoModeCallback([] {
        // Events are pushed during the first call alone, otherwise each new size would queue more.
        if (made.empty()) {
            CP_EVENT key = keyPress('A');
            cp_pushEvent(&key);
            for (const int width : {900, 1000}) {
                const CP_EVENT e = screenSizeEvent(width, 600);
                cp_pushEvent(&e);
            }
        }
        made.push_back({getCommonEngineStore().GetInt("engine.res.fullscreen.width"), cp_waitingVideoModeChange()});
    });
    EXPECT_FALSE(handleCommonEvent(screenSizeEvent(800, 600)));
    // 900 is never made: it is folded into 1000 while 800 is being handled. Nothing newer waits
    // during the second call.
    EXPECT_EQ(made, (std::vector<std::pair<int, bool>>{{800, true}, {1000, false}}));
    CP_EVENT left;
    // The key is still in the queue and is the last thing there, so both sizes were taken out
    // around it.
    ASSERT_TRUE(cp_getEvent(&left));
    EXPECT_EQ(left.type, CP_EVENT_KEYDOWN);
    EXPECT_FALSE(cp_getEvent(&left));
}

TEST_F(CommonInput, RestartEventRestartsTheClock)
{
    setCommonTiming(250);
    initCommonTiming();
    // Without the restart, this gap of 777 would count as time passed in the next frame.
    now += 777;
    CP_EVENT e = {};
    e.type = CP_EVENT_SYSTEM;
    e.code = CP_SYSTEM_RESTART_CLOCK;
    EXPECT_FALSE(handleCommonEvent(e));
    EXPECT_EQ(getCommonFrameTimer().lastTick, now);
    EXPECT_EQ(getCommonFrameTimer().previousElapsed, 0);
}

TEST_F(CommonInput, DebugKeysToggleDisplaysAndTheSafeAreaEmulation)
{
    SizedGlView view(2436, 1125);
    cp_setGLView(&view);
    cp_measureScreen();
    setCommonDebugKeys(true);
    EXPECT_TRUE(handleCommonEvent(ctrlAlt('T')));
    EXPECT_TRUE(commonState().pointer.showFps);
    EXPECT_TRUE(handleCommonEvent(ctrlAlt('V')));
    EXPECT_FALSE(isCommonPointerVisible());
    EXPECT_TRUE(handleCommonEvent(ctrlAlt('L')));
    EXPECT_TRUE(commonState().switches.letterbox);
    EXPECT_TRUE(handleCommonEvent(ctrlAlt('O'))); // renderer switch
    EXPECT_TRUE(handleCommonEvent(ctrlAlt('9')));
    // A key with no debug meaning is not consumed, even with the debug keys on.
    EXPECT_FALSE(handleCommonEvent(ctrlAlt('2')));

    EXPECT_TRUE(handleCommonEvent(ctrlAlt('E')));
    EXPECT_TRUE(isCommonSafeAreaEmulated());
    CP_EVENT queued;
    // Switching the emulation changes the usable area but not the screen, so a resize event with
    // the unchanged size is queued to have the layout made again.
    ASSERT_TRUE(cp_getEvent(&queued));
    EXPECT_EQ(queued.type, CP_EVENT_SYSTEM);
    EXPECT_EQ(queued.code, CP_SYSTEM_VIDEO_MODE_CHANGED);
    EXPECT_EQ(queued.x, 2436);
    EXPECT_EQ(queued.y, 1125);

    // Ctrl-Alt-comma is a time key: off, so it falls through.
    EXPECT_FALSE(handleCommonEvent(ctrlAlt(',')));
    setCommonTimeControlEnabled(true);
    // Each press halves the scale, from 1 to 0.5, 0.25 and 0.125. There it stops, and the last two
    // presses are consumed without effect. The full stop key doubles it again.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(handleCommonEvent(ctrlAlt(',')));
    EXPECT_DOUBLE_EQ(getCommonTimeScale(), 0.125);
    EXPECT_TRUE(handleCommonEvent(ctrlAlt('.')));
    EXPECT_DOUBLE_EQ(getCommonTimeScale(), 0.25);
}

TEST_F(CommonInput, FreezeKeysNeedTheDebugKeysToo)
{
    setCommonFreezeEnabled(true);
    // The freeze switch alone is not enough; the same key works once the debug keys are on as
    // well.
    EXPECT_FALSE(handleCommonEvent(ctrlAlt('Z')));
    EXPECT_FALSE(isCommonFrozen());
    setCommonDebugKeys(true);
    EXPECT_TRUE(handleCommonEvent(ctrlAlt('Z')));
    EXPECT_TRUE(isCommonFrozen());
    EXPECT_TRUE(handleCommonEvent(ctrlAlt('/')));
}

TEST_F(CommonInput, PointerEventsMoveTheCommonPointerInDesignUnitsButAreNotConsumed)
{
    // 1600 x 1200 holds the 800 x 480 design at scale 2, centred 120 pixels down (top 120.5).
    SizedGlView view(1600, 1200);
    cp_setGLView(&view);
    cp_measureScreen();
    ASSERT_TRUE(createCommonNativeSheet());
    CP_EVENT touch = {};
    touch.type = CP_EVENT_TOUCHDOWN;
    touch.code = 256;
    touch.x = 241;
    touch.y = 131;
    // The pointer has moved, but the game still gets the touch.
    EXPECT_FALSE(handleCommonEvent(touch));
    int x, y;
    getCommonPointerPos(&x, &y);
    EXPECT_EQ(x, 120); // (241 - 0.5) / 2 = 120.25
    EXPECT_EQ(y, 5);   // (131 - 120.5) / 2 = 5.25

    // Outside the OpenGL mode positions stay in pixels.
    cp_getAppDelegate().graphicsMode = 2;
    EXPECT_FALSE(handleCommonEvent(touch));
    getCommonPointerPos(&x, &y);
    EXPECT_EQ(x, 241);

    // The safe area in design units: the whole screen, above and below the design too.
    int l, t, r, b;
    // Positions are cut towards zero: the top is (0 - 120.5) / 2 = -60.25, giving -60, and the
    // right is (1600 - 0.5) / 2 = 799.75, giving 799. The area is still given in design units
    // here, although the pointer is now in pixels.
    getCommonSafeAreaInView(&l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, -60);
    EXPECT_EQ(r, 799);
    freeCommonNativeSheet();
}

TEST_F(CommonInput, OutsideOpenGLOnlyTheEarlyKeysWork)
{
    cp_getAppDelegate().graphicsMode = 2;
    // Brightness belongs to the keys that need OpenGL, so it is neither consumed nor changed,
    // while the sound key below still works.
    EXPECT_FALSE(handleCommonEvent(ctrlAlt('=')));
    EXPECT_DOUBLE_EQ(getCommonBrightness(), 0);
    EXPECT_TRUE(handleCommonEvent(keyPress(245)));
}

TEST(DisplayModes, WalksSkipModesOfTheSameSizeOrAnotherDepth)
{
    // From index 0 a step forward passes the 16-bit mode and lands on 2; a step back wraps round
    // to 2 as well. Where no other size has the same depth, the walk ends where it began.
    const CP_DISPLAY_MODE modes[] = {{800, 600, 32}, {800, 600, 16}, {1024, 768, 32}};
    EXPECT_EQ(stepDisplayMode(modes, 3, 0, 1), 2);
    EXPECT_EQ(stepDisplayMode(modes, 3, 0, -1), 2);
    EXPECT_EQ(stepDisplayMode(modes, 3, 2, 1), 0);
    EXPECT_EQ(stepDisplayMode(modes, 3, 1, 1), 1); // no other 16-bit size
    EXPECT_EQ(stepDisplayMode(modes, 1, 0, 1), 0);
    EXPECT_EQ(nextCommonDisplayMode(0), 0); // this platform has one mode
    EXPECT_EQ(prevCommonDisplayMode(0), 0);
}

TEST_F(CommonInput, FindDisplayModeMatchesSizeAndDepth)
{
    SizedGlView view(1280, 720);
    cp_setGLView(&view);
    cp_measureScreen();
    int index = -1;
    EXPECT_TRUE(findCommonDisplayMode(&index, 1280, 720, 32));
    EXPECT_EQ(index, 0);
    // The size fits but the depth does not, so there is no match.
    EXPECT_FALSE(findCommonDisplayMode(&index, 1280, 720, 16));
}

TEST_F(CommonInput, SafeAreaEmulationOfANotchedPhone)
{
    SizedGlView view(2436, 1125);
    cp_setGLView(&view);
    cp_measureScreen();
    int l, t, r, b;
    // Without emulation the area is the whole screen; right and bottom are one past the last
    // pixel.
    getCommonSafeArea(&l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 2436);
    EXPECT_EQ(b, 1125);
    EXPECT_EQ(getCommonSafeAreaHeight(), 1125);

    commonState().pointer.safeAreaEmulation = true;
    getCommonSafeArea(&l, &t, &r, &b);
    // The sides lose 132 pixels each, so 2436 - 132 = 2304 and the width is 2304 - 132 = 2172. The
    // bottom loses 63, which leaves 1062, and the top loses none.
    EXPECT_EQ(l, 132);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 2304);
    EXPECT_EQ(b, 1062);
    EXPECT_EQ(getCommonSafeAreaWidth(), 2172);
    EXPECT_EQ(getCommonSafeAreaHeight(), 1062);
}

TEST_F(CommonInput, PointerKinds)
{
    // Pressing turns kind 0 into 1 and releasing turns it back. Kind 2 is outside this pair, so
    // neither call changes it.
    setCommonPointerKind(0);
    pressCommonPointer();
    EXPECT_EQ(getCommonPointerKind(), 1);
    releaseCommonPointer();
    EXPECT_EQ(getCommonPointerKind(), 0);
    setCommonPointerKind(2);
    releaseCommonPointer();
    pressCommonPointer();
    EXPECT_EQ(getCommonPointerKind(), 2);
}
