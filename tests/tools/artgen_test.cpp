/*
 * Checks the pictures the art code makes: SVG frames turned and scaled, seeded textures, heat
 * spots and rocks, and pictures typed as rows of characters. The seeded drawings are made twice
 * with one seed and once with another, or compared across seeds, and then tested by properties
 * such as their range, border and coverage rather than against stored pictures. Each test makes
 * its own input, so they can run in any order.
 */
#include "PixelArt.h"
#include "StrataTexture.h"
#include "svgFrames.h"
#include "weaponArt.h"

#include "graphics/images/Image.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

// Alpha is the last of a pixel's four bytes, and rows lie pitch bytes apart. Nothing checks x and
// y, so they must be inside the picture.
uint8_t alphaAt(const Image& image, int x, int y)
{
    return image.pixels[size_t(y) * size_t(image.pitch) + size_t(x) * 4 + 3];
}

// A 20 x 20 picture with a bar from the pivot (10, 10) to the right edge.
SvgDocument bar()
{
    const char* text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">
        <rect x="10" y="9" width="9" height="2" fill="#ffffff"/></svg>)";
    SvgDocument document;
    // An ASSERT cannot be used here, since it returns without a value and this function must
    // return a document.
    EXPECT_TRUE(parseSvg(text, std::strlen(text), document));
    return document;
}

} // namespace

TEST(SvgFrames, FramesTurnClockwiseAboutThePivot)
{
    // The bar covers x 10 to 19 around y 10. With y pointing down, a clockwise quarter turn about
    // (10, 10) takes (16, 10) to (10, 16), and -90 must land where 270 does.
    struct Case {
        double degrees;
        int x, y; // a point the bar must cover
        int emptyX, emptyY;
    } cases[] = {
        {0, 16, 10, 4, 10}, {90, 10, 16, 16, 10}, {180, 4, 10, 16, 10}, {270, 10, 4, 10, 16}, {-90, 10, 4, 10, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The turn changes the document in place, so each case starts from a new bar and the
        // angles do not add up.
        SvgDocument frame = bar();
        rotateSvgDocument(frame, c.degrees, 10, 10);
        Image image;
        ASSERT_TRUE(renderSvgDocument(frame, 1, image));
        EXPECT_EQ(alphaAt(image, c.x, c.y), 255);
        EXPECT_EQ(alphaAt(image, c.emptyX, c.emptyY), 0);
    }
    // The scale sizes the frame and everything in it.
    SvgDocument frame = bar();
    Image big;
    // At scale 2.5 the 20 pixels become 50 and the bar covers x 25 to 47.5 and y 22.5 to 27.5,
    // which holds (40, 25).
    ASSERT_TRUE(renderSvgDocument(frame, 2.5, big));
    EXPECT_EQ(big.width, 50);
    EXPECT_EQ(alphaAt(big, 40, 25), 255);
    frame.width = 0;
    EXPECT_FALSE(renderSvgDocument(frame, 1, big));
}

TEST(StrataTexture, EveryStyleIsRepeatableAndStaysAboveBlack)
{
    for (const std::string& style : StrataTexture::Styles()) {
        SCOPED_TRACE(style);
        StrataTexture a, b, c;
        ASSERT_TRUE(a.Generate(style, 7, 160, 90));
        ASSERT_TRUE(b.Generate(style, 7, 160, 90));
        ASSERT_TRUE(c.Generate(style, 8, 160, 90));
        EXPECT_EQ(a.Pixels(), b.Pixels());
        EXPECT_NE(a.Pixels(), c.Pixels());
        ASSERT_EQ(a.Pixels().size(), 160u * 90u);
        const auto [low, high] = std::minmax_element(a.Pixels().begin(), a.Pixels().end());
        EXPECT_GE(*low, StrataTexture::kDarkest);
        EXPECT_GT(*high - *low, 40); // it has texture
    }
    StrataTexture rock;
    // An unknown style, an empty width and a height of 5000 are each refused.
    EXPECT_FALSE(rock.Generate("marble", 1, 10, 10));
    EXPECT_FALSE(rock.Generate("grass", 1, 0, 10));
    EXPECT_FALSE(rock.Generate("grass", 1, 10, 5000));
}

// Flame and cloud frames: hot inside, 0 on the picture's border (a stamp leaves no edge), and
// each seed a frame of its own.
TEST(WeaponArt, HeatSpotsFadeToNothingAtTheirRim)
{
    const int w = 12, h = 18;
    const std::vector<uint8_t> a = drawHeatSpot(w, h, 250, 0.2, 1);
    ASSERT_EQ(a.size(), size_t(w * h));
    EXPECT_EQ(a, drawHeatSpot(w, h, 250, 0.2, 1));
    EXPECT_NE(a, drawHeatSpot(w, h, 250, 0.2, 2));
    // The two bytes are added as ints, so the sum cannot wrap round and is 0 only when both border
    // pixels are 0.
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(a[size_t(x)] + a[size_t((h - 1) * w + x)], 0) << x;
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(a[size_t(y * w)] + a[size_t(y * w + w - 1)], 0) << y;
    // The index divided by the width is the row: with 18 rows the hottest pixel must be in rows 0
    // to 8.
    const auto hottest = size_t(std::max_element(a.begin(), a.end()) - a.begin());
    EXPECT_GT(a[hottest], 150);
    EXPECT_LT(int(hottest) / w, h / 2) << "a lifted spot is hottest in its upper half";
}

TEST(WeaponArt, ARockIsOneShapeInMaskAndColour)
{
    const RockPicture rock = drawRock(36, 28, 0x8a6a48, 3);
    ASSERT_EQ(rock.mask.size(), size_t(36 * 28));
    ASSERT_EQ(rock.rgba.size(), rock.mask.size() * 4);
    size_t inside = 0;
    for (size_t i = 0; i < rock.mask.size(); ++i) {
        // The mask holds only 0 and 1, so adding it up counts the rock's pixels. Of 1008, more
        // than 336 but not all must be inside.
        ASSERT_LE(rock.mask[i], 1);
        EXPECT_EQ(rock.rgba[i * 4 + 3], rock.mask[i] ? 255 : 0) << i;
        inside += rock.mask[i];
    }
    EXPECT_GT(inside, rock.mask.size() / 3);
    EXPECT_LT(inside, rock.mask.size());
    EXPECT_NE(rock.mask, drawRock(36, 28, 0x8a6a48, 4).mask);
}

TEST(PixelArt, PicturesReadRowByRowInTheirColours)
{
    PixelArt art;
    std::string error;
    // A leading # starts a comment before the picture, but after it the same character is a pixel,
    // as in the row #h#. A colour of six digits is opaque; eight digits end with the alpha.
    ASSERT_TRUE(art.Parse("# an arrow\ncolour . 00000000\ncolour # ff8000\ncolour h 10203040\npicture\n.#.\n#h#\n",
                          error))
        << error;
    ASSERT_EQ(art.Width(), 3);
    ASSERT_EQ(art.Height(), 2);
    const std::vector<uint8_t>& p = art.Pixels();
    EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 8), (std::vector<uint8_t>{0, 0, 0, 0, 255, 128, 0, 255}));
    // Bytes 16 to 19 are pixel 4, the h in the middle of the second row of three.
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 16, p.begin() + 20), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40}));

    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"colour . 000000\npicture\n..\n...\n", "line 4: every row must be 2 pixels wide"},
        {"colour . 000000\npicture\n.x\n", "line 3: no colour \"x\""},
        {"colour . 00000\n", "line 1: bad colour \"00000\""},
        {"colour .. 000000\n", "a colour is one character and one value"},
        {"color . 000000\n", "unknown statement \"color\""},
        {"colour . 000000\n", "no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same object has already read a good picture, so the last case also shows that an
        // earlier picture does not stand in for a missing one.
        EXPECT_FALSE(art.Parse(c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
