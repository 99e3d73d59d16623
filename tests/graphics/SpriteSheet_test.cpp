#include "GlTestScreen.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/banks/safeArea.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The whole 320 x 480 test screen is safe unless a test says otherwise.
int g_inset = 0;
void testSafeArea(int* left, int* top, int* right, int* bottom)
{
    *left = g_inset;
    *top = 0;
    *right = cp_getScreenWidth() - g_inset;
    *bottom = cp_getScreenHeight();
}

// w x h pixels, each a distinct colour: red x * 8 + 1, green y * 8 + 1, blue 77, alpha 255.
std::vector<uint32_t> pattern(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * size_t(w) + size_t(x)] =
                uint32_t((x * 8 + 1) & 255) | uint32_t((y * 8 + 1) & 255) << 8 | 77u << 16 | 0xff000000u;
    return px;
}

class SpriteSheetTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        g_inset = 0;
        setSafeAreaFunction(testSafeArea);
    }
    void TearDown() override
    {
        setSafeAreaFunction(nullptr);
        GlScreenTest::TearDown();
    }
    uint32_t pagePixel(const SpriteSheet& sheet, int page, int x, int y)
    {
        return sheet.GetPage(page).pixels[size_t(y) * size_t(sheet.GetPageSize()) + size_t(x)];
    }
};

TEST_F(SpriteSheetTest, FitsTheDesignIntoTheSafeAreaKeepingItsAspect)
{
    // The area's pixel edges: centre -/+ (scaled size - 1) / 2.
    struct Case {
        double targetW, targetH;
        int inset;
        double scale, left, top, right, bottom;
    } cases[] = {
        {800, 480, 0, 1.0, 0.5, 0.5, 799.5, 479.5},       // exactly the design: no margins
        {1600, 960, 0, 2.0, 0.5, 0.5, 1599.5, 959.5},     // twice
        {2000, 960, 0, 2.0, 200.5, 0.5, 1799.5, 959.5},   // wider: centred horizontally
        {800, 800, 0, 1.0, 0.5, 160.5, 799.5, 639.5},     // taller: centred vertically
        {340, 480, 10, 0.4, 10.5, 144.5, 329.5, 335.5},   // inside 10-pixel side insets
    };
    for (const Case& c : cases) {
        g_inset = c.inset;
        SpriteSheet sheet;
        ASSERT_TRUE(sheet.Create(800, 480, 1024));
        sheet.ComputeTransform(c.targetW, c.targetH);
        SCOPED_TRACE(testing::Message() << c.targetW << " x " << c.targetH << " inset " << c.inset);
        EXPECT_DOUBLE_EQ(sheet.GetScaleX(), c.scale);
        EXPECT_DOUBLE_EQ(sheet.GetScaleY(), c.scale);
        const double* fit = sheet.GetFit();
        EXPECT_DOUBLE_EQ(fit[6], c.left);
        EXPECT_DOUBLE_EQ(fit[7], c.top);
        EXPECT_DOUBLE_EQ(fit[8], c.right);
        EXPECT_DOUBLE_EQ(fit[9], c.bottom);
        EXPECT_EQ(sheet.GetOffsetX(), int(c.left));
        EXPECT_DOUBLE_EQ(sheet.ToScreenX(10), c.left + 10 * c.scale);
        EXPECT_NEAR(sheet.ToDesignY(sheet.ToScreenY(123.0)), 123.0, 1e-9);
        // The matrices say the same as the functions.
        Matrix4::Point p{100, 50};
        sheet.GetDesignToScreen().TransformPoint(p);
        EXPECT_NEAR(p.x, sheet.ToScreenX(100), 1e-9);
        EXPECT_NEAR(p.y, sheet.ToScreenY(50), 1e-9);
        sheet.GetScreenToDesign().TransformPoint(p);
        EXPECT_NEAR(p.x, 100, 1e-9);
    }
}

TEST_F(SpriteSheetTest, DesignPointsTruncateAndScreenRectanglesRoundHalfUp)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(800, 480, 1024));
    sheet.ComputeTransform(1600, 960); // scale 2, left and top 0.5
    const IntPoint d = sheet.ToDesignPoint({100, 7});
    EXPECT_EQ(d.x, 49); // 49.75
    EXPECT_EQ(d.y, 3);  // 3.25
    const ClipRect screen = sheet.ToScreenRect({1, 2, 3, 4});
    EXPECT_EQ(screen.x1, 3); // 2.5 + 0.5
    EXPECT_EQ(screen.y2, 9); // 8.5 + 0.5
    const ClipRect design = sheet.ToDesignRect({3, 3, 100, 7});
    EXPECT_EQ(design.x1, 1);
    EXPECT_EQ(design.x2, 49);

    // With no transform yet (scale 0) the screen maps back to design 0, never to a division by 0.
    const SpriteSheet untransformed;
    EXPECT_EQ(untransformed.ToDesignX(100), 0);
    EXPECT_EQ(untransformed.ToDesignY(7), 0);
    EXPECT_EQ(untransformed.UnscaleX(50), 0);
    EXPECT_EQ(untransformed.UnscaleY(50), 0);
    EXPECT_EQ(untransformed.ToDesignRect({3, 3, 100, 7}).x2, 0);
}

TEST_F(SpriteSheetTest, RefusesDesignAndPageSizesNoTextureCanHold)
{
    SpriteSheet sheet;
    EXPECT_FALSE(sheet.Create(800, 480, 1000));
    EXPECT_FALSE(sheet.Create(800, 480, 32));
    EXPECT_FALSE(sheet.Create(0, 480, 1024));
    EXPECT_EQ(sheet.AddSprite(nullptr, 0, 0, 0, 9, 9, false), -1);
    ASSERT_TRUE(sheet.Create(800, 480, 64));
    EXPECT_EQ(sheet.AddSprite(nullptr, 0, 5, 5, 4, 9, false), -1); // empty rectangle
}

TEST_F(SpriteSheetTest, SpritesAtThePageLimitAreSplitIntoEqualPieces)
{
    // Pages of 1024: a side of 1021 or more no longer fits a node with its border.
    struct Case {
        int w, h;
        int pieceW, pieceH, pieces;
    } cases[] = {
        {1020, 10, 1020, 10, 1}, {1021, 10, 256, 10, 4}, {1920, 1080, 480, 270, 16}, {10, 1021, 10, 256, 4}};
    for (const Case& c : cases) {
        SpriteSheet sheet;
        ASSERT_TRUE(sheet.Create(800, 480, 1024));
        sheet.SetLayoutOnly(true);
        const int index = sheet.AddSprite(nullptr, 0, 0, 0, c.w - 1, c.h - 1, false);
        ASSERT_GE(index, 0);
        const SpriteEntry* e = sheet.GetSprite(index);
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(e->pieceWidth, c.pieceW);
        EXPECT_EQ(e->pieceHeight, c.pieceH);
        EXPECT_EQ(e->pieceCount, c.pieces);
        EXPECT_EQ(e->width, c.w);
        EXPECT_EQ(sheet.GetSpriteVertexCount(index), 6 * c.pieces);
        const IntPoint packed = sheet.GetPackedSize(c.w, c.h, false);
        EXPECT_EQ(packed.x, c.pieceW);
        EXPECT_EQ(packed.y, c.pieceH);
        // Pieces go column by column, each at its offset inside the sprite.
        if (c.pieces == 16) {
            EXPECT_EQ(e->pieces[1].offsetX, 0);
            EXPECT_EQ(e->pieces[1].offsetY, 270);
            EXPECT_EQ(e->pieces[4].offsetX, 480);
        }
    }
}

TEST_F(SpriteSheetTest, PackingSplitsTheLongerLeftoverAndTiesCutHorizontally)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(800, 480, 1024));
    sheet.SetLayoutOnly(true);
    const int index = sheet.AddSprite(nullptr, 0, 0, 0, 99, 49, false);
    const ClipRect r = sheet.GetSpritePieceRect(index, 0);
    EXPECT_EQ(r.x1, 1);
    EXPECT_EQ(r.y1, 1);
    EXPECT_EQ(r.x2, 100);
    EXPECT_EQ(r.y2, 50);
    // dw = 920 is not above dh = 970: the page's first cut is a strip 53 high.
    const PackNode& root = sheet.GetPage(0).root;
    ASSERT_NE(root.first, nullptr);
    EXPECT_EQ(root.first->x2, 1022);
    EXPECT_EQ(root.first->y2, 52);
    EXPECT_EQ(root.second->y1, 53);
    // Then the strip is cut vertically.
    ASSERT_NE(root.first->first, nullptr);
    EXPECT_EQ(root.first->first->x2, 102);

    PackNode square{nullptr, nullptr, 0, 0, 9, 9, 0};
    ASSERT_NE(insertPackRect(square, 5, 5), nullptr);
    EXPECT_EQ(square.first->y2, 4); // equal leftovers: horizontal
    EXPECT_EQ(square.first->x2, 9);
    EXPECT_EQ(insertPackRect(square, 11, 1), nullptr);
    freePackNodeChildren(square);
}

// A removed sprite's room and index go to later sprites, with free halves joined again so a
// larger sprite fits; past the page limit a sprite is refused, and a split sprite refused for
// want of room leaves none of its pieces holding room.
TEST_F(SpriteSheetTest, RemovedSpritesGiveBackTheirRoomAndPagesStayWithinTheirLimit)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(800, 480, 256));
    sheet.SetLayoutOnly(true);
    sheet.SetPageByteLimit(2 * 256 * 256 * 4);
    // Nodes of 127 (a sprite of 124 and its border): four fill a page.
    auto add = [&](int side) { return sheet.AddSprite(nullptr, 0, 0, 0, side - 1, side - 1, false); };
    std::vector<int> quarters;
    for (int i = 0; i < 8; ++i)
        quarters.push_back(add(124));
    ASSERT_EQ(std::count(quarters.begin(), quarters.end(), -1), 0);
    EXPECT_EQ(add(124), -1) << "a third page would pass the limit";
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPageBytes(), 2u * 256 * 256 * 4);

    sheet.RemoveSprite(quarters[5]);
    EXPECT_EQ(sheet.GetSpriteVertexCount(quarters[5]), 0);
    EXPECT_EQ(add(124), quarters[5]) << "the room and the index are taken again";
    for (int i = 0; i < 4; ++i)
        sheet.RemoveSprite(quarters[size_t(i)]);
    const int whole = add(250);
    EXPECT_GE(whole, 0) << "the freed quarters are one page again";
    EXPECT_EQ(sheet.GetSprite(whole)->pieces[0].page, 0);

    // One free quarter: the first piece of a split sprite fits it, the next does not.
    sheet.RemoveSprite(quarters[6]);
    EXPECT_EQ(add(256), -1);
    EXPECT_GE(add(124), 0) << "the refused sprite's first piece gave its room back";
    EXPECT_EQ(sheet.GetPageCount(), 2);
}

TEST_F(SpriteSheetTest, EveryPieceCarriesABorderOfItsEdgePixels)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64));
    const std::vector<uint32_t> px = pattern(3, 2);
    const int index = sheet.AddSprite(px.data(), 3 * 4, 0, 0, 2, 1, false);
    ASSERT_EQ(index, 0);
    // Node at (0, 0), pixels from (1, 1).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pagePixel(sheet, 0, x + 1, y + 1), px[size_t(y) * 3 + size_t(x)]);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(pagePixel(sheet, 0, x + 1, 0), px[size_t(x)]);     // top repeats row 0
        EXPECT_EQ(pagePixel(sheet, 0, x + 1, 3), px[3 + size_t(x)]); // bottom repeats row 1
    }
    EXPECT_EQ(pagePixel(sheet, 0, 0, 1), px[0]);
    EXPECT_EQ(pagePixel(sheet, 0, 4, 2), px[5]);
    EXPECT_EQ(pagePixel(sheet, 0, 0, 0), 0u); // corners stay
    EXPECT_EQ(pagePixel(sheet, 0, 5, 1), 0u); // the node's last column stays empty

    // A split sprite: each piece's border holds its neighbour's pixels. Pages of 64 take sides
    // below 61; longer ones are halved below 24: 70 wide gives four pieces of 18.
    const std::vector<uint32_t> big = pattern(70, 10);
    const int split = sheet.AddSprite(big.data(), 70 * 4, 0, 0, 69, 9, false);
    const SpriteEntry* e = sheet.GetSprite(split);
    ASSERT_EQ(e->pieceCount, 4);
    ASSERT_EQ(e->pieceWidth, 18);
    const SpritePiece& first = e->pieces[0];
    const SpritePiece& second = e->pieces[1];
    const SpritePiece& last = e->pieces[3];
    for (int y = 0; y < 10; ++y) {
        const size_t row = size_t(y) * 70;
        EXPECT_EQ(pagePixel(sheet, first.page, first.x2 + 1, first.y1 + y), big[row + 18]);
        EXPECT_EQ(pagePixel(sheet, second.page, second.x1 - 1, second.y1 + y), big[row + 17]);
        EXPECT_EQ(pagePixel(sheet, last.page, last.x1 + 15, last.y1 + y), big[row + 69]);
        // Beyond the sprite the last piece shows the repeated edge, then nothing.
        EXPECT_EQ(pagePixel(sheet, last.page, last.x1 + 16, last.y1 + y), big[row + 69]);
        EXPECT_EQ(pagePixel(sheet, last.page, last.x1 + 17, last.y1 + y), 0u);
    }
    EXPECT_EQ(pagePixel(sheet, second.page, second.x1 + 3, second.y1 - 1), big[18 + 3]);
}

// A page holds nothing but its sprites and their borders, whatever the memory it was made
// from held before.
TEST_F(SpriteSheetTest, PagesAreClearWhereNoSpriteLies)
{
    {
        // Freed page-sized blocks full of a pattern, as the allocator would hand them out again.
        std::vector<std::vector<uint32_t>> dirty;
        for (int i = 0; i < 4; ++i)
            dirty.emplace_back(size_t(256) * 256, 0xABABABABu);
    }
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 256));
    const std::vector<uint32_t> px = pattern(5, 4);
    ASSERT_EQ(sheet.AddSprite(px.data(), 5 * 4, 0, 0, 4, 3, false), 0);
    // The node at (0, 0) holds the 5 x 4 pixels from (1, 1) and their border around them.
    int lit = 0, stray = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool inBorderedSprite = x <= 6 && y <= 5;
            (inBorderedSprite ? lit : stray) += pagePixel(sheet, 0, x, y) != 0;
        }
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(lit, 7 * 6 - 4) << "the border's corners stay clear";
}

// A picture reaches its page as the pixels of its clip rectangle: in the display format as it
// lies, through its palette when it is 8-bit, with the alpha of a mask that covers it.
TEST_F(SpriteSheetTest, PicturesReachThePageThroughTheirFormatAndMask)
{
    const PixelFormat& display = *cp_getPixelFormat();
    const auto rgba = [&](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        return (r << display.redShift) | (g << display.greenShift) | (b << display.blueShift) |
               (a << display.alphaShift);
    };
    Image picture, masked, indexed, mask;
    // 6 x 5, of which the clip rectangle (2, 1)-(4, 3) goes onto the sheet.
    ASSERT_TRUE(picture.Create(6, 5, &display));
    ASSERT_TRUE(masked.Create(6, 5, &display));
    ASSERT_TRUE(indexed.Create(6, 5, nullptr));
    ASSERT_TRUE(mask.Create(7, 6, nullptr));
    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette.colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    indexed.SetPalette(&palette);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint32_t v = rgba(uint32_t(x * 40), uint32_t(y * 50), 9, 200);
            std::memcpy(picture.pixels + y * picture.pitch + x * 4, &v, 4);
            std::memcpy(masked.pixels + y * masked.pitch + x * 4, &v, 4);
            indexed.pixels[y * indexed.pitch + x] = uint8_t(y * 6 + x);
        }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            mask.pixels[y * mask.pitch + x] = uint8_t(x * 30 + y);
    ASSERT_TRUE(masked.SetAlphaImage(&mask, 1, 1));
    for (Image* image : {&picture, &masked, &indexed}) {
        image->clipX1 = 2;
        image->clipY1 = 1;
        image->clipX2 = 4;
        image->clipY2 = 3;
    }
    const struct {
        const char* name;
        Image* image;
        std::function<uint32_t(int, int)> expected;
    } cases[] = {
        {"display format", &picture, [&](int x, int y) { return rgba(uint32_t(x * 40), uint32_t(y * 50), 9, 200); }},
        {"masked", &masked,
         [&](int x, int y) { return rgba(uint32_t(x * 40), uint32_t(y * 50), 9, uint32_t((x + 1) * 30 + y + 1)); }},
        {"8-bit", &indexed,
         [&](int x, int y) {
             const uint32_t i = uint32_t(y * 6 + x);
             return rgba(i, 255 - i, i / 2, i == 0 ? 0 : 255);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteSheet sheet;
        ASSERT_TRUE(sheet.Create(320, 480, 64));
        ASSERT_TRUE(c.image->AddToSpriteSheet(&sheet, false));
        const SpritePiece& piece = sheet.GetSprite(c.image->spriteIndex)->pieces[0];
        ASSERT_EQ(piece.x2 - piece.x1, 2);
        ASSERT_EQ(piece.y2 - piece.y1, 2);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(pagePixel(sheet, piece.page, piece.x1 + x, piece.y1 + y), c.expected(2 + x, 1 + y))
                    << x << ", " << y;
    }
}

TEST_F(SpriteSheetTest, TrianglesNeedRoomForAWholePiece)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64));
    sheet.SetLayoutOnly(true);
    const int index = sheet.AddSprite(nullptr, 0, 0, 0, 9, 4, false);
    int textures[6];
    Point2d tex[6], pos[6];
    EXPECT_EQ(sheet.GetSpriteTriangles(index, textures, tex, pos, 5, 0), 0);
    EXPECT_EQ(sheet.GetSpriteTriangles(index + 1, textures, tex, pos, 6, 0), 0);
    ASSERT_EQ(sheet.GetSpriteTriangles(index, textures, tex, pos, 6, 0), 6);
    EXPECT_DOUBLE_EQ(pos[2].x, 10);
    EXPECT_DOUBLE_EQ(pos[2].y, 5);
    EXPECT_DOUBLE_EQ(tex[0].x, 1.0 / 64);
    EXPECT_DOUBLE_EQ(tex[2].x, 11.0 / 64);
    EXPECT_DOUBLE_EQ(tex[2].y, 6.0 / 64);
    DynArrayIndex t;
    DynArray16 c, p;
    EXPECT_EQ(sheet.GetSpriteTriangleArrays(index, t, c, p, 0), 6);
    EXPECT_DOUBLE_EQ(p.data[4].y, 5);
}

TEST_F(SpriteSheetTest, ADrawnSpriteShowsItsPixelsAtItsCentre)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64)); // design = screen: scale 1, left and top 0.5
    const std::vector<uint32_t> px = pattern(8, 6);
    const int index = sheet.AddSprite(px.data(), 8 * 4, 0, 0, 7, 5, false);
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_setTextureFilter(1);
    // Centre 100.5 + 0.5: the sprite's pixel (0, 0) covers screen pixel (97, 98).
    EXPECT_TRUE(sheet.DrawSprite(index, 100, 100, 0, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(sheet.GetDirtyCount(), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint32_t v = px[size_t(y) * 8 + size_t(x)];
            EXPECT_TRUE(nearRgba(readPixel(97 + x, 98 + y), {int(v & 255), int(v >> 8 & 255), 77, 255}))
                << x << ", " << y;
        }
    EXPECT_TRUE(nearRgba(readPixel(96, 98), {0, 0, 0, 255}));
    EXPECT_FALSE(sheet.DrawSprite(99, 100, 100, 0, 1, 1, 1, 1, 1, 1));
}

TEST_F(SpriteSheetTest, SplitSpritesDrawAndTurnLikeWholeOnes)
{
    const std::vector<uint32_t> px = pattern(70, 30);
    SpriteSheet whole, split;
    ASSERT_TRUE(whole.Create(320, 480, 1024));
    ASSERT_TRUE(split.Create(320, 480, 64));
    const int a = whole.AddSprite(px.data(), 70 * 4, 0, 0, 69, 29, false);
    const int b = split.AddSprite(px.data(), 70 * 4, 0, 0, 69, 29, false);
    ASSERT_EQ(split.GetSprite(b)->pieceCount, 8);
    cp_3d_setTextureFilter(1);
    for (double angle : {0.0, 90.0}) {
        cp_3d_clear(0, 0, 0, 1);
        ASSERT_TRUE(whole.DrawSprite(a, 80, 80, angle, 1, 1, 1, 1, 1, 1));
        ASSERT_TRUE(split.DrawSprite(b, 240, 80, angle, 1, 1, 1, 1, 1, 1));
        CP_SNAPSHOT s = {};
        ASSERT_TRUE(cp_3d_getSnapshot(&s));
        // Within the whole sprite's footprint. (The last column of pieces of a sprite that is
        // not a multiple of the piece size also shows its repeated edge just outside it.)
        int differing = 0, covered = 0;
        for (int y = 40; y < 120; ++y)
            for (int x = 40; x < 120; ++x) {
                if (nearRgba(pixelAt(s, x, y), {0, 0, 0, 255}))
                    continue;
                ++covered;
                if (!nearRgba(pixelAt(s, x, y), pixelAt(s, x + 160, y), 2))
                    ++differing;
            }
        EXPECT_EQ(covered, 70 * 30);
        EXPECT_EQ(differing, 0) << "angle " << angle;
        EXPECT_FALSE(nearRgba(pixelAt(s, 80, 80), {0, 0, 0, 255}));
    }
}

TEST_F(SpriteSheetTest, OnlyWholeSpritesAreBatched)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64));
    const std::vector<uint32_t> px = pattern(70, 4);
    const int split = sheet.AddSprite(px.data(), 70 * 4, 0, 0, 69, 3, false);
    const int small = sheet.AddSprite(px.data(), 70 * 4, 0, 0, 3, 3, false);
    cp_3d_clear(0, 0, 0, 1);
    EXPECT_FALSE(sheet.BatchSprite(split, 50, 50, 1, 1, 1, 1));
    EXPECT_TRUE(sheet.BatchSpriteRotated(split, 50, 50, 0, 1, 1, 1, 1, 1, 1));
    EXPECT_TRUE(nearRgba(readPixel(50, 50), {0, 0, 0, 255}));
    EXPECT_TRUE(sheet.BatchSprite(small, 50, 50, 1, 1, 1, 1));
    sheet.EndBatch();
    EXPECT_FALSE(nearRgba(readPixel(50, 50), {0, 0, 0, 255}));
}

TEST_F(SpriteSheetTest, DroppedPagesTakeNoMoreSpritesAndTheWarningComesOnce)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64));
    const std::vector<uint32_t> px = pattern(4, 4);
    ASSERT_EQ(sheet.AddSprite(px.data(), 16, 0, 0, 3, 3, false), 0);
    ASSERT_TRUE(sheet.RecreateTextures(false));
    EXPECT_EQ(sheet.GetPage(0).pixels, nullptr);
    EXPECT_GE(sheet.GetPage(0).texture, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sheet.AddSprite(px.data(), 16, 0, 0, 3, 3, false), 1);
    EXPECT_EQ(sheet.AddSprite(px.data(), 16, 0, 0, 3, 3, false), 2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sheet.GetSprite(1)->pieces[0].page, 1);
    const std::string message = "Adding a sprite onto a spritesheet with deleted backing surfaces.";
    const size_t first = log.find(message);
    // Once per run: an earlier test may already have used it up.
    EXPECT_EQ(log.find(message, first == std::string::npos ? 0 : first + 1), std::string::npos);
}

TEST_F(SpriteSheetTest, UpdatedSpritesAndRebuiltTexturesDrawTheirPixels)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64));
    const std::vector<uint32_t> px = pattern(4, 4);
    sheet.AddSprite(px.data(), 16, 0, 0, 3, 3, false);
    ASSERT_TRUE(sheet.RecreateTextures(true));
    const std::vector<uint32_t> more = pattern(6, 6);
    const int index = sheet.AddSprite(more.data(), 24, 0, 0, 5, 5, false);
    EXPECT_EQ(sheet.GetSprite(index)->pieces[0].page, 0);
    EXPECT_TRUE(sheet.UpdateSprite(index));
    EXPECT_EQ(sheet.GetDirtyCount(), 0);
    cp_3d_setTextureFilter(1);
    cp_3d_clear(0, 0, 0, 1);
    sheet.DrawSprite(index, 100, 100, 0, 1, 1, 1, 1, 1, 1);
    EXPECT_TRUE(nearRgba(readPixel(99, 99), {1 + 8, 1 + 8, 77, 255}));

    // A graphics reset: the back end forgets every texture; pages that kept pixels come back.
    ASSERT_TRUE(cp_setVideoMode(0, 0, 32, 0));
    ASSERT_TRUE(sheet.RecreateTextures(true));
    cp_3d_setTextureFilter(1);
    cp_3d_clear(0, 0, 0, 1);
    sheet.DrawSprite(index, 100, 100, 0, 1, 1, 1, 1, 1, 1);
    EXPECT_TRUE(nearRgba(readPixel(99, 99), {1 + 8, 1 + 8, 77, 255}));
}

// Start-up leaves each page's texture to the page's first use: a page nobody draws never
// costs one. Until then the page keeps its pixels but takes no new sprite (its pixels go once
// it is drawn), so sprites land where they would after an upload that drops the pixels.
TEST_F(SpriteSheetTest, WaitingPagesMakeTheirTextureAtTheirFirstUse)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 480, 64));
    const std::vector<uint32_t> px = pattern(40, 40);
    const int first = sheet.AddSprite(px.data(), 40 * 4, 0, 0, 39, 39, false);
    const int second = sheet.AddSprite(px.data(), 40 * 4, 0, 0, 39, 39, false);
    ASSERT_EQ(sheet.GetSprite(second)->pieces[0].page, 1);
    const int before = cp_3d_getTextureCount();
    sheet.RecreateTexturesOnUse();
    EXPECT_EQ(cp_3d_getTextureCount(), before);
    EXPECT_EQ(sheet.GetDirtyCount(), 0);

    cp_3d_setTextureFilter(1);
    cp_3d_clear(0, 0, 0, 1);
    ASSERT_TRUE(sheet.DrawSprite(first, 100, 100, 0, 1, 1, 1, 1, 1, 1));
    EXPECT_TRUE(nearRgba(readPixel(81, 81), {1, 1, 77, 255}));
    ASSERT_TRUE(sheet.DrawSprite(first, 100, 100, 0, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(cp_3d_getTextureCount(), before + 1);
    EXPECT_EQ(sheet.GetPage(0).pixels, nullptr);
    EXPECT_NE(sheet.GetPage(1).pixels, nullptr) << "the second page is not drawn yet";

    // The waiting page takes no sprite; a reset's rebuild makes the new page's texture and
    // leaves the waiting one waiting.
    const int late = sheet.AddSprite(px.data(), 40 * 4, 0, 0, 3, 3, false);
    EXPECT_EQ(sheet.GetSprite(late)->pieces[0].page, 2);
    ASSERT_TRUE(sheet.RecreateTextures(true));
    EXPECT_EQ(cp_3d_getTextureCount(), before + 2);
    EXPECT_EQ(sheet.GetPage(1).texture, -1);

    // Asking for the texture, as a mesh builder does, is a use.
    const int texture = sheet.GetSpriteTexture(second, 0);
    EXPECT_GE(texture, 0);
    EXPECT_EQ(sheet.GetPage(1).pixels, nullptr);
    EXPECT_EQ(sheet.GetPageTexture(1), texture);
    EXPECT_EQ(sheet.GetPageTexture(7), -1);
    cp_3d_clear(0, 0, 0, 1);
    ASSERT_TRUE(sheet.BatchSprite(late, 50, 50, 1, 1, 1, 1));
    sheet.EndBatch();
    EXPECT_TRUE(nearRgba(readPixel(48, 48), {1, 1, 77, 255}));
}

TEST_F(SpriteSheetTest, TheLetterboxCoversTheScreenOutsideTheDesign)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(320, 240, 64));
    sheet.ComputeTransform(320, 480); // design rows 120.5 .. 359.5
    cp_3d_clear(0, 0, 0, 1);
    sheet.DrawLetterbox(0.5, 0.5, 0.5, 1, 0, 0, 1);
    EXPECT_TRUE(nearRgba(readPixel(10, 0), {128, 128, 128, 255}, 1));
    EXPECT_TRUE(nearRgba(readPixel(10, 119), {128, 128, 128, 255}, 1));
    EXPECT_TRUE(nearRgba(readPixel(10, 121), {0, 0, 0, 255}));
    EXPECT_TRUE(nearRgba(readPixel(10, 359), {0, 0, 0, 255}));
    EXPECT_TRUE(nearRgba(readPixel(10, 361), {128, 128, 128, 255}, 1));
    EXPECT_TRUE(nearRgba(readPixel(310, 479), {128, 128, 128, 255}, 1));
}

// A sheet fitted to another screen after its sprites were packed (a new screen size): the
// sprites scaled to the design when packed are stretched to the new scale, the others keep
// their texels; drawn alone or batched.
TEST_F(SpriteSheetTest, ScaledSpritesFollowTheSheetFittedToAnotherSize)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(160, 240, 256));
    sheet.SetTransformEnabled(true);
    sheet.ComputeTransform(320, 480); // scale 2
    const std::vector<uint32_t> px(100, 0xffffffffu);
    const int scaled = sheet.AddSprite(px.data(), 10 * 4, 0, 0, 9, 9, true);
    const int plain = sheet.AddSprite(px.data(), 10 * 4, 0, 0, 9, 9, false);
    ASSERT_EQ(sheet.GetSpriteWidth(scaled), 20);
    cp_3d_setTextureFilter(1);
    auto covered = [](std::function<void()> draw) {
        cp_3d_clear(0, 0, 0, 1);
        draw();
        CP_SNAPSHOT s = {};
        EXPECT_TRUE(cp_3d_getSnapshot(&s));
        int count = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                count += nearRgba(pixelAt(s, x, y), {0, 0, 0, 255}) ? 0 : 1;
        return count;
    };
    auto drawn = [&](int index) { return covered([&] { sheet.DrawSprite(index, 40, 60, 0, 1, 1, 1, 1, 1, 1); }); };
    auto batched = [&](int index) {
        return covered([&] {
            sheet.BatchSprite(index, 40, 60, 1, 1, 1, 1);
            sheet.EndBatch();
        });
    };
    EXPECT_EQ(drawn(scaled), 400);
    EXPECT_EQ(batched(scaled), 400);
    sheet.ComputeTransform(160, 240); // scale 1
    EXPECT_EQ(drawn(scaled), 100);
    EXPECT_EQ(batched(scaled), 100);
    EXPECT_EQ(drawn(plain), 100);
    EXPECT_EQ(batched(plain), 100);
}

TEST_F(SpriteSheetTest, ScaledSpritesTakeTheDesignScaleAndKeepTheirParity)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(800, 480, 1024));
    sheet.ComputeTransform(1200, 720); // scale 1.5
    sheet.SetLayoutOnly(true);
    const IntPoint packed = sheet.GetPackedSize(11, 10, true);
    EXPECT_EQ(packed.x, 17); // 16.5 -> 16, raised to odd like 11
    EXPECT_EQ(packed.y, 15 + 1);
    sheet.SetContentScale(2.0);
    const int index = sheet.AddSprite(nullptr, 0, 0, 0, 21, 19, true);
    EXPECT_EQ(sheet.GetSprite(index)->sourceWidth, 11);
    EXPECT_EQ(sheet.GetSpriteWidth(index), 17);
    EXPECT_TRUE(sheet.IsSpriteScaled(index));
}

} // namespace
