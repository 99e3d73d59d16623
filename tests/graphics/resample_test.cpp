/*
 * Checks the rescaling of 32-bit images on small pixel arrays in memory. The usual path is to
 * build a source, scale the whole of it with the local resample helper into a fresh image of a
 * known fill, and compare the result with worked rows, a uniform colour or that fill. Where the
 * surroundings matter, a test calls resampleRect32 itself with a rectangle inside a larger image
 * and looks at the pixels around it. One test also sends the same source through the general
 * rescaler and compares the two results. The tests share no state.
 */
#include "graphics/images/resample.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Pixels whose four channels all hold the same value.
uint32_t grey(int v)
{
    // The product copies v into all four bytes: 50 is 0x32 and gives 0x32323232. This holds for 0
    // to 255; a larger value would carry into the next byte.
    return uint32_t(v) * 0x01010101u;
}

struct Image32 {
    int width, height;
    std::vector<uint32_t> pixels;
    Image32(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w * h), fill) {}
    // There is no bounds check: an x equal to the width lands on the first pixel of the next row.
    uint32_t& at(int x, int y) { return pixels[size_t(y * width + x)]; }
    // The pitch is in bytes, four to a pixel, with no padding between rows.
    int pitch() const { return width * 4; }
};

// Every row is the same, so filtering down the columns mixes equal values and the expected numbers
// can be worked out from one row.
Image32 rowsOf(const std::vector<int>& row, int height)
{
    Image32 img(int(row.size()), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.at(x, y) = grey(row[size_t(x)]);
    return img;
}

std::vector<int> firstChannelOfRow(Image32& img, int y)
{
    std::vector<int> out;
    for (int x = 0; x < img.width; ++x)
        out.push_back(int(img.at(x, y) & 0xFF));
    return out;
}

Image32 resample(Image32& src, int w, int h, int kernel)
{
    // The fill marks pixels that the scaling did not write. It is not a grey, so it cannot pass
    // for a result of the grey sources.
    Image32 dst(w, h, 0xDEADBEEF);
    // Corners are inclusive, hence the width and height less one on both sides.
    resampleRect32(dst.pixels.data(), dst.pitch(), 0, 0, w - 1, h - 1, src.pixels.data(), src.pitch(), 0, 0,
                   src.width - 1, src.height - 1, kernel);
    return dst;
}

TEST(Resample, KnownRowsForBoxAndTriangle)
{
    struct Case {
        int kernel, width, height;
        std::vector<int> expected;
    };
    // From 0, 100, 200, 255 the box gives 50, the mean of 0 and 100, and 150, the mean of 100 and
    // 200. Kernel numbers 7 and -3, outside 0 to 6, expect the same row as kernel 0. The triangle
    // at double width puts midpoints between the source pixels; that of 200 and 255 is 227.5,
    // truncated to 227.
    const Case cases[] = {
        {0, 2, 2, {50, 150}},
        {7, 2, 2, {50, 150}},
        {-3, 2, 2, {50, 150}},
        {1, 8, 8, {0, 50, 100, 150, 200, 227, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kernel " << c.kernel);
        Image32 src = rowsOf({0, 100, 200, 255}, 4);
        Image32 dst = resample(src, c.width, c.height, c.kernel);
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(firstChannelOfRow(dst, y), c.expected) << "row " << y;
        EXPECT_EQ(dst.at(1, 0), grey(c.expected[1])); // all four channels alike
    }
}

TEST(Resample, EqualSizesCopyExactlyForEveryKernel)
{
    for (int kernel = 0; kernel <= 7; ++kernel) {
        Image32 src(5, 3);
        // Each channel steps by its own amount per pixel (7, 5, 3 and 1 from the low byte up) from
        // its own start, so a swapped channel or a shifted pixel shows. Over 15 pixels no byte
        // overflows into the next.
        for (size_t i = 0; i < src.pixels.size(); ++i)
            src.pixels[i] = uint32_t(i * 0x01030507u + 0x80402010u);
        // The 5 x 3 rectangle from (1, 1) to (5, 3) leaves a border one pixel wide, of which two
        // opposite corners are checked below.
        Image32 dst(7, 5, 0);
        resampleRect32(dst.pixels.data(), dst.pitch(), 1, 1, 5, 3, src.pixels.data(), src.pitch(), 0, 0, 4, 2,
                       kernel);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(dst.at(x + 1, y + 1), src.at(x, y)) << "kernel " << kernel;
        EXPECT_EQ(dst.at(0, 0), 0u);
        EXPECT_EQ(dst.at(6, 4), 0u);
    }
}

TEST(Resample, TinySourcesLeaveTheDestination)
{
    // None of these sources reaches three pixels in either direction except along the five-pixel
    // side of a strip. Sources of 3 x 3 are scaled in later tests.
    const int sizes[][2] = {{2, 2}, {1, 5}, {5, 1}, {1, 1}};
    for (const auto& size : sizes) {
        Image32 src(size[0], size[1], grey(9));
        Image32 dst = resample(src, 6, 6, 1);
        for (uint32_t p : dst.pixels)
            EXPECT_EQ(p, 0xDEADBEEFu);
    }
    // An empty destination rectangle changes nothing.
    Image32 src(4, 4, grey(9));
    Image32 dst(4, 4, 1);
    // With inclusive edges, left 3 and right 2 make a width of 2 - 3 + 1 = 0.
    resampleRect32(dst.pixels.data(), dst.pitch(), 3, 0, 2, 3, src.pixels.data(), src.pitch(), 0, 0, 3, 3, 1);
    for (uint32_t p : dst.pixels)
        EXPECT_EQ(p, 1u);
}

TEST(Resample, UniformColourSurvivesEveryKernel)
{
    for (int kernel = 0; kernel <= 6; ++kernel) {
        SCOPED_TRACE(testing::Message() << "kernel " << kernel);
        Image32 src(9, 7, 0x40C08020);
        // From 9 x 7 these shrink both ways, enlarge both ways, and shrink the width while
        // enlarging the height.
        for (const auto& size : {std::pair{4, 3}, std::pair{20, 15}, std::pair{3, 30}}) {
            Image32 dst = resample(src, size.first, size.second, kernel);
            for (uint32_t p : dst.pixels) {
                // Shrinking normalises exactly up to truncation; enlarging sums kernel values.
                for (int ch = 0; ch < 4; ++ch)
                    EXPECT_NEAR(int((p >> (8 * ch)) & 0xFF), int((0x40C08020u >> (8 * ch)) & 0xFF), 2);
            }
        }
        Image32 halved = resample(src, 4, 3, 0);
        for (uint32_t p : halved.pixels)
            EXPECT_EQ(p, 0x40C08020u); // the box kernel keeps it exactly
    }
}

TEST(Resample, NegativeLobesAreClampedAndWideWindowsStayInside)
{
    // A hard edge enlarged with Lanczos3 and Mitchell overshoots on both sides; the clamp keeps
    // each channel in its byte, so the four channels stay alike.
    Image32 src = rowsOf({0, 0, 255, 255}, 3);
    for (int kernel : {5, 6}) {
        Image32 dst = resample(src, 16, 6, kernel);
        // The corner lies on the dark side of the edge, where an undershoot below 0 has to end as
        // 0 and not wrap to a large byte.
        EXPECT_EQ(dst.at(0, 0), 0u);
        for (uint32_t p : dst.pixels)
            EXPECT_EQ(p, grey(int(p & 0xFF)));
    }
    // A window wider than a three-pixel source, shrinking by a large factor.
    Image32 small = rowsOf({10, 20, 30}, 3);
    // Only the writing of the pixel is checked here, not its value.
    Image32 dst = resample(small, 1, 1, 5);
    EXPECT_NE(dst.at(0, 0), 0xDEADBEEFu);
}

} // namespace

namespace {

// The same scaling of a rectangle cut from inside larger buffers: pixels around the source
// rectangle never take part, and pixels around the destination rectangle are never written.
TEST(Resample, RectanglesInsideLargerBuffersReadAndWriteOnlyThemselves)
{
    struct Size {
        int sw, sh, dw, dh;
    };
    const Size sizes[] = {{3, 3, 17, 11}, {4, 5, 2, 2}, {9, 3, 3, 9}, {30, 20, 3, 4}, {7, 7, 7, 7}, {3, 40, 1, 5}};
    for (int kernel = 0; kernel <= 7; ++kernel)
        for (const Size& s : sizes) {
            SCOPED_TRACE(testing::Message() << "kernel " << kernel << ", " << s.sw << " x " << s.sh << " to " << s.dw
                                            << " x " << s.dh);
            // The remainder keeps values within 0 to 255, as grey needs, and makes neighbours
            // differ along both axes.
            Image32 alone(s.sw, s.sh);
            for (int y = 0; y < s.sh; ++y)
                for (int x = 0; x < s.sw; ++x)
                    alone.at(x, y) = grey((x * 37 + y * 91) % 256);
            const int margin = 5;
            // The white frame would change the filtered sums if a window read past the rectangle's
            // edge instead of staying within it.
            Image32 framed(s.sw + 2 * margin, s.sh + 2 * margin, 0xFFFFFFFF);
            for (int y = 0; y < s.sh; ++y)
                for (int x = 0; x < s.sw; ++x)
                    framed.at(x + margin, y + margin) = alone.at(x, y);

            // The reference comes from the same rescaler, so this compares two placements of one
            // scaling and not absolute values. Its fill differs from that of out, so a pixel left
            // unwritten in both still shows as a difference.
            const Image32 expected = resample(alone, s.dw, s.dh, kernel);
            Image32 out(s.dw + 2 * margin, s.dh + 2 * margin, 0xA5A5A5A5);
            resampleRect32(out.pixels.data(), out.pitch(), margin, margin, margin + s.dw - 1, margin + s.dh - 1,
                           framed.pixels.data(), framed.pitch(), margin, margin, margin + s.sw - 1,
                           margin + s.sh - 1, kernel);
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x) {
                    const bool inside = x >= margin && x < margin + s.dw && y >= margin && y < margin + s.dh;
                    // The index goes back to the unframed image: (5, 5) is its pixel 0, and (5, 6)
                    // is pixel dw, the start of its second row.
                    const uint32_t want = inside ? expected.pixels[size_t((y - margin) * s.dw + x - margin)]
                                                 : 0xA5A5A5A5u;
                    ASSERT_EQ(out.at(x, y), want) << x << ", " << y;
                }
        }
}

} // namespace

namespace {

// The rescaler of equal 32-bit formats gives what the general one gives through two formats
// that hold the same channels in another order: both divide the filtered sums by 65535.
TEST(Resample, Equal32BitFormatsFilterLikeAnyOtherPair)
{
    const PixelFormat rgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    // The first and third masks trade places; the second and fourth stay.
    const PixelFormat bgra = PixelFormat::Make(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    Image32 source(9, 7);
    // A fixed seed gives the same pixels on each run; the unsigned arithmetic wraps at 32 bits by
    // definition.
    uint32_t seed = 12345;
    for (uint32_t& p : source.pixels) {
        seed = seed * 1103515245u + 12345u;
        p = seed;
    }
    // The last two sizes keep one dimension of the 9 x 7 source, so only the other one changes.
    const struct {
        int width, height;
    } sizes[] = {{23, 17}, {4, 3}, {9, 16}, {5, 7}};
    int differing = 0;
    for (int kernel = 0; kernel <= 6; ++kernel)
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << "kernel " << kernel << " to " << size.width << " x " << size.height);
            const Image32 same = resample(source, size.width, size.height, kernel);
            Image32 swapped(size.width, size.height);
            ::resample(swapped.pixels.data(), swapped.pitch(), bgra, 0, 0, size.width - 1, size.height - 1,
                       source.pixels.data(), source.pitch(), rgba, 0, 0, source.width - 1, source.height - 1, kernel);
            for (size_t i = 0; i < same.pixels.size(); ++i) {
                const uint32_t s = swapped.pixels[i];
                // Swaps bytes 0 and 2 and keeps 1 and 3, which undoes the other channel order:
                // 0x11443322 becomes 0x11223344.
                const uint32_t back = (s >> 16 & 0xFF) | (s & 0xFF00FF00) | (s & 0xFF) << 16;
                // The count rises only on a mismatch, since && stops before it otherwise. Just the
                // first difference is described; the total is reported at the end.
                if (same.pixels[i] != back && differing++ == 0)
                    ADD_FAILURE() << "first difference at " << i << ": " << same.pixels[i] << " and " << back;
            }
        }
    EXPECT_EQ(differing, 0);
}

} // namespace
