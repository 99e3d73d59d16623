#include "app/startupScreen.h"

#include "GlTestScreen.h"
#include "common/art/commonBumper.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_path.h"
#include "platform/input/cp_input.h"

#include "support/OneColourPicture.h"
#include "support/ScreenSizeEvent.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The start-up picture by the screen's height, at the edges of its four bands, and the
// first-start variant of each.
TEST(StartupScreen, ThePictureFollowsTheScreensHeightAndTheFirstStart)
{
    const struct {
        int height;
        const char* normal;
        const char* first;
    } cases[] = {
        {320, "bumper_320.png", "bumper_first_320.png"},   {511, "bumper_320.png", "bumper_first_320.png"},
        {512, "bumper_512.png", "bumper_first_512.png"},   {639, "bumper_512.png", "bumper_first_512.png"},
        {640, "bumper_640.png", "bumper_first_640.png"},   {1023, "bumper_640.png", "bumper_first_640.png"},
        {1024, "bumper_1024.png", "bumper_first_1024.png"}, {2160, "bumper_1024.png", "bumper_first_1024.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(bumperFileFor(c.height, false)), c.normal) << c.height;
        EXPECT_EQ(std::string(bumperFileFor(c.height, true)), c.first) << c.height;
    }
}

namespace {

class StartupScreenOnAScreen : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        ASSERT_TRUE(cp_enterResourceFolder(nullptr));
    }
    void TearDown() override
    {
        freeCommonBumper();
        CP_EVENT left;
        while (cp_getEvent(&left)) {
        }
        cp_setVideoMode(kWidth, kHeight, 32, -1);
        GlScreenTest::TearDown();
    }

    TempFolders folders;
};

} // namespace

// The window takes another size while the game starts: the next step of the start-up screen
// stands on a screen of that size with the picture for its height and the bar along its bottom,
// and the size stays queued for the first frame, which makes the art and the screens for it.
TEST_F(StartupScreenOnAScreen, ASizeTheWindowTookDuringStartUpIsTheStartUpScreensAtItsNextStep)
{
    // A picture of one colour for each height, where the start-up screen looks for it.
    writeOneColourPicture(folders.Data("bumper_320.png"), 200, 100, 40, 60, 200);
    writeOneColourPicture(folders.Data("bumper_640.png"), 200, 100, 200, 60, 40);
    showStartupScreen(false);
    CP_EVENT size = screenSizeEvent(480, 640);
    cp_pushEvent(&size);
    showStartupProgress(50);
    EXPECT_EQ(cp_getScreenWidth(), 480);
    EXPECT_EQ(cp_getScreenHeight(), 640);
    CP_SNAPSHOT shot = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&shot));
    ASSERT_EQ(shot.width, 480);
    ASSERT_EQ(shot.height, 640);
    EXPECT_TRUE(nearRgba(pixelAt(shot, 240, 320), {200, 60, 40, 255}, 2)) << "the picture for a 640 high screen";
    const Rgba bar = pixelAt(shot, 20, 640 - 40 + 1);
    EXPECT_TRUE(bar[0] < 20 && bar[1] > 235 && bar[2] < 20) << "the bar along the new bottom";
    EXPECT_TRUE(cp_waitingVideoModeChange()) << "the first frame still takes the size";
}
