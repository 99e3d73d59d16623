// What the view kit and the Ez widgets draw, read back from a headless screen of 320 x 480.
#include "GlTestScreen.h"

#include "scene/EzLayout.h"
#include "scene/EzScrollBar.h"
#include "scene/EzViewer.h"
#include "scene/ViewTextList.h"

#include "graphics/banks/SpriteSheet.h"
#include "text/fonts/TTFont.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

class SceneDrawingTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        cp_3d_setBlendMode(1);
        cp_3d_clear(0, 0, 0, 1);
    }
    // The brightest channel of a pixel of the current frame.
    static int brightness(int x, int y)
    {
        const Rgba p = readPixel(x, y);
        return std::max({p[0], p[1], p[2]});
    }
    // How many pixels of the rectangle are brighter than the threshold.
    static int litPixels(int x1, int y1, int x2, int y2, int threshold = 100)
    {
        CP_SNAPSHOT s = {};
        EXPECT_TRUE(cp_3d_getSnapshot(&s));
        int lit = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                const Rgba p = pixelAt(s, x, y);
                lit += std::max({p[0], p[1], p[2]}) > threshold;
            }
        return lit;
    }
};

} // namespace

TEST_F(SceneDrawingTest, ATextListDrawsItsRowsAroundTheCentreAndClipsToItsRectangle)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(kWidth, kHeight, 512));
    TTFont font;
    ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 24, 72, nullptr, nullptr));
    font.AttachSpriteSheet(&sheet, false);
    ASSERT_TRUE(sheet.RecreateTextures(true));
    font.SetVirtualCoordinates(0);

    // Rows of 80 across (40, 100)-(280, 160): row 0 at x 160, row 1 at 240; row 2 (x 320) lies
    // outside the rectangle and is clipped.
    ViewTextList list;
    list.Init(40, 100, 280, 160, 0, 0, nullptr, 80);
    list.SetFont(&font);
    for (int i = 0; i < 4; ++i)
        list.SetRowText(i, "W%");
    list.SetBackground({0, 0, 80, 255}, {255, 255, 255, 255});
    list.Draw();
    EXPECT_GT(litPixels(135, 110, 185, 150), 40) << "row 0";
    EXPECT_GT(litPixels(215, 110, 265, 150), 40) << "row 1";
    EXPECT_EQ(litPixels(282, 101, 319, 159), 0) << "row 2 is clipped";
    EXPECT_GT(litPixels(39, 99, 281, 99), 200) << "the border above the rectangle";
    EXPECT_EQ(readPixel(60, 130)[2], 80) << "the background";
}

TEST_F(SceneDrawingTest, AScrollBarDrawsItsTrackThumbAndArrows)
{
    EzScrollBar bar;
    bar.Init(true, 20, 20, 40, 400);
    bar.size = 0.25;
    bar.RefreshPointer(nullptr, false, true);
    bar.Draw(nullptr, nullptr, 1, 1, 1, 1, 1);
    // The thumb (at the top of the track) is brighter than the track, which is brighter than the
    // screen beside the bar.
    const int thumb = brightness(40, 100), track = brightness(40, 300), outside = brightness(100, 300);
    EXPECT_GT(thumb, track);
    EXPECT_GT(track, outside);
    EXPECT_GT(brightness(40, 45), track) << "the decrease arrow";

    // The shapes follow the position the next time the pointer is refreshed.
    bar.position = 1;
    EXPECT_TRUE(bar.GeometryChanged());
    bar.RefreshPointer(nullptr, false, true);
    EXPECT_FALSE(bar.GeometryChanged());
    cp_3d_clear(0, 0, 0, 1);
    bar.Draw(nullptr, nullptr, 1, 1, 1, 1, 1);
    EXPECT_GT(brightness(40, 340), brightness(40, 100));
}

TEST_F(SceneDrawingTest, ViewerIndicatorsAndTheDebugOverlaysDraw)
{
    EzViewer viewer;
    viewer.Init(true, 0, 0, 200, 200, 0, 0, 1000, 1000, 1, 1);
    viewer.showVerticalScrollBarFlag = true;
    viewer.Update(0.01);
    viewer.DrawScrollBars(nullptr, 1, 1, 1, 1);
    // "#FFFFFF40": a quarter-white indicator 10 wide, 10 from the right edge.
    EXPECT_NEAR(brightness(185, 40), 64, 2);
    EXPECT_EQ(brightness(185, 150), 0) << "the thumb covers a fifth of the track";
    viewer.hideScrollBarWhenNotMovingFlag = true;
    cp_3d_clear(0, 0, 0, 1);
    viewer.DrawScrollBars(nullptr, 1, 1, 1, 1);
    EXPECT_EQ(litPixels(0, 0, 199, 199, 0), 0) << "a resting viewer hides them";

    cp_3d_clear(0, 0, 0, 1);
    viewer.DrawVisualDebug(20, nullptr, nullptr, nullptr, true, 1, 1, 1, 0.25, 1);
    EXPECT_GT(litPixels(0, 0, 199, 199, 20), 1000);
    EXPECT_EQ(litPixels(201, 0, 319, 199, 0), 0) << "clipped to the viewer";

    EzLayout layout;
    layout.Init(true, 220, 220, 100, 100);
    layout.AddItem(1, 30, 30);
    layout.Layout(true);
    cp_3d_clear(0, 0, 0, 1);
    layout.DrawDebug(nullptr, nullptr, true, 1, 1, 1, 1);
    EXPECT_GT(brightness(235, 235), brightness(280, 280)) << "the item is drawn over its cell and the content";
}
