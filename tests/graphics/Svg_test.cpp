/*
 * Feeds small SVG texts to parseSvg and checks the results at three levels: the cubic paths and
 * paints of the parsed shapes, the pixels that rasterizeSvg makes of them, and an Image loaded
 * from a file. A path is one start point followed by three points per cubic, so the tests step
 * through its points by threes. The expected numbers follow from the coordinates in the SVG texts,
 * so the two have to change together.
 */
#include "graphics/images/Image.h"
#include "graphics/svg/SvgDocument.h"
#include "graphics/svg/SvgRasterizer.h"
#include "support/TempFolders.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A failed parse is recorded with the parser's message but does not stop the test, as EXPECT_TRUE
// is not fatal, so the document comes back either way.
SvgDocument parse(const std::string& text)
{
    SvgDocument doc;
    std::string error;
    EXPECT_TRUE(parseSvg(text.data(), text.size(), doc, &error)) << error;
    return doc;
}

// The path's end points (every third point after the start).
std::vector<SvgPoint> ends(const SvgPath& path)
{
    std::vector<SvgPoint> out;
    // Points run start, control, control, end, control, control, end, so indexes 0, 3 and 6 are
    // the start and the ends.
    for (size_t i = 0; i < path.points.size(); i += 3)
        out.push_back(path.points[i]);
    return out;
}

TEST(Svg, EveryPathCommandEndsWhereItShould)
{
    // Relative commands add to the current point: l5 5 from (20, 10) ends at (25, 15), and after
    // H40 the h-5 goes back to x = 35 with y still 15.
    const SvgDocument doc = parse(R"svg(<svg width="100" height="50">
        <path d="M10 10 L20 10 l5 5 H40 h-5 V20 v5 C40 30 50 30 50 25 c0 5 5 5 5 0 S60 20 65 25 s5 5 5 0
                 Q80 20 85 25 q5 5 10 0 T100 25 t5 0 A5 5 0 0 1 115 25 a5 5 0 1 0 10 0 z m1 1 2 2"/></svg>)svg");
    ASSERT_EQ(doc.shapes.size(), 1u);
    ASSERT_EQ(doc.shapes[0].paths.size(), 2u);
    const std::vector<SvgPoint> e = ends(doc.shapes[0].paths[0]);
    const float expected[][2] = {{10, 10}, {20, 10}, {25, 15}, {40, 15}, {35, 15}, {35, 20}, {35, 25},
                                 {50, 25}, {55, 25}, {65, 25}, {70, 25}, {85, 25}, {95, 25}, {100, 25},
                                 {105, 25}};
    // At least, not exactly: the table stops at t5 0, and the arcs after it add ends whose number
    // depends on how they are split into cubics.
    ASSERT_GE(e.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_NEAR(e[i].x, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(e[i].y, expected[i][1], 1e-4) << i;
    }
    // The arcs end where asked; Z goes back to the start and closes the path.
    EXPECT_TRUE(doc.shapes[0].paths[0].closed);
    // Closing adds a line back to the start as a cubic of its own, so the last end is (10, 10) and
    // not the second arc's (125, 25).
    EXPECT_NEAR(e.back().x, 10, 1e-4);
    EXPECT_NEAR(e.back().y, 10, 1e-4);
    // After Z, m is relative to the subpath's start; further pairs are lines.
    const std::vector<SvgPoint> second = ends(doc.shapes[0].paths[1]);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NEAR(second[0].x, 11, 1e-4);
    EXPECT_NEAR(second[1].y, 13, 1e-4);
    // Lines are cubics with their controls at one and two thirds.
    const SvgPath& p = doc.shapes[0].paths[0];
    EXPECT_NEAR(p.points[1].x, 10 + 10.0f / 3, 1e-4);
    EXPECT_NEAR(p.points[2].x, 10 + 20.0f / 3, 1e-4);
}

TEST(Svg, ArcsStayOnTheirEllipse)
{
    const SvgDocument doc = parse(R"svg(<svg width="100" height="100"><path d="M0 50 A50 50 0 0 1 100 50"/></svg>)svg");
    const SvgPath& path = doc.shapes[0].paths[0];
    std::vector<SvgPoint> flat{path.points[0]};
    // Neighbouring cubics share a point, hence steps of 3. Adding 3 to i, rather than taking 3
    // from the size, keeps the unsigned arithmetic from wrapping on a short path.
    for (size_t i = 0; i + 3 < path.points.size(); i += 3)
        flattenSvgCubic(path.points[i], path.points[i + 1], path.points[i + 2], path.points[i + 3], 0.01f, 10, flat);
    for (const SvgPoint& q : flat) {
        EXPECT_NEAR(std::hypot(q.x - 50, q.y - 50), 50, 0.05);
        EXPECT_LE(q.y, 50.01); // sweep 1 from the left goes over the top
    }
}

TEST(Svg, ShapesGroupsTransformsAndPaints)
{
    const SvgDocument doc = parse(R"svg(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY x "y">]>
      <!-- a comment -->
      <svg xmlns="http://www.w3.org/2000/svg" width="2in" height="96pt" viewBox="0 0 96 48">
        <defs><rect id="hidden" width="5" height="5"/></defs>
        <g transform="translate(10,5) scale(2)" fill="#f00" opacity="0.5">
          <rect id="r" x="1" y="1" width="4" height="2" stroke="blue" stroke-width="0.5"/>
          <circle cx="0" cy="0" r="1" style="fill:rgb(0, 100%, 0); fill-opacity:0.5"/>
        </g>
        <ellipse cx="10" cy="10" rx="3" ry="2" fill="none" stroke="currentColor" color="navy"/>
        <line x1="0" y1="0" x2="4" y2="0" stroke="black"/>
        <polygon points="0,0 4,0 4,4" fill-rule="evenodd"/>
        <polyline points="0 0 1 1 2 0"/>
        <unknown><rect x="0" y="0" width="1" height="1" display="none"/></unknown>
      </svg>)svg");
    // 2 inches = 192 px wide, 96 pt = 128 px high; the viewBox (96 x 48) fits at scale 2, centred
    // vertically: 96 x 2 = 192 wide, 48 x 2 = 96 high, 16 px to spare above.
    EXPECT_FLOAT_EQ(doc.width, 192);
    EXPECT_FLOAT_EQ(doc.height, 128);
    // The rect in defs gives no shape, while the one inside the unknown element does, though
    // hidden, which makes seven. The indexes below follow document order.
    ASSERT_EQ(doc.shapes.size(), 7u);
    const SvgShape& rect = doc.shapes[0];
    EXPECT_EQ(rect.id, "r");
    EXPECT_FALSE(rect.fill.none);
    EXPECT_EQ(rect.fill.r, 255);
    EXPECT_FLOAT_EQ(rect.opacity, 0.5f);
    EXPECT_EQ(rect.stroke.b, 255);
    EXPECT_FLOAT_EQ(rect.strokeWidth, 0.5f * 2 * 2);
    // (1, 1) -> group: (12, 7) -> viewBox: (24, 14 + 16).
    EXPECT_FLOAT_EQ(rect.paths[0].points[0].x, 24);
    EXPECT_FLOAT_EQ(rect.paths[0].points[0].y, 30);
    // The right edge x = 5 becomes 20 in the group and 40 in the viewBox. The stroke, 2 wide by
    // now, would push it to 41, so the bounds leave it out.
    EXPECT_FLOAT_EQ(rect.bounds[2], (10 + 5 * 2) * 2);
    EXPECT_TRUE(rect.paths[0].closed);
    const SvgShape& circle = doc.shapes[1];
    EXPECT_EQ(circle.fill.g, 255);
    // 0.5 x 255 = 127.5 rounds to 128. The group's opacity is not multiplied in, which would give
    // about 64.
    EXPECT_EQ(circle.fill.a, 128);
    const SvgShape& ellipse = doc.shapes[2];
    EXPECT_TRUE(ellipse.fill.none);
    // currentColor takes the color of the same element, although that attribute comes after the
    // stroke in the text. Navy is (0, 0, 128).
    EXPECT_EQ(ellipse.stroke.b, 128);
    EXPECT_FALSE(doc.shapes[3].paths[0].closed);
    EXPECT_EQ(doc.shapes[4].fillRule, SvgFillRule::EvenOdd);
    EXPECT_TRUE(doc.shapes[4].paths[0].closed);
    EXPECT_TRUE(doc.shapes[5].stroke.none);
    EXPECT_FALSE(doc.shapes[6].visible);
}

TEST(Svg, BadDocumentsAreRefusedOrReadAsFarAsTheyGo)
{
    SvgDocument doc;
    for (const std::string& text : {std::string(""), std::string("<html><body/></html>"),
                                   std::string("<svg width=\"10"), std::string("plain text")})
        EXPECT_FALSE(parseSvg(text.data(), text.size(), doc)) << text;

    // Deep nesting: elements below the limit still count, those beyond are skipped.
    std::string deep = "<svg width=\"10\" height=\"10\">";
    // The groups are never closed, and the parse still has to succeed; the rect lies 100000 levels
    // down, past the limit, so no shape is left.
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    deep += "<rect width=\"5\" height=\"5\"/>";
    ASSERT_TRUE(parseSvg(deep.data(), deep.size(), doc));
    EXPECT_TRUE(doc.shapes.empty());

    // Huge and broken numbers stay finite.
    const std::string huge = R"svg(<svg width="10" height="10"><path d="M1e30 -1e38 L1e400 nan C 5"/>
        <rect x="1e39" width="1e39" height="5"/><circle r="-5"/><path d="M 1 1 L"/></svg>)svg";
    // 1e39 is past the largest float, about 3.4e38, and 1e400 past the largest double. How many
    // shapes survive is left open, as only their points are checked.
    ASSERT_TRUE(parseSvg(huge.data(), huge.size(), doc));
    for (const SvgShape& s : doc.shapes)
        for (const SvgPath& p : s.paths)
            for (const SvgPoint& q : p.points) {
                EXPECT_TRUE(std::isfinite(q.x));
                EXPECT_TRUE(std::isfinite(q.y));
            }
    std::vector<uint8_t> pixels(10 * 10 * 4);
    rasterizeSvg(doc, 0, 0, 1, pixels.data(), 10, 10, 40);
    rasterizeSvg(doc, 0, 0, 1e30f, pixels.data(), 10, 10, 40);
}

// Coverage: inside 255, outside 0, a pixel half covered about half.
TEST(Svg, RasterisingCoversPixelsByTheirAreaWithEitherFillRule)
{
    // Both squares of the ring run the same way round, so the nonzero rule would count 2 in the
    // middle and fill it; even-odd leaves the hole. The third path has a stroke of width 0 and
    // must draw nothing, as opaque green there would take the blue from the ring.
    const SvgDocument doc = parse(R"svg(<svg width="20" height="10">
        <rect x="2" y="2" width="6.5" height="6" fill="#ff0000"/>
        <path d="M12 1 h6 v8 h-6 z M13 2 h4 v6 h-4 z" fill="#0000ff" fill-rule="evenodd"/>
        <path d="M12 1 h6 v8 h-6 z M13 2 h4 v6 h-4 z" fill="none" stroke="#00ff00" stroke-width="0"/></svg>)svg");
    std::vector<uint8_t> px(20 * 10 * 4, 0);
    rasterizeSvg(doc, 0, 0, 1, px.data(), 20, 10, 80);
    auto at = [&](int x, int y) { return &px[size_t(y * 20 + x) * 4]; };
    EXPECT_EQ(at(3, 3)[0], 255);
    EXPECT_EQ(at(3, 3)[3], 255);
    EXPECT_EQ(at(1, 3)[3], 0);
    EXPECT_NEAR(at(8, 3)[3], 128, 3); // half of pixel 8 is inside
    EXPECT_EQ(at(12, 1)[2], 255);     // the ring
    EXPECT_EQ(at(15, 5)[3], 0);       // the hole
    // Scaled twice and shifted: the rectangle's corner pixel moves with it.
    std::vector<uint8_t> big(40 * 20 * 4, 0);
    // The shift comes after the scale: the corner (2, 2) goes to (2 x 2 + 1, 2 x 2) = (5, 4).
    // Shifting first would put it at x = 6.
    rasterizeSvg(doc, 1, 0, 2, big.data(), 40, 20, 160);
    EXPECT_EQ(big[size_t(4 * 40 + 5) * 4 + 3], 255);
    EXPECT_EQ(big[size_t(4 * 40 + 4) * 4 + 3], 0);
}

TEST(Svg, StrokesFollowTheirWidthJoinsAndCaps)
{
    const SvgDocument doc = parse(R"svg(<svg width="40" height="20">
        <path d="M5 10 H15" stroke="#ffffff" stroke-width="4" stroke-linecap="butt" fill="none"/>
        <path d="M25 10 H35" stroke="#ffffff" stroke-width="4" stroke-linecap="square" fill="none"/></svg>)svg");
    std::vector<uint8_t> px(40 * 20 * 4, 0);
    rasterizeSvg(doc, 0, 0, 1, px.data(), 40, 20, 160);
    auto alpha = [&](int x, int y) { return px[size_t(y * 40 + x) * 4 + 3]; };
    // The line at y = 10 with width 4 covers y from 8 to 12, which is rows 8 to 11.
    EXPECT_EQ(alpha(10, 8), 255);
    EXPECT_EQ(alpha(10, 11), 255);
    EXPECT_EQ(alpha(10, 12), 0);
    EXPECT_EQ(alpha(4, 10), 0);  // butt: nothing before the start
    EXPECT_EQ(alpha(23, 10), 255); // square: half the width beyond
    // Square caps carry the line from 25 - 2 = 23 to 35 + 2 = 37, so pixel 36 is the last one
    // covered.
    EXPECT_EQ(alpha(36, 10), 255);
    EXPECT_EQ(alpha(37, 10), 0);
}

TEST(Svg, ImagesLoadRasterisedAtTheirScale)
{
    TempFolders folders;
    writeTextFile(folders.Temp("dot.svg"),
                  R"svg(<svg width="10.2" height="4"><rect width="5" height="4" fill="#102030"/></svg>)svg");
    Image image;
    ASSERT_TRUE(image.LoadSVG(folders.Temp("dot.svg").c_str(), 2.0));
    EXPECT_EQ(image.width, 21); // ceil(20.4)
    EXPECT_EQ(image.height, 8);
    EXPECT_TRUE(PixelFormat::Equals(image.format, PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000)));
    EXPECT_EQ(image.pixels[0], 0x10);
    EXPECT_EQ(image.pixels[3], 255);
    // At scale 2 the rect ends at x = 10, so pixel 12 of the first row is clear.
    EXPECT_EQ(image.pixels[4 * 12 + 3], 0);
    EXPECT_EQ(image.fileName, nullptr);
    writeTextFile(folders.Temp("huge.svg"), R"svg(<svg width="100000" height="4"/>)svg");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(image.LoadSVG(folders.Temp("huge.svg").c_str(), 1.0));
    writeTextFile(folders.Temp("bad.svg"), "not svg");
    EXPECT_FALSE(image.LoadSVG(folders.Temp("bad.svg").c_str(), 1.0));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Failed to parse SVG image: " + folders.Temp("bad.svg") + "."), std::string::npos);
}

} // namespace
