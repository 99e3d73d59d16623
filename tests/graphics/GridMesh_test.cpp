#include "GlTestScreen.h"

#include "graphics/vector/GridMesh.h"

#include <gtest/gtest.h>

namespace {

bool sameVertex(Point2d a, Point2d b)
{
    return a.x == b.x && a.y == b.y;
}

// How many vertices of the mesh sit at p.
int verticesAt(const GridMesh& mesh, Point2d p)
{
    int n = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t) {
        const Triangle2d& tri = mesh.GetTriangles()[t];
        n += sameVertex(tri.a, p) + sameVertex(tri.b, p) + sameVertex(tri.c, p);
    }
    return n;
}

} // namespace

TEST(GridMesh, CellsAreFourTrianglesAroundTheirCentreWithTextureCoordinates)
{
    GridMesh mesh;
    mesh.Build(2, 1, 7, 200, 100, 0, 0, 100, 50);
    EXPECT_EQ(mesh.GetPointColumns(), 3);
    EXPECT_EQ(mesh.GetPointRows(), 2);
    ASSERT_EQ(mesh.GetTriangleCount(), 8);
    // Cell 1 spans x 50..100: (TL, C, TR) comes first.
    const Triangle2d& first = mesh.GetTriangles()[4];
    EXPECT_TRUE(sameVertex(first.a, {50, 0}));
    EXPECT_TRUE(sameVertex(first.b, {75, 25}));
    EXPECT_TRUE(sameVertex(first.c, {100, 0}));
    const Triangle2d& uv = mesh.GetTexCoords()[4];
    EXPECT_TRUE(sameVertex(uv.c, {0.5, 0}));
    EXPECT_TRUE(sameVertex(uv.b, {0.375, 0.25}));
    // A corner occurs twice per cell, the centre four times.
    EXPECT_EQ(verticesAt(mesh, {75, 25}), 4);
    EXPECT_EQ(verticesAt(mesh, {50, 0}), 4); // shared by both cells
    EXPECT_EQ(verticesAt(mesh, {0, 0}), 2);
}

TEST(GridMesh, MovingAPointMovesItsVerticesAndTheCentresOfItsCells)
{
    GridMesh mesh;
    mesh.Build(1, 1, -1, 10, 10, 0, 0, 10, 10);
    EXPECT_EQ(mesh.GetPointColumns() * mesh.GetPointRows(), 4);
    mesh.SetPoint(0, 0, -2, -6);
    EXPECT_EQ(verticesAt(mesh, {-2, -6}), 2);
    EXPECT_EQ(verticesAt(mesh, {0, 0}), 0);
    // The centre is the average of the corners as they are now.
    EXPECT_EQ(verticesAt(mesh, {(-2 + 10 + 10 + 0) / 4.0, (-6 + 0 + 10 + 10) / 4.0}), 4);
    // The rest position is still what GetPoint answers.
    EXPECT_TRUE(sameVertex(mesh.GetPoint(0, 0), {0, 0}));
    EXPECT_TRUE(sameVertex(mesh.GetPoint(1, 1), {10, 10}));

    // Outside the grid nothing moves and GetPoint answers (-1, -1).
    mesh.SetPoint(2, 0, 50, 50);
    mesh.SetPoint(-1, 0, 50, 50);
    EXPECT_EQ(verticesAt(mesh, {50, 50}), 0);
    EXPECT_TRUE(sameVertex(mesh.GetPoint(2, 0), {-1, -1}));
}

TEST(GridMesh, CentreModes)
{
    GridMesh mesh;
    mesh.Build(1, 1, -1, 10, 10, 0, 0, 10, 10);
    // Kept: the centre stays where it was.
    mesh.SetCentreMode(GridMesh::centreKept);
    mesh.SetPoint(1, 1, 30, 30);
    EXPECT_EQ(verticesAt(mesh, {5, 5}), 4);
    // Area centroid of a cell folded onto itself: no area, the centre stays.
    mesh.SetCentreMode(GridMesh::centreArea);
    mesh.SetPoint(1, 1, 0, 0);
    EXPECT_EQ(verticesAt(mesh, {5, 5}), 4);
    // Area centroid of a real quad.
    mesh.SetPoint(1, 1, 10, 20);
    EXPECT_EQ(verticesAt(mesh, {5, 5}), 0);
    // Any other mode: the rest centre.
    mesh.SetCentreMode(9);
    mesh.SetPoint(1, 1, 40, 40);
    EXPECT_EQ(verticesAt(mesh, {5, 5}), 4);
}

TEST(GridMesh, NoCellsOrTooManyLeaveItEmpty)
{
    GridMesh mesh;
    mesh.Build(0, 3, -1, 1, 1, 0, 0, 10, 10);
    EXPECT_EQ(mesh.GetTriangleCount(), 0);
    mesh.Build(1 << 11, 1 << 11, -1, 1, 1, 0, 0, 10, 10);
    EXPECT_EQ(mesh.GetTriangleCount(), 0);
    mesh.Draw(0, 0, false, 1, 1, 1, 1);
    mesh.SetPoint(0, 0, 1, 1);
}

class GridMeshDrawTest : public GlScreenTest {};

TEST_F(GridMeshDrawTest, DrawsAtItsPlaceAndMirroredWhenTransformed)
{
    GridMesh mesh;
    mesh.Build(4, 2, -1, 1, 1, 0, 0, 80, 40);
    cp_3d_clear(0, 0, 0, 1);
    mesh.Draw(20, 30, false, 1, 0, 0, 1);
    EXPECT_TRUE(nearRgba(readPixel(21, 31), {255, 0, 0, 255}));
    EXPECT_TRUE(nearRgba(readPixel(98, 68), {255, 0, 0, 255}));
    EXPECT_TRUE(nearRgba(readPixel(101, 50), {0, 0, 0, 255}));

    // Squashed to a quarter of its height about its centre at (160, 300): 10 rows tall.
    cp_3d_clear(0, 0, 0, 1);
    mesh.SetPoint(0, 0, 0, -40); // the top-left corner pulled up 40
    mesh.DrawTransformed(false, 160, 300, 0, 1, -0.25, 0, 1, 0, 1);
    EXPECT_TRUE(nearRgba(readPixel(160, 300), {0, 255, 0, 255}));
    EXPECT_TRUE(nearRgba(readPixel(160, 307), {0, 0, 0, 255}));
    // Mirrored, the pulled corner now points down: below the band at the left end.
    EXPECT_TRUE(nearRgba(readPixel(122, 312), {0, 255, 0, 255}));
    EXPECT_TRUE(nearRgba(readPixel(122, 288), {0, 0, 0, 255}));
}
