/*
 * Loads shapes from SVG files or bare path text into an ArraySet4, then triangulates, outlines,
 * transforms and measures them, and finally draws on a test screen and reads the pixels back. The
 * ArraySet4 carries the results from call to call: loading fills its segments, TriangulatePolygon
 * its triangles and TriangulateShape its pieces. The drawing tests share a fixture that sets up
 * the sheet and the context anew for each test.
 */
#include "GlTestScreen.h"

#include "core/Translator.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "graphics/vector/polygonMeasures.h"

#include "support/TempFolders.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// Three L commands and the closing Z make four segments. The width of 10.2 is a fraction, so the
// loaded width shows the rounding up to 11.
const char* const kSquareFile = "<svg width=\"10.2\" height=\"10\"><path d=\"M0 0 L0 10 L10 10 L10 0 Z\"/></svg>";

// Adds up the triangles' sizes without their signs, so their winding does not matter; overlapping
// triangles count twice and would push the sum above the polygon's area.
double area(const DynArray48& triangles)
{
    double sum = 0;
    for (int i = 0; i < triangles.count; ++i)
        sum += std::fabs(triangleSignedArea(triangles.data[i].a, triangles.data[i].b, triangles.data[i].c));
    return sum;
}

} // namespace

TEST(VGrafx, ShapeNamesAreFilesOrPathData)
{
    TempFolders folders;
    writeTextFile(folders.Data("shapes/box.SVG"), kSquareFile);
    VGrafx vg;
    ArraySet4 shape;
    double w = -1, h = -1;
    // Upper-case extension: a file, joined to the base folder with a backslash.
    ASSERT_TRUE(vg.LoadSVGShape(&shape, "box.SVG", folders.Data("shapes").c_str(), nullptr, &w, &h, 0.25));
    EXPECT_EQ(shape.segments.count, 4);
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 10);
    // No dot, or a longer extension: path data.
    ASSERT_TRUE(vg.LoadSVGShape(&shape, "M 0 0 L 5 5", nullptr, nullptr, &w, &h, 0.25));
    EXPECT_EQ(shape.segments.count, 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(vg.LoadSVGShape(&shape, "box.svgz", folders.Data("shapes").c_str(), nullptr, &w, &h, 0.25));
    EXPECT_EQ(shape.segments.count, 0) << "read as path data, which draws nothing";
    w = h = -1;
    // A planted count, which the failed load has to bring back to 0.
    shape.pieceCount = 3;
    EXPECT_FALSE(vg.LoadSVGShape(&shape, "", nullptr, nullptr, &w, &h, 0.25));
    EXPECT_EQ(w, -1) << "path text that fails leaves the outputs alone";
    EXPECT_EQ(shape.pieceCount, 0);
    // A file that fails empties the shape and zeroes the outputs.
    ASSERT_TRUE(vg.LoadSVGShape(&shape, "M 0 0 L 5 5", nullptr, nullptr, nullptr, nullptr, 0.25));
    shape.originX = 4;
    EXPECT_FALSE(vg.LoadSVGShape(&shape, "gone.svg", folders.Data("shapes").c_str(), nullptr, &w, &h, 0.25));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(shape.segments.count, 0);
    EXPECT_EQ(shape.originX, 0);
    EXPECT_FALSE(vg.LoadSVGShape(nullptr, "box.svg", nullptr, nullptr, &w, &h, 0.25));
}

TEST(VGrafx, ALocalisedFileWinsOverTheBaseFolder)
{
    TempFolders folders;
    writeTextFile(folders.Data("lang/languages.tr"),
                  "<TRANSLATOR version=\"1\" dataDirectory=\"tables\">"
                  "<L id=\"en\" fileDirectory=\"\" lookUpTableFilename=\"en.csv\"/>"
                  "<L id=\"de\" fileDirectory=\"de\" lookUpTableFilename=\"de.csv\"/></TRANSLATOR>");
    writeTextFile(folders.Data("lang/tables/de.csv"), "Play,,Spielen\n");
    // A localised file is looked up under the translator's data and file directories, with the
    // language id added to its name: tables, then de, then box-de.svg. Its three segments and
    // width 3 tell it apart from the base folder's square.
    writeTextFile(folders.Data("lang/tables/de/box-de.svg"),
                  "<svg width=\"3\" height=\"3\"><path d=\"M0 0 L0 3 L3 3 Z\"/></svg>");
    writeTextFile(folders.Data("base/box.svg"), kSquareFile);
    Translator translator;
    ASSERT_TRUE(translator.Load(folders.Data("lang/languages.tr").c_str()));
    VGrafx vg;
    ArraySet4 shape;
    double w = 0, h = 0;
    ASSERT_TRUE(vg.LoadSVGShape(&shape, "box.svg", folders.Data("base").c_str(), &translator, &w, &h, 0.25));
    EXPECT_EQ(shape.segments.count, 4) << "English has no variant: the base folder's file";
    // Index 1 counts from 0 in the languages file, so it is de. The load after it repeats the one
    // above; only the current language differs.
    ASSERT_TRUE(translator.LoadTable(1, false));
    ASSERT_TRUE(vg.LoadSVGShape(&shape, "box.svg", folders.Data("base").c_str(), &translator, &w, &h, 0.25));
    EXPECT_EQ(shape.segments.count, 3);
    EXPECT_EQ(w, 3);
}

TEST(VGrafx, TriangulationsOutlinesAndPieces)
{
    VGrafx vg;
    ArraySet4 shape;
    // An L whose segments arrive in pieces: the straight runs merge once the loop is chained.
    ASSERT_TRUE(vg.LoadSVGShape(&shape, "M0 0 L0 10 L0 20 L20 20 L20 10 L10 10 L10 0 Z", nullptr, nullptr, nullptr,
                                nullptr, 0.25));
    // Six L commands and the Z. Only (0, 10) lies on a straight run, between (0, 0) and (0, 20),
    // so the outline keeps six corners, which make 6 - 2 = 4 triangles with an area of 20 x 10 +
    // 10 x 10 = 300.
    ASSERT_EQ(shape.segments.count, 7);
    ASSERT_EQ(vg.BuildOutline(&shape), 1);
    EXPECT_EQ(shape.outline.count, 6);
    ASSERT_EQ(vg.TriangulatePolygon(&shape), 1);
    EXPECT_EQ(shape.triangles.count, 4);
    EXPECT_DOUBLE_EQ(area(shape.triangles), 300);

    ASSERT_EQ(vg.TriangulateShape(&shape), 1);
    EXPECT_GE(shape.pieceCount, 2);
    EXPECT_EQ(shape.triangles.count, 4) << "the pieces leave the triangles alone";

    ASSERT_EQ(vg.TriangulateHull(&shape), 1);
    // The hull fills the notch (10, 0), (10, 10), (20, 10), a triangle of area 50, and its
    // triangles replace those of the L.
    EXPECT_DOUBLE_EQ(area(shape.triangles), 350) << "the hull of the L";

    // A shape that crosses itself keeps what it had.
    ArraySet4 bowTie;
    ASSERT_TRUE(vg.LoadSVGShape(&bowTie, "M0 0 L10 10 L10 0 L0 10 Z", nullptr, nullptr, nullptr, nullptr, 0.25));
    // The two diagonals cross at (5, 5). One planted triangle shows whether the refused call
    // touches the array.
    bowTie.triangles.Resize(1);
    EXPECT_EQ(vg.TriangulatePolygon(&bowTie), 0);
    EXPECT_EQ(bowTie.triangles.count, 1);
    EXPECT_EQ(vg.TriangulatePolygon(nullptr), 0);
    ArraySet4 empty;
    EXPECT_EQ(vg.TriangulateShape(&empty), 0);
}

TEST(VGrafx, HugeShapesAreRefusedWithALogLine)
{
    TempFolders folders;
    VGrafx vg;
    ArraySet4 shape;
    shape.segments.Resize(VGrafx::kMaxShapeSegments + 1);
    EXPECT_EQ(vg.TriangulatePolygon(&shape), 0);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("too large to triangulate"), std::string::npos);

    // One curve of a billion units, as a document may give a shape or a collider: halved 12
    // times it is thousands of points, far more than widget outlines have, and the outline is
    // refused whole rather than worked on to the end of the triangulation's allowance.
    ArraySet4 curve;
    ASSERT_TRUE(vg.LoadSVGShape(&curve, "M 0,0 C 1e9,1e9 -1e9,1 5,5 Z", nullptr, nullptr, nullptr, nullptr, 1));
    EXPECT_GT(curve.segments.count, VGrafx::kMaxShapeSegments);
    // 2 to the power of 12 is 4096 segments for the curve, and Z adds one from (5, 5) back to the
    // start.
    EXPECT_LE(curve.segments.count, 4096 + 1) << "no curve gives more points than 12 halvings make";
    EXPECT_EQ(vg.TriangulatePolygon(&curve), 0);
    EXPECT_EQ(vg.TriangulateShape(&curve), 0);
    EXPECT_EQ(curve.triangles.count, 0);
    EXPECT_EQ(curve.pieceCount, 0);
}

TEST(VGrafx, TransformsAndBounds)
{
    VGrafx vg;
    const Segment2d one[1] = {{{1, 0}, {2, 0}}};
    vg.RotateScaleSegments(3, one, 1, 100, 200, 0, 0, 90, 1, 1);
    const Segment2d turned = vg.GetSegmentsRow(3).data[0];
    // A quarter turn takes +x to +y, and the offset is added last: (1, 0) becomes (0, 1) and then
    // (100, 201).
    EXPECT_NEAR(turned.a.x, 100, 1e-6);
    EXPECT_NEAR(turned.a.y, 201, 1e-6);
    EXPECT_NEAR(turned.b.y, 202, 1e-6);

    const Matrix4::Rect none = vg.GetSegmentsBounds(5);
    EXPECT_EQ(none.x1, 0);
    EXPECT_EQ(none.y2, 0);
    const Point2d points[3] = {{3, -1}, {-2, 4}, {0, 0}};
    const Matrix4::Rect box = vg.GetPointsBounds(points, 3);
    EXPECT_EQ(box.x1, -2);
    EXPECT_EQ(box.y1, -1);
    EXPECT_EQ(box.x2, 3);
    EXPECT_EQ(box.y2, 4);
    // Measuring loose points goes through row 0 of the context, which holds them afterwards.
    EXPECT_EQ(vg.GetPointsRow(0).count, 3);

    ArraySet4 shape;
    ASSERT_TRUE(vg.LoadSVGShape(&shape, "M 10 10 L 20 10 L 20 20 Z", nullptr, nullptr, nullptr, nullptr, 0.25));
    ASSERT_EQ(vg.TriangulatePolygon(&shape), 1);
    shape.originX = 10;
    shape.originY = 10;
    Matrix4 scale;
    scale.Scale(2, 2, 1);
    // The origin is taken off before the scale: (20, 10) becomes (10, 0) and then (20, 0). Scaling
    // first would give x = 40 - 10 = 30. The triangles built earlier move along, as their bounds
    // show.
    ASSERT_EQ(vg.ReOriginShape(&shape, scale), 1);
    EXPECT_EQ(shape.originX, 0);
    EXPECT_EQ(shape.segments.data[0].a.x, 0);
    EXPECT_EQ(shape.segments.data[0].b.x, 20);
    const Matrix4::Rect triangles = vg.GetTrianglesBounds(shape.triangles.data, shape.triangles.count);
    EXPECT_EQ(triangles.x2, 20);
    EXPECT_EQ(triangles.y2, 20);
}

// The context draws through a sheet whose design space is half the screen: design points are
// doubled unless a draw asks to skip the sheet's transform.
class VGrafxDrawTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        ASSERT_TRUE(sheet.Create(kWidth / 2, kHeight / 2, 64));
        sheet.ComputeTransform(kWidth, kHeight);
        vg.Init(&sheet);
        vg.SetLineThickness(0);
        cp_3d_setBlendMode(1);
        cp_3d_clear(0, 0, 0, 1);
    }
    // One-pixel lines land within a pixel of their ends.
    static bool lit(int x, int y)
    {
        // Each call takes a new snapshot, so it sees all drawing so far. A failed snapshot reads
        // as dark.
        CP_SNAPSHOT s = {};
        if (!cp_3d_getSnapshot(&s))
            return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (pixelAt(s, x + dx, y + dy)[0] > 128)
                    return true;
        return false;
    }

    // Init receives the sheet's address, so the sheet is declared before vg and thus destroyed
    // after it.
    SpriteSheet sheet;
    VGrafx vg;
};

TEST_F(VGrafxDrawTest, TheSheetTransformCanBeSkipped)
{
    const Segment2d line[1] = {{{10, 30}, {60, 30}}};
    ASSERT_TRUE(vg.DrawSegments(line, 1, nullptr, 0, 0, 0, 1, 1, 1, 1));
    // The line from x = 10 to 60 at y = 30 lands at 20 to 120 on row 60. Without the transform
    // (40, 30) is on it and (100, 60) is not, so the two points tell the cases apart.
    EXPECT_TRUE(lit(100, 60));
    EXPECT_FALSE(lit(40, 30));
    // Without this the first line would still light (100, 60).
    cp_3d_clear(0, 0, 0, 1);
    ASSERT_TRUE(vg.DrawSegments(line, 1, nullptr, VGrafx::SKIP_SHEET_TRANSFORM, 0, 0, 1, 1, 1, 1));
    EXPECT_TRUE(lit(40, 30));
    EXPECT_FALSE(lit(100, 60));
    EXPECT_FALSE(vg.DrawSegments(nullptr, 1, nullptr, 0, 0, 0, 1, 1, 1, 1));
}

TEST_F(VGrafxDrawTest, FilledShapesAndPieceOutlines)
{
    ArraySet4 shape;
    ASSERT_TRUE(vg.LoadSVGShape(&shape, "M 10 10 L 10 50 L 50 50 L 50 10 Z", nullptr, nullptr, nullptr, nullptr, 0.25));
    ASSERT_EQ(vg.TriangulatePolygon(&shape), 1);
    ASSERT_TRUE(vg.DrawFilled(&shape, nullptr, 0, false, 1, 1, 1, 1));
    // On screen the square covers 20 to 100 both ways.
    EXPECT_TRUE(lit(60, 60));
    EXPECT_FALSE(lit(110, 110));

    cp_3d_clear(0, 0, 0, 1);
    ASSERT_EQ(vg.TriangulateShape(&shape), 1);
    ASSERT_TRUE(vg.DrawPath(&shape, 0, 100, 100, 0, 1, 1, 1, 1, 1, 1));
    // The square's left edge, placed at (100, 100) in design units and doubled on screen.
    EXPECT_TRUE(lit(220, 260));
    EXPECT_FALSE(vg.DrawPath(nullptr, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1));
}
