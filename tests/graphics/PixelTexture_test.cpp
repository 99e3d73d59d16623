/*
 * Checks that a PixelTexture mirrors an Image in a square texture and follows later changes to it.
 * The tests write pixels straight into the image memory, announce them with MarkDirty and let
 * Refresh carry them over, so a change that was never marked stays out of the texture. The fourth
 * argument of Create picks the update path: with 0 marked rectangles are uploaded, with 1 changed
 * pixels are drawn into the texture and compared against a mirror copy. Results are read back from
 * the texture or from a screen snapshot.
 */
#include "GlTestScreen.h"

#include "graphics/images/Image.h"
#include "graphics/gles/PixelTexture.h"
#include "platform/display/cp_screen.h"

#include <cstring>
#include <vector>

namespace {

// A display-format image, or an 8-bit mask.
struct TestImage {
    Image image;
    TestImage(int w, int h, int bits = 32)
    {
        const PixelFormat format = bits == 32 ? *cp_getPixelFormat() : PixelFormat::Make(8, 0, 0, 0, 255);
        image.Create(w, h, &format);
    }
    // The pitch counts bytes per row and x is scaled by 4 bytes, so this fits the 32-bit images
    // only, not the 8-bit masks. Coordinates are not checked.
    void set(int x, int y, uint32_t rgba) { std::memcpy(&image.pixels[y * image.pitch + x * 4], &rgba, 4); }
};

// Red goes into the lowest byte: rgba(10, 20, 30, 0) is 0x001E140A, which a little-endian machine
// stores as the bytes 10, 20, 30, 0.
uint32_t rgba(int r, int g, int b, int a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

class PixelTextureTest : public GlScreenTest {
protected:
    // The texture's pixels, read back by making it the target.
    static Rgba texel(const PixelTexture& t, int x, int y)
    {
        // No expected colour has a channel of -1, so a texture that cannot become the target fails
        // the comparison instead of passing by chance.
        if (!cp_3d_beginRenderToTexture(t.GetTexture()))
            return {-1, -1, -1, -1};
        const Rgba p = readPixel(x, y);
        cp_3d_endRenderToTexture();
        return p;
    }
};

TEST_F(PixelTextureTest, TextureIsTheSmallestPowerOfTwoSquare)
{
    TestImage tall(100, 300), dot(1, 1);
    PixelTexture a, b;
    ASSERT_TRUE(a.Create(&tall.image, nullptr, false, 0, -1, -1, 5, 0));
    ASSERT_TRUE(b.Create(&dot.image, nullptr, false, 0, -1, -1, 5, 0));
    // The longer side decides: 300 needs 512. A 1x1 image still gets a side of 2, not 1.
    EXPECT_EQ(a.textureSize, 512);
    EXPECT_EQ(b.textureSize, 2);
    EXPECT_EQ(cp_3d_getTextureList().back().width, 2);

    TestImage grey(4, 4, 8);
    PixelTexture c;
    EXPECT_FALSE(c.Create(&grey.image, nullptr, false, 0, -1, -1, 5, 0)); // not the screen format
    EXPECT_FALSE(c.Create(nullptr, nullptr, false, 0, -1, -1, 5, 0));
    EXPECT_FALSE(c.Create(&tall.image, &grey.image, true, 0, -1, -1, 5, 0)); // mask smaller than the image
    // After failed Create calls the object must stay harmless: Draw reports false and the texture
    // id is -1.
    EXPECT_FALSE(c.Draw(10, 10, 0, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(c.GetTexture(), -1);
}

TEST_F(PixelTextureTest, UploadModeSendsMarkedRectanglesOpaque)
{
    TestImage img(8, 8);
    img.set(1, 1, rgba(10, 20, 30, 0));
    PixelTexture t;
    ASSERT_TRUE(t.Create(&img.image, nullptr, false, 0, -1, -1, 5, 0));
    EXPECT_EQ(texel(t, 1, 1), (Rgba{10, 20, 30, 0})); // the first upload keeps the image's alpha

    img.set(2, 3, rgba(200, 100, 50, 7));
    img.set(6, 6, rgba(1, 2, 3, 4)); // changed but not marked
    t.MarkDirty(2, 3, 1, 1);
    t.Refresh(false);
    // The image holds alpha 7 here, but a refresh in this mode forces it to 255, unlike the first
    // upload.
    EXPECT_EQ(texel(t, 2, 3), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(texel(t, 6, 6), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(t.cells[0].count, 0);
}

TEST_F(PixelTextureTest, MarksAreClippedToTheImageClipWindow)
{
    TestImage img(16, 16);
    img.image.clipX1 = 4;
    img.image.clipY1 = 4;
    img.image.clipX2 = 11;
    img.image.clipY2 = 11;
    PixelTexture t;
    ASSERT_TRUE(t.Create(&img.image, nullptr, false, 0, -1, -1, 5, 0));
    // The mark covers x 0 to 5 and y 0 to 7. The window starts at 4 on both axes, which leaves x 4
    // to 5 and y 4 to 7, corners included.
    t.MarkDirty(0, 0, 6, 8);
    ASSERT_EQ(t.cells[0].count, 1);
    const ClipRect r = t.cells[0].rects[0];
    EXPECT_EQ((std::vector<int>{r.x1, r.y1, r.x2, r.y2}), (std::vector<int>{4, 4, 5, 7}));
    t.MarkDirty(12, 0, 4, 4); // wholly outside
    EXPECT_EQ(t.cells[0].count, 1);
}

TEST_F(PixelTextureTest, BinaryAndGradedMasksGiveTheAlpha)
{
    TestImage img(4, 4), maskImg(4, 4, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img.set(x, y, rgba(50, 60, 70, 255));
    // The mask byte 1 tells the two modes apart: as a binary mask it means fully opaque, 255,
    // while as a graded mask it is the alpha itself, 1.
    maskImg.image.pixels[0] = 1;
    maskImg.image.pixels[1] = 0;
    PixelTexture binary, graded;
    ASSERT_TRUE(binary.Create(&img.image, &maskImg.image, true, 0, -1, -1, 5, 0));
    ASSERT_TRUE(graded.Create(&img.image, &maskImg.image, false, 0, -1, -1, 5, 0));
    EXPECT_EQ(texel(binary, 0, 0), (Rgba{50, 60, 70, 255}));
    EXPECT_EQ(texel(binary, 1, 0), (Rgba{50, 60, 70, 0}));
    EXPECT_EQ(texel(graded, 0, 0), (Rgba{50, 60, 70, 1}));
}

TEST_F(PixelTextureTest, PixelRedrawSendsOnlyChangedPixels)
{
    TestImage img(32, 32);
    PixelTexture t;
    ASSERT_TRUE(t.Create(&img.image, nullptr, false, 1, 8, 8, 5, 0));
    // A mode other than 0 is set first, so the 0 read after the refresh shows that the blend mode
    // was changed in between.
    cp_3d_setBlendMode(1);
    t.Refresh(false); // nothing marked: nothing drawn
    img.set(5, 9, rgba(255, 128, 0, 255));
    t.MarkDirty(5, 9, 1, 1);
    // This overlaps the first mark and also takes in unchanged pixels such as (4, 9), which must
    // still read as zero.
    t.MarkDirty(4, 8, 3, 3);
    t.Refresh(false);
    EXPECT_EQ(cp_3d_getBlendMode(), 0);
    EXPECT_EQ(texel(t, 5, 9), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(texel(t, 4, 9), (Rgba{0, 0, 0, 0}));
    // The mirror is stored row by row at the texture width of 32, so pixel (5, 9) is entry 293. It
    // must match what was sent.
    EXPECT_EQ(t.mirror[size_t(9 * 32 + 5)], rgba(255, 128, 0, 255));
    for (int c = 0; c < t.cellCount; ++c)
        EXPECT_EQ(t.cells[c].count, 0);

    // Rendering into the texture failed: the marks stay for the next refresh.
    cp_3d_freeTexture(t.GetTexture());
    // Marking before writing the pixel is fine, because the image is read only when the refresh
    // runs.
    t.MarkDirty(1, 1, 1, 1);
    img.set(1, 1, rgba(9, 9, 9, 255));
    t.Refresh(false);
    EXPECT_EQ(t.cells[0].count, 1);

    // After the graphics were lost the texture is rebuilt from the image.
    t.Recreate();
    // Neither pixel was marked again. The second never reached the old texture, so its value can
    // only come from the image.
    EXPECT_EQ(texel(t, 5, 9), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(texel(t, 1, 1), (Rgba{9, 9, 9, 255}));
}

TEST_F(PixelTextureTest, DrawShowsTheImageSizedPart)
{
    TestImage img(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            img.set(x, y, rgba(255, 255, 255, 255));
    PixelTexture t;
    ASSERT_TRUE(t.Create(&img.image, nullptr, false, 0, -1, -1, 5, 0));
    cp_3d_setBlendMode(0);
    cp_3d_clear(0, 0, 0, 1);
    // The position is the centre: a 3x2 image at (101.5, 101) covers x 100 to 102 and y 100 to
    // 101. The pixels just past the right and bottom edges must keep the clear colour, though the
    // square texture is larger than the image.
    ASSERT_TRUE(t.Draw(101.5, 101, 0, 1, 1, 1, 1, 1, 1));
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_EQ(pixelAt(s, 100, 100), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(s, 102, 101), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(s, 103, 101), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(s, 100, 102), (Rgba{0, 0, 0, 255}));
}

} // namespace
