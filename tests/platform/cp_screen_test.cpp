#include "platform/cp_app.h"
#include "platform/display/cp_screen.h"

#include <gtest/gtest.h>

namespace {

int g_switchCalls = 0;
bool g_lastAllowed = true;

void countSwitch(bool allowed)
{
    ++g_switchCalls;
    g_lastAllowed = allowed;
}

TEST(cp_screen, ScreenSleepReachesThePlatformOnlyOnChange)
{
    g_switchCalls = 0;
    cp_setScreenSleepSwitch(countSwitch);
    cp_allowScreenSleep(true); // already allowed
    EXPECT_EQ(g_switchCalls, 0);
    cp_allowScreenSleep(false);
    cp_allowScreenSleep(false);
    EXPECT_EQ(g_switchCalls, 1);
    EXPECT_FALSE(g_lastAllowed);
    cp_allowScreenSleep(true);
    EXPECT_EQ(g_switchCalls, 2);
    EXPECT_TRUE(g_lastAllowed);
    cp_setScreenSleepSwitch(nullptr);
}

TEST(cp_screen, ShakeAnswersOncePerGesture)
{
    EXPECT_FALSE(cp_getShake());
    cp_getAppDelegate().shakeFlag = true;
    EXPECT_TRUE(cp_getShake());
    EXPECT_FALSE(cp_getShake());
}

TEST(cp_screen, NoSoftwareDisplayHere)
{
    cp_AppDelegate& d = cp_getAppDelegate();
    d.graphicsMode = CP_GRAPHICS_NONE;
    EXPECT_TRUE(cp_switchGraphicsMode(CP_GRAPHICS_NONE)); // the current mode: nothing rebuilt
    EXPECT_FALSE(cp_switchGraphicsMode(CP_GRAPHICS_SOFTWARE));
    EXPECT_FALSE(cp_setVideoMode(640, 480, 32, 1));
    EXPECT_EQ(cp_flipScreen(), 0);
    EXPECT_EQ(cp_lockScreen(), nullptr);
    d.graphicsMode = CP_GRAPHICS_NONE;
}

TEST(cp_screen, ReformatHookGetsTheDisplayFormat)
{
    static int calls = 0;
    cp_reformatGraphics(); // no hook: nothing happens
    const int answer = cp_setReformatCallback(
        [](const PixelFormat& f) { calls += f.bitsPerPixel == cp_getPixelFormat()->bitsPerPixel; });
    EXPECT_EQ(answer, 1);
    cp_reformatGraphics();
    EXPECT_EQ(calls, 1);
    cp_setReformatCallback(nullptr);
}

} // namespace
