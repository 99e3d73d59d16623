/*
 * Checks the way from SVG text to line segments, and the writer that goes in the other direction.
 * Path data is read and its curves are halved into segments, which the tests compare with exact
 * corners, a circle's radius or limits on the count. Whole files go through loadSVGSegments, where
 * the outcome for the caller's array and size variables matters as much as the segments. The
 * writer's document is checked as text, by an outside XML tool, and by reading it back and
 * comparing its points with those of the original path data.
 */
#include "graphics/svg/SvgDocument.h"
#include "graphics/svg/SvgWriter.h"
#include "graphics/vector/polygonChains.h"
#include "graphics/svg/svgOutline.h"
#include "graphics/svg/svgPathBuilder.h"

#include "support/TempFolders.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Copies the segments into a vector. A failed read and a read without segments both come back
// empty, so callers cannot tell them apart here.
std::vector<Segment2d> segmentsOf(const char* pathData, double tolerance = 0.25)
{
    DynArray32 segments;
    if (!loadSVGPathText(segments, pathData, tolerance))
        return {};
    return std::vector<Segment2d>(segments.data, segments.data + segments.count);
}

// Compares exactly, which suits the small whole coordinates used with it, as these have exact
// floating-point values.
bool same(const Point2d& a, double x, double y)
{
    return a.x == x && a.y == y;
}

// The paths of a document as the reader gives them.
std::vector<std::vector<SvgPoint>> pathsOf(const std::string& text)
{
    SvgDocument document;
    std::vector<std::vector<SvgPoint>> out;
    if (!parseSvg(text.data(), text.size(), document))
        return out;
    // Flattens shapes into one list of paths in document order, so an index here matches the order
    // in which the paths were written.
    for (const SvgShape& shape : document.shapes)
        for (const SvgPath& path : shape.paths)
            out.push_back(path.points);
    return out;
}

} // namespace

TEST(SvgOutline, PathTextBecomesSegments)
{
    struct Case {
        const char* name;
        const char* data;
        size_t segments;
    };
    // A move adds no segment, so the two subpaths give 1 + 2 = 3. Z adds the closing line only
    // where the path is not already back at its start: both squares have four segments. After bad
    // data the segments read so far stay, and a valid command that follows is not read.
    const Case cases[] = {
        {"a move and a line", "M 0 0 L 10 0", 1},
        {"a closed square written as four lines", "M0 0 L10 0 L10 10 L0 10 L0 0 Z", 4},
        {"a closed square closed by Z", "M0 0 L10 0 L10 10 L0 10 Z", 4},
        {"two subpaths", "M0 0 L10 0 M20 0 L30 0 L30 5", 3},
        {"a garbage number ends the data", "M 0 0 L 10 0 L 10 x L 0 10", 1},
        {"an unknown command ends the data", "M 0 0 L 10 0 K 5 5 L 0 10", 1},
        {"infinity is no number", "M 0 0 L inf 0", 0},
        {"a lone move", "M 5 5", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentsOf(c.data).size(), c.segments) << c.name;

    const std::vector<Segment2d> square = segmentsOf("M0 0 L10 0 L10 10 L0 10 Z");
    // The indexing below relies on there being exactly four segments.
    ASSERT_EQ(square.size(), 4u);
    EXPECT_TRUE(same(square[0].a, 0, 0) && same(square[3].b, 0, 0));
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(same(square[i].a, square[i - 1].b.x, square[i - 1].b.y));

    DynArray32 kept;
    // The array starts with three elements so that the emptying can be seen even though the read
    // fails.
    kept.Resize(3);
    EXPECT_FALSE(loadSVGPathText(kept, "", 0.25));
    EXPECT_EQ(kept.count, 0) << "emptied before reading";
    EXPECT_FALSE(loadSVGPathText(kept, nullptr, 0.25));
}

TEST(SvgOutline, CurvesAreFlattenedWithinTheTolerance)
{
    // A cubic whose control points lie on its chord at one and two thirds is one segment.
    SvgPath straight;
    // The control points at 10 and 20 are the thirds of the chord from 0 to 30.
    straight.points = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    std::vector<Segment2d> out;
    // The result is 2 while one segment comes out, so it is not the number of segments.
    EXPECT_EQ(flattenSVGPath(out, straight, 0.1), 2);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(same(out[0].b, 30, 0));

    // A circle: a closed loop whose points keep to the radius within the tolerance.
    const std::vector<Segment2d> circle = segmentsOf("M 60 50 A 10 10 0 1 1 40 50 A 10 10 0 1 1 60 50 Z", 0.1);
    ASSERT_GT(circle.size(), 16u);
    for (const Segment2d& s : circle) {
        EXPECT_NEAR(std::hypot(s.a.x - 50, s.a.y - 50), 10, 0.01);
        // The middle of a chord lies furthest inside the circle. Sixteen equal pieces would sink
        // by 10 * (1 - cos(pi / 16)), about 0.19, so more than sixteen of them keep within the 0.2
        // allowed.
        const double mx = (s.a.x + s.b.x) / 2, my = (s.a.y + s.b.y) / 2;
        EXPECT_GT(std::hypot(mx - 50, my - 50), 10 - 0.2);
    }
    // chainSegments takes a pointer it can write through, so it gets a copy; circle is still
    // needed for its size below.
    std::vector<Segment2d> chain = circle;
    EXPECT_TRUE(chainSegments(chain.data(), int(chain.size())));
    // A looser tolerance takes fewer pieces.
    EXPECT_LT(segmentsOf("M 60 50 A 10 10 0 1 1 40 50 A 10 10 0 1 1 60 50 Z", 2).size(), circle.size());
    // Pieces are halved at most 12 times, whatever the tolerance asks.
    EXPECT_LE(segmentsOf("M 0 0 C 0 10 10 10 10 0 L 20 0", 0).size(), 4096u + 1);
}

TEST(SvgOutline, TheWorkOfFlatteningIsBoundedEvenWhereCurvesGiveNoPoints)
{
    // A curve as large as a path may be, with no tolerance, is halved 12 times nearly all over
    // and keeps a few hundred of its 4,096 end pieces: 8,191 pieces weighed for each curve. Once
    // the allowance of pieces is spent nothing more is read, long before the outline's limit
    // of points, so a later path is missing.
    auto lastPathRead = [](int curves) {
        // Each turn adds two curves, out to 1e7 and back to the origin, so an odd count is rounded
        // up to the next even one. The short path at the end is the marker: it is the last segment
        // only if the reading got that far.
        std::string data = "M 0 0";
        for (int i = 0; i < curves; i += 2)
            data += " C 0 1e7 1e7 1e7 1e7 0 C 1e7 -1e7 0 -1e7 0 0";
        const std::vector<Segment2d> segments = segmentsOf((data + " M 5 5 L 6 6").c_str(), 0);
        // Staying well under the segment limit shows that a missing marker comes from the
        // allowance of pieces and not from that limit.
        EXPECT_LT(segments.size(), size_t(kMaxOutlineSegments) / 4);
        return !segments.empty() && same(segments.back().a, 5, 5) && same(segments.back().b, 6, 6);
    };
    // Twelve halvings make a tree of 1 + 2 + 4 + ... + 4096 = 8191 pieces. The 50 curves taken off
    // below leave room under the allowance, and twice the number goes clearly over it.
    const int curvesInTheAllowance = int(kMaxOutlineHalvings / 8191);
    EXPECT_TRUE(lastPathRead(curvesInTheAllowance - 50));

    // The folders are made before the overlong drawing is read, as the message about the cut is
    // looked for in their save folder afterwards.
    TempFolders folders;
    EXPECT_FALSE(lastPathRead(2 * curvesInTheAllowance));
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("the drawing is cut after weighing"), std::string::npos);
}

TEST(SvgOutline, FilesGiveEveryPathWhateverItsPaintAndTheirSize)
{
    TempFolders folders;
    writeTextFile(folders.Data("shape.svg"),
                  "<svg width=\"40.5\" height=\"20\"><path d=\"M0 0 L10 0\" fill=\"none\" stroke=\"none\"/>"
                  "<g display=\"none\"><rect x=\"0\" y=\"0\" width=\"5\" height=\"5\"/></g></svg>");
    DynArray32 segments;
    // Starting from -1 shows that both sizes are really written. The width of 40.5 comes back as
    // the whole number 41.
    double w = -1, h = -1;
    ASSERT_TRUE(loadSVGSegments(segments, folders.Data("shape.svg").c_str(), &w, &h, 0.25));
    // One segment from the unpainted path and four from the rectangle, although its group is not
    // displayed.
    EXPECT_EQ(segments.count, 1 + 4);
    EXPECT_EQ(w, 41);
    EXPECT_EQ(h, 20);

    // Two elements stand for earlier contents, which both failed loads must keep. This differs
    // from loadSVGPathText, which empties its array even when it fails.
    segments.Resize(2);
    EXPECT_FALSE(loadSVGSegments(segments, folders.Data("missing.svg").c_str(), &w, &h, 0.25));
    writeTextFile(folders.Data("broken.svg"), "<html>not a drawing</html>");
    EXPECT_FALSE(loadSVGSegments(segments, folders.Data("broken.svg").c_str(), nullptr, nullptr, 0.25));
    EXPECT_EQ(segments.count, 2) << "a failed file leaves the segments as they were";

    writeTextFile(folders.Data("empty.svg"), "<svg width=\"4\" height=\"4\"/>");
    // A valid drawing without shapes is a success, so here the two old elements do go. Null is
    // accepted for the sizes.
    EXPECT_TRUE(loadSVGSegments(segments, folders.Data("empty.svg").c_str(), nullptr, nullptr, 0.25));
    EXPECT_EQ(segments.count, 0);
}

TEST(SvgWriter, DocumentsAreWellFormedAndReadBackToTheSameShapes)
{
    TempFolders folders;
    // The last path ends in characters that XML reserves, so the writer has to escape them for the
    // attribute to stay well formed.
    const char* const paths[] = {"M 0 0 L 10 0 L 10 10 Z", "m 5 5 c 1 2 3 4 5 6 s 1 1 2 2", "M 0 0 L 5 5 \"<&>"};
    SvgWriter writer;
    writer.AddPath(paths[0]);
    // A style applies to the paths added after it and stays in force: the second path gets stroke
    // and transform, the third gets fill as well, and the first stays outside any group.
    writer.SetStyle(SvgWriter::Stroke, "#ff0000");
    writer.SetStyle(SvgWriter::Transform, "translate(1,2)");
    writer.AddPath(paths[1]);
    writer.SetStyle(SvgWriter::Fill, "none");
    writer.AddPath(paths[2]);
    EXPECT_FALSE(writer.AddPath(nullptr));
    std::string document;
    writer.WriteDocument(document, 0, 0);
    EXPECT_NE(document.find("<svg width=\"0.000000\" height=\"0.000000\""), std::string::npos);
    // The attributes come in a fixed order, not in the order of the calls: fill was set last but
    // stands before transform.
    EXPECT_NE(document.find("\t</g>\n\t<g stroke=\"#ff0000\" fill=\"none\" transform=\"translate(1,2)\">\n"),
              std::string::npos);
    // 13 is the length of this ending, tabs and line breaks included.
    EXPECT_EQ(document.compare(document.size() - 13, 13, "\t</g>\n</svg>\n"), 0);

    const std::string file = folders.Data("written.svg");
    writeTextFile(file, document);
    // The tool's messages go to a file so that a failure can show them. xmllint must be installed,
    // as a command that is not found also gives a nonzero status.
    const std::string command = "xmllint --noout --nonet '" + file + "' 2>" + folders.Data("xmllint.txt");
    EXPECT_EQ(std::system(command.c_str()), 0) << readTextFile(folders.Data("xmllint.txt"));

    // Each path reads back as its data does on its own (the groups' transform moves the last two).
    const std::vector<std::vector<SvgPoint>> read = pathsOf(document);
    std::vector<std::vector<SvgPoint>> expected;
    for (int i = 0; i < 3; ++i) {
        SvgPathBuilder builder;
        builder.AddPathData(paths[i]);
        for (SvgPath& p : builder.Take()) {
            // The translate(1,2) is added by hand, as the builder sees only the bare path data:
            // the second path's start moves from (5, 5) to (6, 7).
            if (i > 0)
                for (SvgPoint& q : p.points)
                    q = {q.x + 1, q.y + 2};
            expected.push_back(p.points);
        }
    }
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(read[i].size(), expected[i].size()) << i;
        for (size_t k = 0; k < read[i].size(); ++k) {
            // The comparison allows a few units of rounding, since the reader's transform need not
            // round exactly as the addition above does.
            EXPECT_FLOAT_EQ(read[i][k].x, expected[i][k].x) << i << "/" << k;
            EXPECT_FLOAT_EQ(read[i][k].y, expected[i][k].y) << i << "/" << k;
        }
    }

    // Without styles: one path indented by one tab, no group, the writer's own size.
    writer.Reset();
    writer.AddPath("M 0 0 L 1 1");
    // The string still holds the first document, so the check for "<g" below also shows that
    // writing replaces the old text. That check needs the reset to have dropped the styles too.
    writer.WriteDocument(document, -1, -1);
    EXPECT_NE(document.find("<svg width=\"0.000000\" height=\"0.000000\""), std::string::npos);
    EXPECT_NE(document.find("\n\t<path d=\"M 0 0 L 1 1\"/>\n</svg>\n"), std::string::npos);
    EXPECT_EQ(document.find("<g"), std::string::npos);
}
