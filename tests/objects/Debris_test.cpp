/*
 * Checks how Debris stamps an image into the dirt mask and the terrain's colours as a ring grows
 * outwards from its centre. The fixture builds its images in memory and hangs them on parsed
 * records, so most tests need no image file. A test launches one piece, steps it by 0.004 seconds
 * and then counts mask cells; the dirt index given in a record serves as a marker that tells
 * stamped cells from the ground's own value of 1.
 */
#include "ObjectFixture.h"

#include "objects/dirt/Debris.h"
#include "game/terrain/dirtFall.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

const PixelFormat kDebrisRgb = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);

class DebrisTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // A 10 x 20 solid dirt-mask image and a red colour image of the same size.
        ASSERT_TRUE(dirtImage.Create(10, 20));
        // Rows are filled one at a time because the pitch, not the width, separates them in
        // memory.
        for (int y = 0; y < 20; ++y)
            std::memset(dirtImage.pixels + y * dirtImage.pitch, 1, 10);
        ASSERT_TRUE(colourImage.Create(10, 20, &kDebrisRgb));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x) {
                const uint32_t red = 0xFF0000;
                std::memcpy(colourImage.pixels + y * colourImage.pitch + x * 4, &red, 4);
            }
    }
    // Every call takes a new section name, so records do not share settings. The images are
    // attached after parsing, overriding what the text says about them; the record only points at
    // the fixture's images, which have to outlive its use.
    DEBRIS_STRUCT* Record(const std::string& body, bool dirt = true, bool colour = false)
    {
        const std::string name = "D" + std::to_string(sections++);
        DEBRIS_STRUCT* record = Section<DEBRIS_STRUCT>(loadDebrisConfig, name.c_str(), body.c_str());
        if (dirt) {
            record->dirtMaskImageFlag = true;
            record->dirtMaskImageList[0] = &dirtImage;
            record->totalDirtMaskImageCount = 1;
        }
        if (colour) {
            record->colorAlphaImageFlag = true;
            record->colorAlphaImageList[0] = &colourImage;
            record->totalColorAlphaImageCount = 1;
        }
        return record;
    }
    Debris* Launch(DEBRIS_STRUCT* record, double x, double y, double angle = 0, double power = 0)
    {
        // The new piece is taken to be the last in the list; the pointer is of no use once
        // stepping has removed it.
        CreateDebris(0, record, 0, x, y, 0, 0, angle, power, REGISTERS{});
        return getDebris(totalDebris() - 1);
    }
    int StepUntilDone(int limit = 5000)
    {
        int steps = 0;
        while (totalDebris() > 0 && steps < limit) {
            DoDebris(0.004);
            ++steps;
        }
        return steps;
    }
    int CountMask(uint8_t value) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += MaskAt(x, y) == value ? 1 : 0;
        return n;
    }
    Image dirtImage, colourImage;
    int sections = 0;
};

TEST_F(DebrisTest, SectionDefaultsAndColour)
{
    const DEBRIS_STRUCT* d = Record("{ COLOR: #FF000080 RADIUS_FPS: 30 }", false);
    EXPECT_EQ(d->dirtIndex, 128);
    EXPECT_EQ(d->renderFPS, 15);
    EXPECT_DOUBLE_EQ(d->color.r, 1);
    EXPECT_NEAR(d->color.a, 128 / 255.0, 1e-9);
    EXPECT_FALSE(d->dirtMaskImageFlag);
    const DEBRIS_STRUCT* none = Record("{ COLOR: NONE DIRT_MASK_IMAGE_LIST: NONE }", false);
    EXPECT_DOUBLE_EQ(none->color.g, 1) << "NONE keeps the white tint";
    EXPECT_FALSE(none->dirtMaskImageFlag);
    // The flag tells that a list was given, not that it holds anything: code using the images has
    // to go by the count.
    const DEBRIS_STRUCT* missing = Record("{ DIRT_MASK_IMAGE_LIST: nothere.bmp DONE }", false);
    EXPECT_TRUE(missing->dirtMaskImageFlag);
    EXPECT_EQ(missing->totalDirtMaskImageCount, 0) << "an image that does not load is passed over";
}

TEST_F(DebrisTest, ARightAngleKeepsTheImageExactAndWithoutFiltersAllIsStamped)
{
    // The forced angle turns only the image. The motion keeps the launch angle of 45, which
    // GetAngle still reports.
    Debris* d = Launch(Record("{ RADIUS_FPS: 60 FORCE_ANGLE_FLAG: TRUE FORCE_ANGLE: 90 ROTATE_FLAG: TRUE "
                              "DIRT_INDEX: 5 DIRT_FALL_FLAG: TRUE }"),
                       80, 50, 45, 10);
    EXPECT_EQ(d->m_angle, 90) << "the forced angle wins";
    EXPECT_NEAR(d->GetPower(), 80.9, 0.05);
    EXPECT_NEAR(d->GetAngle(), 45, 1e-4);
    // Seventeen steps are 0.068 s, just past the first render at the default 15 a second (0.0667
    // s). At 60 pixels a second the ring has reached only about 4 by then, yet with neither fill
    // flag set the whole image is already stamped.
    for (int i = 0; i < 17; ++i)
        DoDebris(0.004);
    EXPECT_EQ(CountMask(5), 200) << "a 10 x 20 image turned covers exactly 20 x 10 pixels";
    EXPECT_EQ(SolidIn(71, 45, 90, 54), 200);
    StepUntilDone();
    EXPECT_TRUE(areDirtZonesHeld());
}

TEST_F(DebrisTest, TheFilterDecidesWhichPixelsChange)
{
    // Centred on the ground line, the 10 x 20 image covers 100 air cells and 100 ground cells.
    // With both flags all 200 become 5, so the ground keeps its full count of ones less 100; with
    // air only, the ground's ones stay complete.
    const struct {
        const char* what;
        const char* body;
        double y;
        int air, dirt, five; // cells above ground that are dirt, ground cells left 1, cells of 5
    } cases[] = {
        {"dirt only, over open air: nothing", "{ RADIUS_FPS: 1000 FILL_DIRT_FLAG: TRUE DIRT_INDEX: 5 }", 50, 0,
         kWidth * (kHeight - kGround), 0},
        {"air only, across the ground: only air", "{ RADIUS_FPS: 1000 FILL_AIR_FLAG: TRUE DIRT_INDEX: 5 }", kGround,
         100, kWidth * (kHeight - kGround), 100},
        {"dirt only with index 0: a hole in the ground",
         "{ RADIUS_FPS: 1000 FILL_DIRT_FLAG: TRUE DIRT_INDEX: 0 }", kGround, 0, kWidth * (kHeight - kGround) - 100,
         0},
        {"both: every pixel", "{ RADIUS_FPS: 1000 FILL_DIRT_FLAG: TRUE FILL_AIR_FLAG: TRUE DIRT_INDEX: 5 }", kGround,
         100, kWidth * (kHeight - kGround) - 100, 200},
    };
    for (const auto& c : cases) {
        // Cells stamped by the case before would spoil the counts, so each case starts on fresh
        // terrain.
        ResetTerrain();
        ResetDebris();
        Launch(Record(c.body), 80, c.y);
        StepUntilDone();
        EXPECT_EQ(SolidIn(0, 0, kWidth - 1, kGround - 1), c.air) << c.what;
        int ones = 0;
        for (int y = kGround; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ones += MaskAt(x, y) == 1 ? 1 : 0;
        EXPECT_EQ(ones, c.dirt) << c.what;
        EXPECT_EQ(CountMask(5), c.five) << c.what;
    }
}

TEST_F(DebrisTest, TheRingGrowsAndIsStampedInBands)
{
    // Without a render rate nothing shows until the ring is whole.
    Debris* late = Launch(Record("{ RADIUS_FPS: 100 RENDER_FPS: 0 FILL_AIR_FLAG: TRUE DIRT_INDEX: 5 }"), 80, 50);
    // The radius is half the image's diagonal with a margin: hypot(10, 20) is 22.36, plus 4 and
    // halved gives 13.18, cut to 13.
    const int total = late->m_totalRadius;
    EXPECT_EQ(total, int((std::hypot(10, 20) + 4) * 0.5));
    // Three steps are 0.012 s, time for about one of the 13 pixels at 100 a second, so the ring is
    // far from whole.
    DoDebris(0.004);
    DoDebris(0.004);
    DoDebris(0.004);
    EXPECT_EQ(CountMask(5), 0);
    StepUntilDone();
    EXPECT_EQ(CountMask(5), 200);

    // A ring that cannot grow is stamped whole in its first step instead of living for ever.
    ResetTerrain();
    Launch(Record("{ FILL_AIR_FLAG: TRUE DIRT_INDEX: 6 }"), 80, 50);
    EXPECT_EQ(StepUntilDone(), 1);
    EXPECT_EQ(CountMask(6), 200);
    EXPECT_NE(MainLog().find("never grows"), std::string::npos);
}

TEST_F(DebrisTest, AtTheEdgeOnlyTheInsideIsStamped)
{
    // Around x 2 the ten columns run from -3 to 6. Three fall off the left edge and seven remain,
    // which gives the 7 * 20 cells counted below.
    Debris* d = Launch(Record("{ RADIUS_FPS: 1000 DIRT_INDEX: 5 }"), 2, 50);
    EXPECT_EQ(d->m_cropMaskClipRect.left, 0);
    EXPECT_EQ(d->m_cropMaskX, 0);
    StepUntilDone();
    EXPECT_EQ(CountMask(5), 7 * 20);
    // At x -100 no column reaches the terrain, so the piece starts in mode 0 and is gone after one
    // step.
    Debris* outside = Launch(Record("{ RADIUS_FPS: 1000 DIRT_INDEX: 5 }"), -100, 50);
    EXPECT_EQ(outside->m_mode, 0);
    EXPECT_EQ(StepUntilDone(), 1);
}

TEST_F(DebrisTest, TheColourImageIsBlendedIn)
{
    Launch(Record("{ RADIUS_FPS: 1000 FILL_AIR_FLAG: TRUE }", false, true), 80, 50);
    StepUntilDone();
    // Blending costs a little: the image's full red of 0xFF arrives as 0xFE. The image spans x 75
    // to 84, so the pixel at 90 stays untouched.
    EXPECT_EQ(ColourAt(80, 50), 0xFE0000u);
    EXPECT_EQ(ColourAt(90, 50), 0u);
    EXPECT_EQ(SolidIn(0, 0, kWidth - 1, kGround - 1), 0) << "no dirt-mask image, no dirt";
}

} // namespace
