/*
 * Checks what becomes of a text block once its lines are laid out: fitting it to its box, placing
 * it, adding style copies, cropping, tinting, and rounding to screen pixels. Most tests change
 * fields of the block, call update() and compare the final mesh with the base mesh or with the
 * box. update() runs Refresh first and hands its result to UpdateGeometry, which returns whether
 * the mesh was finished anew. The last test draws a block on the GL screen and counts pixels in a
 * snapshot.
 */
#include "EzTextFixture.h"
#include "GlTestScreen.h"

#include "graphics/images/Image.h"
#include "graphics/gles/cp_3d.h"

#include <cmath>
#include <cstdlib>

namespace {

// Smallest upright rectangle around a run of triangles, in the units of the mesh.
struct Extent {
    double x1, y1, x2, y2;
    double Width() const { return x2 - x1; }
    double Height() const { return y2 - y1; }
};

// Both numbers count triangles, and a negative count means all from the first one on. The
// triangles are read as a plain run of points, three to each, which relies on Triangle2d holding
// nothing but its three corners. The first point seeds the result, so the run must hold at least
// one triangle.
Extent extentOf(const TextMesh& mesh, int first = 0, int count = -1)
{
    if (count < 0)
        count = mesh.TriangleCount() - first;
    const Point2d* p = reinterpret_cast<const Point2d*>(mesh.positions.data + first);
    Extent e{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 0; i < 3 * count; ++i)
        e = {std::min(e.x1, p[i].x), std::min(e.y1, p[i].y), std::max(e.x2, p[i].x), std::max(e.y2, p[i].y)};
    return e;
}

class EzTextFinishTest : public EzTextTest {
protected:
    void SetUp() override
    {
        EzTextTest::SetUp();
        block.text = "Fit Wide";
        update();
        // Size of the text before any fitting. It is read once here, so W() and H() go on
        // describing "Fit Wide" after a test changes the text.
        bounds = block.GetBlockBounds();
        ASSERT_GT(bounds.x2 - bounds.x1, 0);
    }
    double W() const { return bounds.x2 - bounds.x1; }
    double H() const { return bounds.y2 - bounds.y1; }

    Matrix4::Rect bounds{};
};

} // namespace

TEST_F(EzTextFinishTest, FitModesShrinkButNeverEnlarge)
{
    struct Case {
        int mode;
        double boxWidth, boxHeight; // in block sizes
        double sx, sy;
    };
    // Box sizes are multiples of the text's own size, so the expected factors can be read off
    // directly. With scaleDown a box of 0.5 by 0.25 gives 0.25 on both axes, the smaller of the
    // two; hScaleDown takes the width's factor for both, while compress changes the width alone.
    // Mode 9 behaves like fitNone.
    const Case cases[] = {
        {EzText::compress, 0.5, 2, 0.5, 1},    {EzText::vScaleDown, 2, 0.5, 1, 0.5},
        {EzText::hScaleDown, 0.5, 2, 0.5, 0.5}, {EzText::scaleDown, 0.5, 0.25, 0.25, 0.25},
        {EzText::scaleDown, 0.25, 0.5, 0.25, 0.25}, {EzText::fitNone, 0.5, 0.5, 1, 1},
        {EzText::compress, 2, 2, 1, 1},        {EzText::scaleDown, 2, 2, 1, 1},
        {EzText::hScaleDown, 2, 2, 1, 1},      {EzText::vScaleDown, 2, 2, 1, 1},
        {9, 0.5, 0.5, 1, 1},
    };
    // Kept as plain numbers from the unfitted text, so each case is measured against the same size
    // and not against the case before it.
    const Extent base = extentOf(block.GetBaseMesh());
    for (const Case& c : cases) {
        block.fitMode = c.mode;
        block.width = c.boxWidth * W();
        block.height = c.boxHeight * H();
        update();
        const Extent fitted = extentOf(block.GetFinalMesh());
        EXPECT_NEAR(fitted.Width(), base.Width() * c.sx, 1e-9) << "mode " << c.mode;
        EXPECT_NEAR(fitted.Height(), base.Height() * c.sy, 1e-9) << "mode " << c.mode;
    }
}

TEST_F(EzTextFinishTest, CentredBothWaysTheBlockSitsInTheMiddleMovedByTheOffset)
{
    block.horizontalAlignment = EzText::hCenter;
    block.verticalAlignment = EzText::vCenter;
    block.textOffsetX = 7;
    block.textOffsetY = -3;
    update();
    // The limits start far outside any box, so the first box replaces them. In the fixture's box
    // of 400 by 200 the middle is expected at 207 and 97.
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (const Matrix4::Rect& r : block.GetCharBoxes())
        x1 = std::min(x1, r.x1), y1 = std::min(y1, r.y1), x2 = std::max(x2, r.x2), y2 = std::max(y2, r.y2);
    EXPECT_NEAR((x1 + x2) / 2, block.width / 2 + 7, 1e-9);
    EXPECT_NEAR((y1 + y2) / 2, block.height / 2 - 3, 1e-9);
    // Bottom and right alignment put the block against those edges.
    block.horizontalAlignment = EzText::right;
    block.verticalAlignment = EzText::bottom;
    block.textOffsetX = block.textOffsetY = 0;
    update();
    x2 = y2 = -1e9;
    for (const Matrix4::Rect& r : block.GetCharBoxes())
        x2 = std::max(x2, r.x2), y2 = std::max(y2, r.y2);
    EXPECT_NEAR(x2, block.width, 1e-9);
    EXPECT_NEAR(y2, block.height, 1e-9);
}

TEST_F(EzTextFinishTest, StyleCopiesComeFirstInTheStyleColour)
{
    // Number of triangles in one set of glyphs. The final mesh holds the copies first and the
    // glyphs last, so an outline has five such sets and its glyphs start at four times this
    // number; drawn in that order, the glyphs cover their copies.
    const int glyphs = block.GetBaseMesh().TriangleCount();
    struct Case {
        int style;
        int copies;
        std::vector<Point2d> offsets;
    };
    // The offsets are those of the default style size, with y growing downwards: a raised text has
    // its copy one unit below, a sunken one has it above.
    const Case cases[] = {
        {EzText::outline, 4, {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}},
        {EzText::raised, 1, {{0, 1}}},
        {EzText::sunken, 1, {{0, -1}}},
    };
    block.styleColor.Parse("#FF8000FF");
    for (const Case& c : cases) {
        block.style = c.style;
        EXPECT_TRUE(update()) << "a style change is a finishing pass";
        const TextMesh& mesh = block.GetFinalMesh();
        ASSERT_EQ(mesh.TriangleCount(), (c.copies + 1) * glyphs);
        const Triangle2d* glyph = mesh.positions.data + c.copies * glyphs;
        for (int k = 0; k < c.copies; ++k) {
            // First triangle of copy k. Comparing it with the first glyph triangle is enough to
            // find the shift, as both come from the same glyph.
            const Triangle2d& copy = mesh.positions.data[k * glyphs];
            EXPECT_NEAR(copy.a.x - glyph[0].a.x, c.offsets[size_t(k)].x, 1e-9) << "style " << c.style << " copy " << k;
            EXPECT_NEAR(copy.a.y - glyph[0].a.y, c.offsets[size_t(k)].y, 1e-9) << "style " << c.style << " copy " << k;
            // There are three colours to a triangle, one for each corner, so the colours of copy k
            // start at 3 * k * glyphs. Each is read as bytes in the order red, green, blue, alpha.
            const uint8_t* rgba = reinterpret_cast<const uint8_t*>(&mesh.colors.data[3 * k * glyphs]);
            EXPECT_EQ(rgba[0], 255);
            EXPECT_EQ(rgba[1], 128);
            EXPECT_EQ(rgba[2], 0);
        }
        const uint8_t* white = reinterpret_cast<const uint8_t*>(&mesh.colors.data[3 * c.copies * glyphs]);
        EXPECT_EQ(white[1], 255) << "the glyphs keep their colour";
    }
    // Offsets add to the style size; in world mode they are design units as given.
    block.style = EzText::sunken;
    block.styleMode = EzText::world;
    block.styleSize = 2;
    block.styleXOffset = 3;
    update();
    const TextMesh& mesh = block.GetFinalMesh();
    // The sunken copy moves up by its size of 2, and the offset adds 3 to the right, giving 3 and
    // -2.
    EXPECT_NEAR(mesh.positions.data[0].a.x - mesh.positions.data[glyphs].a.x, 3, 1e-9);
    EXPECT_NEAR(mesh.positions.data[0].a.y - mesh.positions.data[glyphs].a.y, -2, 1e-9);
}

// On a design scale of 2, a style size of 2 screen pixels is 1 design unit.
TEST_F(EzTextTest, ScreenStyleSizesAreScreenPixels)
{
    // A 400 by 240 design shown on 800 by 480 pixels gives the scale of 2. The fixture's block is
    // set up again on this sheet, as its own one is drawn one to one.
    SpriteSheet big;
    ASSERT_TRUE(big.Create(400, 240, 512));
    big.ComputeTransform(800, 480);
    ASSERT_DOUBLE_EQ(big.GetScaleX(), 2);
    ASSERT_TRUE(block.Init(&big, &vector, &cache, &glyphs, nullptr, true, 0, 0, 300, 100));
    block.font = FONT_LATO_BOLD;
    block.text = "Scaled";
    block.style = EzText::raised;
    block.styleSize = 2;
    update();
    EXPECT_DOUBLE_EQ(block.GetPixelSize(), 50);
    const TextMesh& mesh = block.GetFinalMesh();
    // A raised text has one copy, so the glyphs are the second half of the mesh.
    const int glyphs = mesh.TriangleCount() / 2;
    ASSERT_GT(glyphs, 0);
    EXPECT_NEAR(mesh.positions.data[0].a.y - mesh.positions.data[glyphs].a.y, 1, 1e-9);
    // The glyphs are laid out in design units: half their pixel size.
    EXPECT_NEAR(block.naturalHeight, block.GetFont()->MaxCharacterHeight(true) / 2, 1e-9);
}

TEST_F(EzTextFinishTest, CropCutsAtTheBoxAndDropsWhatIsOutside)
{
    block.text = "WWWWWWWW";
    update();
    // Kept as a number, because the next update builds the mesh again.
    const int whole = block.GetFinalMesh().TriangleCount();
    // W() is still the width of "Fit Wide" here. A box of 0.3 times that ends well inside the row
    // of letters, so some letters are left out.
    block.width = W() * 0.3;
    block.cropFlag = true;
    update();
    const TextMesh& mesh = block.GetFinalMesh();
    const Extent cropped = extentOf(mesh);
    EXPECT_NEAR(cropped.x2, block.width, 1e-9) << "a glyph over the edge is cut at it";
    EXPECT_LT(mesh.TriangleCount(), whole) << "glyphs wholly outside are gone";
    EXPECT_NEAR(block.textVisualRight, block.width, 1e-9);
    // The visual width is rounded to a whole unit, while the right edge above stays exact.
    EXPECT_EQ(block.textVisualWidth, std::round(cropped.Width()));
}

TEST_F(EzTextFinishTest, ScreenPositionsAreWholePixels)
{
    block.x = 0.5;
    Matrix4 toScreen;
    toScreen.Translate(100, 50, 0);
    update(toScreen);
    const TextMesh& mesh = block.GetFinalMesh();
    const DynArray48& screen = block.GetScreenPositions();
    ASSERT_EQ(screen.count, mesh.TriangleCount());
    for (int t = 0; t < mesh.TriangleCount(); ++t) {
        // Adding 0.5 and taking the floor rounds halves up: a corner at 3.5 moved by 100 gives
        // floor(104.0) = 104. The mesh already contains the block's own x, so only the matrix is
        // added here.
        EXPECT_EQ(screen.data[t].a.x, std::floor(mesh.positions.data[t].a.x + 100 + 0.5));
        EXPECT_EQ(screen.data[t].c.y, std::floor(mesh.positions.data[t].c.y + 50 + 0.5));
    }
    // Glyph corners sit on whole design units, so the origin of 0.5 puts them on halves: up.
    EXPECT_EQ(screen.data[0].a.x, mesh.positions.data[0].a.x + 100.5);
    // The visual edges stay in the units of the mesh; the move of 100 to the screen is not in
    // them.
    EXPECT_EQ(block.textVisualLeft, extentOf(mesh).x1);
}

TEST_F(EzTextFinishTest, RebuildLevels)
{
    // SetUp has already run one update, so this second one finds the block as it was.
    EXPECT_FALSE(update()) << "nothing changed: only projected again";
    // The tint alone recolours.
    block.tint = {1, 1, 1, 0.5};
    EXPECT_FALSE(update());
    const uint8_t* tinted = reinterpret_cast<const uint8_t*>(block.GetTintedColors().data);
    const uint8_t* colour = reinterpret_cast<const uint8_t*>(block.GetFinalMesh().colors.data);
    EXPECT_EQ(tinted[0], colour[0]);
    // The tinted alpha is cut, not rounded: 255 at half tint is 127.5 and becomes 127.
    EXPECT_EQ(tinted[3], int(colour[3] / 255.0 * 0.5 * 255));
    // Crop, fit and style are finishing passes; colour, alignment and size a full layout.
    block.cropFlag = true;
    // The result tells that a pass was run, not that the picture differs.
    EXPECT_TRUE(update());
    block.color.Parse("#FF0000FF");
    EXPECT_TRUE(update());
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(block.GetFinalMesh().colors.data)[1], 0);
    EXPECT_FALSE(update());
    block.width += 1;
    EXPECT_TRUE(update());
    // An update takes note of the fields it used. A field set afterwards counts as a change until
    // the next update, as the style size shows.
    EXPECT_FALSE(block.HasChanged());
    block.styleSize = 3;
    EXPECT_TRUE(block.HasChanged());
}

TEST_F(EzTextTest, NoTrianglesMeansNoVisualSize)
{
    block.text = "   ";
    update();
    // With no triangle there is no extent to measure, so the visual fields must be set to 0
    // explicitly instead of keeping older values.
    EXPECT_EQ(block.GetFinalMesh().TriangleCount(), 0);
    EXPECT_EQ(block.textVisualLeft, 0);
    EXPECT_EQ(block.textVisualBottom, 0);
    EXPECT_EQ(block.textVisualWidth, 0);
    EXPECT_EQ(block.textVisualHeight, 0);
    EXPECT_GT(block.naturalWidth, 0) << "spaces still measure";
}

// Builds its own block with larger letters and without a font folder or error text, and clears the
// screen to a colour that is neither near white nor near black, so background pixels are not
// counted as text or outline.
class EzTextDrawTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        ASSERT_TRUE(design.Create(kWidth, kHeight, 512));
        ASSERT_TRUE(glyphs.Create(kWidth, kHeight, 512));
        ASSERT_TRUE(block.Init(&design, &vector, &cache, &glyphs, nullptr, true, 0, 0, 300, 100));
        block.font = FONT_LATO_BOLD;
        block.pointSize = 40;
        cp_3d_clear(0.2, 0.3, 0.6, 1);
    }
    void update()
    {
        const bool changed = block.Refresh("", "", FONT_DEJAVU_SANS, nullptr);
        Matrix4 toScreen;
        toScreen.Translate(10, 100, 0);
        block.UpdateGeometry(changed, toScreen);
    }

    SpriteSheet design, glyphs;
    VGrafx vector;
    FontCache cache;
    EzText block;
};

TEST_F(EzTextDrawTest, OutlinedTextInTheBlocksModesWhichAreRestoredAfterwards)
{
    block.text = "Kelvador";
    block.style = EzText::outline;
    block.styleSize = 2;
    block.horizontalAlignment = EzText::hCenter;
    update();
    // Set before Draw so that the test can see both values put back.
    cp_3d_setBlendMode(3);
    cp_3d_setTextureFilter(2);
    block.Draw();
    EXPECT_EQ(cp_3d_getBlendMode(), 3);
    EXPECT_EQ(cp_3d_getTextureFilter(), 2);

    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    // The picture is written only when the environment variable names a folder; the checks below
    // do not depend on it.
    if (const char* shots = std::getenv("KELVADOR_TEST_SHOTS")) {
        Image shot;
        ASSERT_TRUE(shot.CreateFromPixels(s.pixels, s.pitch, kWidth, kHeight,
                                          PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)));
        ASSERT_TRUE(shot.SavePNG((std::string(shots) + "/eztext_outline.png").c_str()));
    }
    int white = 0, black = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgba p = pixelAt(s, x, y);
            // The block covers 10 to 310 across and 100 to 200 down. Two pixels more on each side
            // leave room for the outline of size 2.
            const bool inBox = x >= 8 && x <= 312 && y >= 98 && y <= 202;
            // Smoothed edge pixels lie between the two colours and the background and count as
            // neither, which is why the totals below are only lower bounds.
            if (p[0] > 240 && p[1] > 240 && p[2] > 240)
                white += 1, outside += !inBox;
            if (p[0] < 15 && p[1] < 15 && p[2] < 15)
                black += 1, outside += !inBox;
        }
    EXPECT_GT(white, 300);
    EXPECT_GT(black, 150) << "the outline";
    EXPECT_EQ(outside, 0);

    // A block with nothing to draw still sets and restores the modes.
    block.text = "";
    update();
    block.Draw();
    EXPECT_EQ(cp_3d_getBlendMode(), 3);
    EXPECT_EQ(cp_3d_getTextureFilter(), 2);
}
