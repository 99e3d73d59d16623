#include "platform/cp_app.h"
#include "platform/display/cp_glview.h"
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

// A size from outside the game: a window the user sizes keeps the size it has by now (a drag may
// have moved it on from the size it reported, which the display then takes instead), and is never
// sized back to the reported one; a drawable that a scripted run sizes takes the size named.
TEST(cp_screen, AnOutsideSizeNeverSizesAWindowBack)
{
    class View : public CP_GLVIEW {
    public:
        explicit View(bool window) : window(window) {}
        bool initializeEAGL() override { return false; }
        bool createFramebuffer() override { return true; }
        void destroyFramebuffer() override {}
        bool present() override { return false; }
        bool resizeBacking(int w, int h) override
        {
            width = w;
            height = h;
            ++resized;
            return true;
        }
        bool sizedFromOutside() const override { return window; }
        int backingWidth() const override { return width; }
        int backingHeight() const override { return height; }
        bool window;
        int width = 960, height = 540, resized = 0;
    };
    cp_AppDelegate& d = cp_getAppDelegate();
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "a window" : "a scripted run's drawable");
        View view(window);
        cp_setGLView(&view);
        d.graphicsMode = CP_GRAPHICS_OPENGL;
        EXPECT_TRUE(cp_setOutsideVideoMode(800, 480, 32));
        EXPECT_EQ(view.resized, window ? 0 : 1);
        EXPECT_EQ(cp_getScreenWidth(), window ? 960 : 800);
        EXPECT_EQ(cp_getScreenHeight(), window ? 540 : 480);
        cp_setGLView(nullptr);
        d.graphicsMode = CP_GRAPHICS_NONE;
    }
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
