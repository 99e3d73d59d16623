// Hostile arguments to the drawing calls: dead and unknown texture indices, sizes and coordinates
// at the ends of the integer range, NaN and unknown modes. None may crash or corrupt the state
// that later drawing relies on.
#include "GlTestScreen.h"

#include <GLES/gl.h>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using HostileDrawingTest = GlScreenTest;

// The alpha counts in the comparison. The first test below reads this colour without having
// cleared anything, so it relies on the fixture handing over an opaque black screen.
const Rgba kClearedBlack = {0, 0, 0, 255};
const Rgba kWhite = {255, 255, 255, 255};

std::vector<uint8_t> whitePixels(int w, int h)
{
    // Each factor is widened before the multiplication, so the product is not formed in int. A 16
    // x 16 image takes 1024 bytes, all 255, which makes opaque white.
    return std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255);
}

TEST_F(HostileDrawingTest, DeadAndUnknownTextureIndicesDrawNothing)
{
    const std::vector<uint8_t> px = whitePixels(16, 16);
    const int dead = cp_3d_createTexture(px.data(), 16);
    ASSERT_GE(dead, 0);
    cp_3d_freeTexture(dead);
    const double tex[6] = {0, 0, 1, 0, 0, 1};
    const double pos[6] = {0, 0, 40, 0, 0, 40};
    const uint8_t colors[12] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // Index -1 is left out on purpose: the triangle calls take it to mean "no texture" and would
    // draw, as cp_3d_test.cpp shows.
    for (int index : {dead, -2, 99, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(cp_3d_drawTexture(index, 0, 0, 16, 16, 20, 20, 0, 1, 1, 1, 1, 1, 1));
        EXPECT_FALSE(cp_3d_drawTexture(index, 0, 0, 16, 16, 20, 20, 30, 2, 2, 1, 1, 1, 1));
        EXPECT_FALSE(cp_3d_drawTriangles(index, tex, pos, 3, 1, 1, 1, 1));
        EXPECT_FALSE(cp_3d_drawTrianglesColored(index, tex, pos, colors, 3));
        EXPECT_FALSE(cp_3d_updateTexture(index, px.data(), 16, 16, 0, 0));
        EXPECT_FALSE(cp_3d_beginRenderToTexture(index));
        cp_3d_freeTexture(index);
        // Beginning a batch reports nothing, so the refusal can only show later. The loop offers 2
        // x 300 = 600 quads per index, enough to meet the automatic flush as well as the end call.
        cp_3d_beginTextureBatch(index);
        for (int i = 0; i < 300; ++i) {
            cp_3d_batchTexture(0, 0, 16, 16, 20, 20, 1, 1, 1, 1);
            cp_3d_batchTextureRotated(0, 0, 16, 16, 20, 20, 45, 1, 1, 1, 1, 1, 1);
        }
        cp_3d_endTextureBatch();
    }
    // Freeing a dead or unknown index must not be counted, or the total would drop below zero
    // here.
    EXPECT_EQ(cp_3d_getTextureCount(), 0);
    // The probe lies inside the triangle, since 10 + 10 < 40, and inside the doubled quad around
    // (20, 20): it is about 14.1 pixels from the centre, and the quad reaches at least 16 in every
    // direction.
    EXPECT_EQ(readPixel(10, 10), kClearedBlack);
}

TEST_F(HostileDrawingTest, TextureFreedInsideAnOpenBatchDrawsNothingMore)
{
    const std::vector<uint8_t> px = whitePixels(16, 16);
    const int t = cp_3d_createTexture(px.data(), 16);
    cp_3d_beginTextureBatch(t);
    // This quad is added while the texture is still alive and covers pixels 0 to 15 both ways. It
    // is still pending when the texture is freed, so it must be dropped too.
    cp_3d_batchTexture(0, 0, 16, 16, 8, 8, 1, 1, 1, 1);
    cp_3d_freeTexture(t);
    // The automatic flushes at the batch's capacity and the end call meet a dead texture.
    for (int i = 0; i < 600; ++i)
        cp_3d_batchTextureRotated(0, 0, 16, 16, 40, 40, 10, 1, 1, 1, 1, 1, 1);
    cp_3d_endTextureBatch();
    EXPECT_EQ(readPixel(8, 8), kClearedBlack);
    EXPECT_EQ(readPixel(40, 40), kClearedBlack);

    // A new texture after it still draws.
    const int fresh = cp_3d_createTexture(px.data(), 16);
    // A reused index would let an owner of the old one reach the new texture.
    EXPECT_NE(fresh, t);
    EXPECT_TRUE(cp_3d_drawTexture(fresh, 0, 0, 16, 16, 100, 100, 0, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(readPixel(100, 100), kWhite);
}

TEST_F(HostileDrawingTest, CoordinatesAtTheEndsOfTheIntegerRange)
{
    // Corners are inclusive, so this rectangle is 2^32 pixels wide, which does not fit in an int.
    // It has to be cut to the screen without computing that width in int.
    cp_3d_fillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, 0, 0, 1);
    EXPECT_EQ(readPixel(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(kWidth - 1, kHeight - 1), (Rgba{255, 0, 0, 255}));
    cp_3d_clear(0, 0, 0, 1);

    cp_3d_drawLine(INT_MAX, INT_MAX, INT_MIN, INT_MIN, 1, 1, 1, 1);
    cp_3d_drawPixel(INT_MAX, INT_MIN, 1, 1, 1, 1);
    cp_3d_fillRectGradient(INT_MAX, INT_MIN, INT_MIN, INT_MAX, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    // The four corners run around the quad and are all green. It is drawn last, so the probe also
    // shows that nothing before it stopped later drawing.
    cp_3d_fillQuad(INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX, 0, 1, 0, 1, 0, 1, 0, 1, 0,
                   1, 0, 1, 0, 1, 0, 1);
    EXPECT_EQ(readPixel(160, 240), (Rgba{0, 255, 0, 255}));
    cp_3d_clear(0, 0, 0, 1);

    const int polygon[6] = {INT_MIN, 0, INT_MAX, 0, 0, INT_MAX};
    cp_3d_drawPolygon(polygon, 3, true, 1, 1, 1, 1);
    // A count of zero, a negative count and a null array all leave nothing to read. Taken as
    // unsigned, -5 would ask for billions of points.
    cp_3d_drawPolygon(polygon, 0, true, 1, 1, 1, 1);
    cp_3d_drawPolygon(polygon, -5, false, 1, 1, 1, 1);
    cp_3d_drawPolygon(nullptr, 3, false, 1, 1, 1, 1);
    // 1e300 is finite but far outside int, and converting such a double to int is undefined in
    // C++. It has to be caught before any vertex is truncated.
    cp_3d_drawCircle(INT_MAX, INT_MIN, 1e300, 32, 1, 1, 1, 1);
    cp_3d_fillCircle(INT_MIN, INT_MAX, 1e300, 7, 1, 1, 1, 1);

    // Three batches are open at once and fed in turn, so each must keep its own contents. 2000
    // rounds pass the capacities seen in cp_3d_test.cpp, 256 rectangles and 1536 pixels.
    cp_3d_beginPixelBatch();
    cp_3d_beginRectBatch();
    cp_3d_beginLineBatch();
    for (int i = 0; i < 2000; ++i) {
        cp_3d_batchPixel(INT_MAX, INT_MIN, 1, 1, 1, 1);
        cp_3d_batchRect(INT_MIN, INT_MAX, INT_MAX, INT_MIN, 1, 1, 1, 1);
        cp_3d_batchLine(INT_MAX, INT_MAX, INT_MIN, INT_MIN, 1, 1, 1, 1);
    }
    cp_3d_endPixelBatch();
    cp_3d_endRectBatch();
    cp_3d_endLineBatch();

    const double tex[6] = {0, 0, 1, 0, 0, 1};
    // With -1 no texture is needed, so these calls get past the index and must be stopped by the
    // count or by the null arrays. The same array serves as texture coordinates and positions.
    cp_3d_drawTriangles(-1, tex, tex, -3, 1, 1, 1, 1);
    cp_3d_drawTriangles(-1, nullptr, nullptr, 3, 1, 1, 1, 1);
    cp_3d_drawTrianglesColored(-1, tex, tex, nullptr, 3);

    // Later drawing still lands where it should.
    cp_3d_fillRect(3, 4, 3, 4, 0, 0, 1, 1);
    // Everything drawn since the last clear was white, so exact blue can come only from this fill.
    EXPECT_EQ(readPixel(3, 4), (Rgba{0, 0, 255, 255}));
}

TEST_F(HostileDrawingTest, ExtremeClipRectanglesNeverLetDrawingEscape)
{
    cp_3d_enableClipping(true);
    for (const auto& r : {std::array<int, 4>{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                          std::array<int, 4>{INT_MAX, INT_MAX, INT_MIN, INT_MIN},
                          std::array<int, 4>{INT_MAX, INT_MAX, INT_MAX, INT_MAX}}) {
        // What these rectangles let through is not compared. The clear after the loop wipes it.
        cp_3d_setClipRect(r[0], r[1], r[2], r[3]);
        cp_3d_fillRect(0, 0, kWidth, kHeight, 1, 1, 1, 1);
    }
    // A rectangle wholly off the screen lets nothing through.
    cp_3d_enableClipping(false);
    // A clear obeys the clip rectangle as well, so clipping has to be off here. Otherwise the last
    // rectangle of the loop would keep the white on the screen.
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_enableClipping(true);
    // Cut to the screen, this rectangle is empty. Empty must mean "nothing passes", not "no
    // clipping".
    cp_3d_setClipRect(-100, -100, -50, -50);
    cp_3d_fillRect(0, 0, kWidth, kHeight, 1, 1, 1, 1);
    cp_3d_enableClipping(false);
    EXPECT_EQ(readPixel(0, 0), kClearedBlack);
    EXPECT_EQ(readPixel(kWidth - 1, kHeight - 1), kClearedBlack);

    // A huge one clips nothing away.
    cp_3d_enableClipping(true);
    cp_3d_setClipRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    cp_3d_fillRect(0, 0, kWidth, kHeight, 1, 1, 1, 1);
    cp_3d_enableClipping(false);
    EXPECT_EQ(readPixel(0, 0), kWhite);
    EXPECT_EQ(readPixel(kWidth - 1, kHeight - 1), kWhite);

    // Edges reckoned in floating point from a document's boxes: far past any integer, infinite
    // or no number at all, they are pulled in, never cast out of range.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Box {
        double x1, y1, x2, y2;
        bool whole; // the screen passes whole
    };
    // The third box lies wholly to the left of and above the screen. Its edges must stay outside
    // when they are pulled in, and not turn into a visible strip. NaN edges let nothing through.
    for (const Box& box : {Box{-1e300, -1e300, 1e300, 1e300, true}, Box{-inf, -inf, inf, inf, true},
                           Box{-2e17, -2e17, -1e17, -1e17, false}, Box{nan, nan, nan, nan, false}}) {
        SCOPED_TRACE(testing::Message() << box.x1 << " " << box.y1 << " " << box.x2 << " " << box.y2);
        cp_3d_clear(0, 0, 0, 1);
        cp_3d_enableClipping(true);
        cp_3d_setClipRectF(box.x1, box.y1, box.x2, box.y2);
        cp_3d_fillRect(0, 0, kWidth, kHeight, 1, 1, 1, 1);
        cp_3d_enableClipping(false);
        // The far corner turns white only if the rectangle reaches both the right and the bottom
        // edge.
        EXPECT_EQ(readPixel(kWidth - 1, kHeight - 1), box.whole ? kWhite : kClearedBlack);
    }
}

TEST_F(HostileDrawingTest, NotANumberAndInfiniteSizesDrawNothingHarmful)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double radius : {nan, inf, -inf, -3.0}) {
        cp_3d_drawCircle(50, 50, radius, 32, 1, 1, 1, 1);
        cp_3d_drawCircle(50, 50, radius, 8, 1, 1, 1, 1);
        cp_3d_fillCircle(50, 50, radius, 8, 1, 1, 1, 1);
    }
    // NaN and the infinities have no integer value, 1e12 would ask for a trillion vertices, and
    // 0.5 truncates to no segments at all.
    for (double segments : {nan, inf, -inf, 1e12, 0.5})
        cp_3d_drawCircle(50, 50, 10, segments, 1, 1, 1, 1);

    const std::vector<uint8_t> px = whitePixels(16, 16);
    const int t = cp_3d_createTexture(px.data(), 16);
    cp_3d_drawTexture(t, 0, 0, 16, 16, nan, inf, nan, nan, inf, 1, 1, 1, 1);
    cp_3d_beginTextureBatch(t);
    cp_3d_batchTextureRotated(0, 0, 16, 16, 8, 8, nan, inf, nan, 1, 1, 1, 1);
    cp_3d_batchTexture(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN, 1, 1, 1, 1);
    cp_3d_endTextureBatch();

    cp_3d_fillRect(200, 200, 200, 200, 1, 0, 0, 1);
    EXPECT_EQ(readPixel(200, 200), (Rgba{255, 0, 0, 255}));
}

TEST_F(HostileDrawingTest, UnknownBlendModesAndFactorsKeepDrawingDefined)
{
    cp_3d_setBlendMode(1);
    // Mode 1 is set first so that a refused number has something to leave alone. 8 is the first
    // number past the modes 0 to 7, and also what is read back when no mode matches.
    for (int mode : {-1, 8, 9, INT_MIN, INT_MAX})
        cp_3d_setBlendMode(mode);
    EXPECT_EQ(cp_3d_getBlendMode(), 1);

    cp_3d_setBlendFunc(INT_MIN, INT_MAX, INT_MIN);
    const CP_BLENDFUNC b = cp_3d_getBlendFunc();
    // The values are kept as given even though drawing replaces them, so a caller reads back what
    // it set.
    EXPECT_EQ(b.source, INT_MIN);
    EXPECT_EQ(b.destination, INT_MAX);
    EXPECT_EQ(b.equation, INT_MIN);
    EXPECT_EQ(cp_3d_getBlendMode(), 8);
    cp_3d_fillRect(0, 0, 9, 9, 1, 1, 1, 1); // factors ZERO, ZERO: the target turns black
    // GL records an error for an enum it does not know, so a clean result shows that the raw
    // numbers never reached it.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Setting a known mode afterwards restores ordinary drawing.
    cp_3d_setBlendMode(0);
    cp_3d_fillRect(0, 0, 9, 9, 0, 1, 0, 1);
    // With the ZERO factors still in force this pixel would be black.
    EXPECT_EQ(readPixel(5, 5), (Rgba{0, 255, 0, 255}));
    cp_3d_setBlendMode(1);
    EXPECT_EQ(cp_3d_getBlendMode(), 1);
}

TEST_F(HostileDrawingTest, OddTextureSizesAndUpdatesAreRefused)
{
    const std::vector<uint8_t> px = whitePixels(32, 32);
    // 1 << 30 by 1 has two powers of two for its sides, yet it would need 2^32 bytes. 3 x 4 is
    // small enough, but 3 is not a power of two.
    for (const auto& size : {std::array<int, 2>{INT_MIN, 16}, std::array<int, 2>{16, INT_MIN},
                             std::array<int, 2>{INT_MAX, 16}, std::array<int, 2>{1 << 30, 1},
                             std::array<int, 2>{3, 4}, std::array<int, 2>{0, 0}})
        EXPECT_EQ(cp_3d_createTexture(px.data(), size[0], size[1]), -1) << size[0] << " x " << size[1];
    EXPECT_EQ(cp_3d_getTextureCount(), 0);

    const int t = cp_3d_createTexture(px.data(), 16);
    ASSERT_GE(t, 0);
    struct Update {
        int w, h, x, y;
    };
    // INT_MAX + 1 overflows, so a check written as x + w <= width could wrap to a negative number
    // and let the update pass.
    for (const Update& u : {Update{16, 16, 1, 0}, Update{16, 16, 0, 1}, Update{0, 16, 0, 0}, Update{16, -1, 0, 0},
                            Update{INT_MAX, 1, 1, 0}, Update{1, INT_MAX, 0, 1}, Update{1, 1, INT_MAX, 0},
                            Update{1, 1, 0, INT_MIN}})
        EXPECT_FALSE(cp_3d_updateTexture(t, px.data(), u.w, u.h, u.x, u.y)) << u.w << " " << u.h << " " << u.x;
    EXPECT_FALSE(cp_3d_updateTexture(t, nullptr, 1, 1, 0, 0));
    // The last texel: 15 + 1 = 16 just fits.
    EXPECT_TRUE(cp_3d_updateTexture(t, px.data(), 1, 1, 15, 15));
}

TEST_F(HostileDrawingTest, SnapshotsFollowTheTargetAndSurviveRepeatedCalls)
{
    const int t = cp_3d_createTexture(nullptr, 64, 32);
    ASSERT_TRUE(cp_3d_beginRenderToTexture(t));
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 32);
    // 64 texels of 4 bytes each make 256 bytes a row.
    EXPECT_EQ(s.pitch, 256);
    // Freeing the target while drawing into it leaves the back end usable.
    cp_3d_freeTexture(t);
    cp_3d_fillRect(0, 0, 10, 10, 1, 1, 1, 1);
    cp_3d_endRenderToTexture();
    cp_3d_freeSnapshot();
    cp_3d_freeSnapshot();
    // Two calls with no free between them: the second has to replace the first one's pixels. The
    // screen's size also shows that the freed texture is no longer the target.
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    EXPECT_EQ(s.width, kWidth);
    EXPECT_EQ(s.height, kHeight);
    EXPECT_FALSE(cp_3d_getSnapshot(nullptr));
    cp_3d_fillRect(1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(readPixel(1, 1), kWhite);
}

} // namespace
