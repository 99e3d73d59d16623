#include "GlTestScreen.h"

#include "common/art/commonBumper.h"
#include "common/commonState.h"
#include "support/OneColourPicture.h"
#include "support/TempFolders.h"

#include <string>
#include <utility>
#include <vector>

namespace {

bool isGreen(const Rgba& p)
{
    return p[0] < 20 && p[1] > 235 && p[2] < 20;
}

class CommonBumper : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        commonState().pointer.safeAreaEmulation = false;
    }
    void TearDown() override
    {
        freeCommonBumper();
        GlScreenTest::TearDown();
    }

    // The last column of the bar's row that is green, or -1.
    static int barEnd(const CP_SNAPSHOT& shot, int y)
    {
        int end = -1;
        for (int x = 0; x < kWidth; ++x)
            if (isGreen(pixelAt(shot, x, y)))
                end = x;
        return end;
    }

    TempFolders folders;
};

} // namespace

// A picture smaller than the screen is drawn larger about its middle until it covers the
// whole screen, whatever the screen's shape; the green bar over it grows with the progress
// from a sliver of one hundredth at 0 to the bar's end less one at 100.
TEST_F(CommonBumper, ThePictureCoversTheScreenAndTheBarFollowsTheProgress)
{
    writeOneColourPicture(folders.Data("bumper.png"), 200, 100, 40, 60, 200);
    const int x0 = 10, y0 = 440, x1 = 310, y1 = 442;
    loadCommonBumper(folders.Data("bumper.png").c_str(), x0, y0, x1, y1, 800, 480);
    const double unit = (x1 - x0 - 1) / 100.0;
    const struct {
        int progress;
        int end;
    } cases[] = {{0, x0 + int(unit)}, {50, x0 + int(unit * 50)}, {100, x1 - 1}, {150, x1 - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        drawCommonBumper(c.progress);
        CP_SNAPSHOT shot{};
        ASSERT_TRUE(cp_3d_getSnapshot(&shot));
        EXPECT_NEAR(barEnd(shot, y0 + 1), c.end, 1);
        for (const auto& [x, y] : {std::pair{kWidth / 2, kHeight / 2}, {2, 2}, {kWidth - 3, 2}, {2, kHeight - 3},
                                   {kWidth - 3, kHeight - 3}})
            EXPECT_TRUE(nearRgba(pixelAt(shot, x, y), {40, 60, 200, 255}, 2)) << "the picture at " << x << ", " << y;
    }
    EXPECT_EQ(getCommonBumperProgress(), 100);

    // After the graphics are lost the picture comes back; freed, the bar stands alone.
    reformatCommonBumper();
    drawCommonBumper(20);
    EXPECT_TRUE(nearRgba(readPixel(kWidth / 2, kHeight / 2), {40, 60, 200, 255}, 2));
    freeCommonBumper();
    drawCommonBumper(20);
    EXPECT_TRUE(nearRgba(readPixel(kWidth / 2, kHeight / 2), {0, 0, 0, 255}));
    EXPECT_TRUE(isGreen(readPixel(x0, y0 + 1)));
}

// A start-up whose first frames nobody sees shows the picture in its first frame that is seen.
TEST_F(CommonBumper, AStartUpSeenLateShowsThePicture)
{
    writeOneColourPicture(folders.Data("bumper.png"), 200, 100, 40, 60, 200);
    loadCommonBumper(folders.Data("bumper.png").c_str(), 10, 440, 310, 442, 800, 480);
    view->SetShowsFrame(false);
    drawCommonBumper(10);
    view->SetShowsFrame(true);
    drawCommonBumper(20);
    EXPECT_TRUE(nearRgba(readPixel(kWidth / 2, kHeight / 2), {40, 60, 200, 255}, 2));
}

// A picture that is not there leaves the bar alone on black, with a log line.
TEST_F(CommonBumper, AMissingPictureLeavesTheBarAlone)
{
    loadCommonBumper(folders.Data("missing.png").c_str(), 10, 440, 310, 442, 800, 480);
    drawCommonBumper(100);
    EXPECT_TRUE(nearRgba(readPixel(kWidth / 2, kHeight / 2), {0, 0, 0, 255}));
    EXPECT_TRUE(isGreen(readPixel(300, 441)));
}
