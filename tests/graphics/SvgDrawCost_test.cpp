// The steps an SVG picture takes to draw, reckoned before drawing, against the steps the
// rasteriser counts while it draws, and the loader's refusal of a picture past the allowance.
#include "graphics/images/Image.h"
#include "graphics/svg/SvgDocument.h"
#include "graphics/svg/SvgRasterizer.h"
#include "graphics/svg/svgPassEdges.h"
#include "support/TempFolders.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

SvgDocument parsed(const std::string& text)
{
    SvgDocument doc;
    std::string error;
    EXPECT_TRUE(parseSvg(text.data(), text.size(), doc, &error)) << error;
    return doc;
}

// A path of `points` points whose every edge runs from the top of the picture to its bottom.
std::string zigzag(int width, int height, int points, const std::string& paint)
{
    std::string d = "M0 0";
    for (int i = 1; i < points; ++i)
        d += " L" + std::to_string(i * 7 % width) + " " + std::to_string(i % 2 ? height : 0);
    return "<svg width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"><path d=\"" + d +
           "\" " + paint + "/></svg>";
}

uint64_t drawnSteps(const SvgDocument& doc, float tx, float ty, float scale, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    return rasterizeSvg(doc, tx, ty, scale, pixels.data(), width, height, width * 4);
}

// Every kind of shape, painted as the pass asks, with the join and the cap, partly transformed
// and partly past the picture's edges.
std::string everyShape(SvgPass pass, const char* join, const char* cap, const char* fillRule)
{
    const std::string paint = pass == SvgPass::Fill
                                  ? std::string("fill=\"#c04020\" fill-rule=\"") + fillRule + "\" stroke=\"none\""
                                  : std::string("fill=\"none\" stroke=\"#2040c0\" stroke-width=\"3\" stroke-linejoin=\"") +
                                        join + "\" stroke-linecap=\"" + cap + "\" stroke-miterlimit=\"3\"";
    return R"svg(<svg width="90" height="70"><g )svg" + paint + R"svg(>
        <path d="M5 5 L30 8 Q40 30 20 25 C10 40 0 20 5 5 Z M50 5 l10 10 l-10 0 z M60 60 A8 12 30 1 1 75 50 M3 3"/>
        <rect x="40" y="30" width="30" height="20" rx="6"/><circle cx="80" cy="10" r="15"/>
        <ellipse cx="20" cy="60" rx="25" ry="6"/><line x1="-10" y1="50" x2="100" y2="52"/>
        <polyline points="10,10 30,60 50,12 70,64"/><polygon points="45,2 52,20 38,20"/>
        <g transform="translate(60 40) rotate(30) scale(1.5 0.7)"><rect x="-10" y="-5" width="20" height="10"/></g>
        </g></svg>)svg";
}

// Every drawing path (each pass; every shape kind; each join, cap and fill rule; transforms;
// the drawing's scale and offset): the reckoning is never short of the steps drawing takes, and
// not so far above them that a picture cheap to draw is refused.
TEST(SvgDrawCost, ReckoningCoversTheStepsOfEveryDrawingPath)
{
    const char* const joins[] = {"miter", "round", "bevel"};
    const char* const caps[] = {"butt", "round", "square"};
    const char* const rules[] = {"nonzero", "evenodd"};
    const struct {
        float tx, ty, scale;
        int width, height;
    } draws[] = {{0, 0, 1, 90, 70}, {0.5f, -3, 2.3f, 207, 161}, {-20, 10, 0.4f, 40, 40}, {30, 30, 5, 64, 64}};
    std::set<SvgPass> passes;
    for (const SvgPass pass : kSvgPasses)
        for (size_t i = 0; i < 3; ++i) {
            const SvgDocument doc = parsed(everyShape(pass, joins[i], caps[i], rules[i % 2]));
            for (const auto& d : draws) {
                const uint64_t reckoned = svgDrawCost(doc, d.tx, d.ty, d.scale, d.width, d.height);
                const uint64_t drawn = drawnSteps(doc, d.tx, d.ty, d.scale, d.width, d.height);
                SCOPED_TRACE(testing::Message() << "pass " << int(pass) << ", " << joins[i] << ", " << caps[i]
                                                << ", scale " << d.scale);
                EXPECT_GT(drawn, 0u);
                EXPECT_LE(drawn, reckoned);
                EXPECT_LE(reckoned, drawn * 2);
                passes.insert(pass);
            }
        }
    EXPECT_EQ(passes.size(), std::size(kSvgPasses));

    // What paints nothing costs nothing: hidden, transparent, gradient paint, text.
    const SvgDocument nothing = parsed(R"svg(<svg width="50" height="50"><defs><linearGradient id="g"/></defs>
        <rect width="50" height="50" fill="red" display="none"/><rect width="50" height="50" fill="red" opacity="0"/>
        <rect width="50" height="50" fill="url(#g)" stroke="url(#g)"/><text x="5" y="20">words</text></svg>)svg");
    EXPECT_EQ(svgDrawCost(nothing, 0, 0, 1, 50, 50), 0u);
    EXPECT_EQ(drawnSteps(nothing, 0, 0, 1, 50, 50), 0u);
}

// The steps follow the edges crossing each sub-row and the pixels a shape reaches, not the
// picture around it.
TEST(SvgDrawCost, StepsFollowTheCrossingsAndThePixelsAShapeReaches)
{
    const SvgDocument band = parsed(R"svg(<svg width="9" height="9"><rect y="2" width="9" height="3" fill="red"/></svg>)svg");
    EXPECT_EQ(svgDrawCost(band, 0, 0, 1, 9, 9), svgDrawCost(band, 0, 0, 1, 9, 900));
    EXPECT_EQ(svgDrawCost(band, 0, 0, 1, 900, 9), svgDrawCost(band, 0, 0, 1, 9000, 9));

    // 400 edges crossing each of 1,000 rows five times: the rasteriser counts every crossing.
    const SvgDocument zig = parsed(zigzag(16, 1000, 401, R"(fill="red")"));
    const uint64_t drawn = drawnSteps(zig, 0, 0, 1, 16, 1000);
    EXPECT_GE(drawn, uint64_t(400) * 1000 * 5 * 3);
    EXPECT_LE(drawn, svgDrawCost(zig, 0, 0, 1, 16, 1000));

    // Thousands of small shapes on a large picture stay cheap; as many full-width bands do not.
    std::string dots = R"svg(<svg width="2048" height="2048">)svg", bands = dots;
    for (int i = 0; i < 3000; ++i) {
        dots += "<circle cx=\"" + std::to_string(i * 13 % 2048) + "\" cy=\"" + std::to_string(i * 37 % 2048) +
                R"(" r="9" fill="blue" stroke="black" stroke-width="3"/>)";
        bands += "<rect y=\"" + std::to_string(i * 37 % 2048) + R"(" width="2048" height="18" fill="blue"/>)";
    }
    EXPECT_LE(svgDrawCost(parsed(dots + "</svg>"), 0, 0, 1, 2048, 2048), kMaxSvgDrawSteps / 2);
    EXPECT_GT(svgDrawCost(parsed(bands + "</svg>"), 0, 0, 1, 2048, 2048), kMaxSvgDrawSteps);
}

// A picture of a thousand bytes whose path crosses every row with every edge drew for a
// minute; now the loader refuses it, filled or stroked, with a line in the log.
TEST(SvgDrawCost, APathWhoseEdgesCrossEveryRowIsRefused)
{
    TempFolders folders;
    const struct {
        const char* name;
        std::string paint;
    } pictures[] = {{"filled.svg", R"(fill="red")"},
                    {"stroked.svg", R"(fill="none" stroke="red" stroke-width="2")"},
                    {"joined.svg", R"(fill="none" stroke="red" stroke-width="2" stroke-linejoin="round")"}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const std::string text = zigzag(16, 5400, 30000, picture.paint);
        EXPECT_GT(svgDrawCost(parsed(text), 0, 0, 1, 16, 5400, kMaxSvgDrawSteps), kMaxSvgDrawSteps);
        // Fewer points cross fewer times, but at 2,000 the picture is still past the allowance.
        EXPECT_GT(svgDrawCost(parsed(zigzag(16, 5400, 2000, picture.paint)), 0, 0, 1, 16, 5400), kMaxSvgDrawSteps);

        const std::string path = folders.Temp(picture.name);
        writeTextFile(path, text);
        Image image;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(image.LoadSVG(path.c_str(), 1.0));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("SVG image " + path + ": drawing it at scale 1 would take more than " +
                           std::to_string(kMaxSvgDrawSteps) + " steps; it is not drawn"),
                  std::string::npos)
            << log;
        EXPECT_EQ(image.pixels, nullptr);
    }
}

// A refusal costs little more than the allowance: the reckoning stops making edges once they
// are sure to pass it, and answers the steps of those it made, past the allowance.
TEST(SvgDrawCost, TheReckoningStopsOncePastTheLimit)
{
    std::string d = "M0 0";
    for (int i = 1; i < 200000; ++i)
        d += " L" + std::to_string(i * 13 % 1024) + " " + std::to_string(i * 29 % 1024);
    const SvgDocument doc = parsed(R"svg(<svg width="1024" height="1024"><path fill="none" stroke="red" )svg"
                                  R"svg(stroke-width="3" stroke-linejoin="round" d=")svg" +
                                  d + "\"/></svg>");
    const uint64_t whole = svgDrawCost(doc, 0, 0, 1, 1024, 1024);
    const uint64_t stopped = svgDrawCost(doc, 0, 0, 1, 1024, 1024, kMaxSvgDrawSteps);
    EXPECT_GT(stopped, kMaxSvgDrawSteps);
    EXPECT_LT(stopped, whole / 2);

    // A picture within the limit is reckoned whole.
    const SvgDocument small = parsed(everyShape(SvgPass::Stroke, "round", "round", "nonzero"));
    EXPECT_EQ(svgDrawCost(small, 0, 0, 3, 270, 210, kMaxSvgDrawSteps), svgDrawCost(small, 0, 0, 3, 270, 210));
}

TEST(SvgDrawCost, APictureOfThousandsOfFullSizeShapesIsRefusedBeforeItIsDrawn)
{
    std::string text = R"svg(<svg width="5400" height="5400">)svg";
    for (int i = 0; i < 3000; ++i)
        text += R"svg(<rect width="5400" height="5400" fill="red" fill-opacity="0.5"/>)svg";
    text += "</svg>";
    EXPECT_GT(svgDrawCost(parsed(text), 0, 0, 1, 5400, 5400), uint64_t(3000) * 5400 * 5400);

    TempFolders folders;
    writeTextFile(folders.Temp("costly.svg"), text);
    Image image;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(image.LoadSVG(folders.Temp("costly.svg").c_str(), 1.0));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("SVG image " + folders.Temp("costly.svg") + ": drawing it at scale 1 would take more than "),
              std::string::npos)
        << log;
    EXPECT_EQ(image.pixels, nullptr);
}

// The game's own pictures, drawn at four times their size (a screen far larger than the
// design's), all stay within the allowance.
TEST(SvgDrawCost, TheGamesOwnPicturesAreWithinTheAllowance)
{
    constexpr double kScale = 4;
    int pictures = 0;
    for (const char* folder : {BUILT_DATA, DATA_SOURCES})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().string();
            if (!entry.is_regular_file() || entry.path().extension() != ".svg")
                continue;
            Image image;
            EXPECT_TRUE(image.LoadSVG(name.c_str(), kScale)) << name;
            ++pictures;
        }
    EXPECT_GT(pictures, 500);
}

} // namespace
