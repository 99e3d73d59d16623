/*
 * Build lays out the triangles, their texture coordinates and, for every grid point, the vertex
 * slots and cells that share it; SetPoint then edits the triangles through those lists. Positions
 * stay in the coordinates of the rectangle given to Build, and drawing writes moved or transformed
 * copies into scratch, leaving the mesh as it is. Texture coordinates are not touched after Build,
 * so the picture stretches with its points.
 */
#include "GridMesh.h"

#include "graphics/gles/cp_3d.h"
#include "polygonMeasures.h"
#include "vprimitives.h"

#include <algorithm>
#include <cstring>

namespace {

// The four triangles of a cell, (TL, C, TR), (TL, BL, C), (BL, BR, C), (BR, TR, C), as vertex
// slots within the cell's twelve: where each corner and the centre sit.
constexpr int kTopLeft[2] = {0, 3};
// A slot is 3 * triangle + place within it: the top right is third in triangle 0 and second in
// triangle 3, hence 2 and 10.
constexpr int kTopRight[2] = {2, 10};
constexpr int kBottomRight[2] = {7, 9};
constexpr int kBottomLeft[2] = {4, 6};
constexpr int kCentre[4] = {1, 5, 8, 11};

} // namespace

void GridMesh::Free()
{
    restCentres.clear();
    points.clear();
    vertexTextures.Free();
    triangles.Free();
    texCoords.Free();
    scratch.Free();
    cols = rows = 0;
}

void GridMesh::Build(int columns, int rowCount, int textureIndex, int texWidth, int texHeight, int x, int y,
                     int meshWidth, int meshHeight)
{
    Free();
    // Multiplied in 64 bits because the product of two large ints could overflow before it is
    // compared.
    if (columns <= 0 || rowCount <= 0 || int64_t(columns) * rowCount > kMaxCells)
        return;
    cols = columns;
    rows = rowCount;
    texture = textureIndex;
    textureWidth = texWidth;
    textureHeight = texHeight;
    originX = x, originY = y, width = meshWidth, height = meshHeight;
    // Every successful build returns to the average, so SetCentreMode has to come after it.
    centreMode = centreAverage;

    const int cellCount = cols * rows;
    restCentres.resize(size_t(cellCount));
    points.resize(size_t(cols + 1) * size_t(rows + 1));
    triangles.Resize(4 * cellCount);
    texCoords.Resize(4 * cellCount);
    scratch.Resize(4 * cellCount);
    vertexTextures.Resize(12 * cellCount);
    std::fill_n(vertexTextures.data, 12 * cellCount, texture);

    const double f = double(width) / cols, g = double(height) / rows;
    // A texture of no size maps as one of size 1 rather than dividing by zero.
    const double tw = textureWidth != 0 ? textureWidth : 1, th = textureHeight != 0 ? textureHeight : 1;
    // Positions include the origin: with a texture 64 wide, a mesh whose originX is 32 starts at
    // 0.5, not 0.
    auto texCoord = [&](Point2d p) { return Point2d{p.x / tw, p.y / th}; };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int k = r * cols + c;
            const double x0 = originX + c * f, y0 = originY + r * g;
            const Point2d tl{x0, y0}, tr{x0 + f, y0}, br{x0 + f, y0 + g}, bl{x0, y0 + g};
            const Point2d centre{x0 + f / 2, y0 + g / 2};
            restCentres[size_t(k)] = centre;
            // The slot tables at the top depend on this order of triangles and corners.
            triangles.data[4 * k + 0] = {tl, centre, tr};
            triangles.data[4 * k + 1] = {tl, bl, centre};
            triangles.data[4 * k + 2] = {bl, br, centre};
            triangles.data[4 * k + 3] = {br, tr, centre};
            for (int t = 0; t < 4; ++t) {
                const Triangle2d& p = triangles.data[4 * k + t];
                texCoords.data[4 * k + t] = {texCoord(p.a), texCoord(p.b), texCoord(p.c)};
            }
        }
    }
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            GridPoint& p = points[size_t(r) * size_t(cols + 1) + size_t(c)];
            // The counts must be zero before link appends through them.
            p = {};
            p.rest = {originX + c * f, originY + r * g};
            // Adds one neighbouring cell and the two vertices it has at this point, unless the
            // cell lies off the grid. An inner point collects four cells and eight vertices, which
            // fills both arrays exactly.
            auto link = [&](int cc, int cr, const int (&corner)[2]) {
                if (cc < 0 || cr < 0 || cc >= cols || cr >= rows)
                    return;
                const int cell = cr * cols + cc;
                for (int slot : corner)
                    p.vertices[p.vertexCount++] = 12 * cell + slot;
                p.cells[p.cellCount++] = cell;
            };
            // The corner passed is the one this point forms in that cell. On a 2 x 2 grid, point
            // (1, 1) gets slots 7 and 9 from cell 0, 16 and 18 from cell 1, 36 and 39 from cell 3,
            // 26 and 34 from cell 2.
            link(c - 1, r - 1, kBottomRight);
            link(c, r - 1, kBottomLeft);
            link(c, r, kTopLeft);
            link(c - 1, r, kTopRight);
        }
    }
}

void GridMesh::SetTexture(int textureIndex)
{
    texture = textureIndex;
    std::fill_n(vertexTextures.data, vertexTextures.count, texture);
}

Point2d GridMesh::GetPoint(int col, int row) const
{
    // In an empty mesh cols and rows are 0, so (0, 0) passes the range tests and only the last
    // test stops it.
    if (col < 0 || row < 0 || col > cols || row > rows || points.empty())
        return {-1, -1};
    return points[size_t(row) * size_t(cols + 1) + size_t(col)].rest;
}

void GridMesh::SetPoint(int col, int row, double x, double y)
{
    if (col < 0 || row < 0 || col > cols || row > rows || points.empty())
        return;
    const GridPoint& p = points[size_t(row) * size_t(cols + 1) + size_t(col)];
    // Vertices go first, since the centres are worked out from the moved corners.
    for (int i = 0; i < p.vertexCount; ++i)
        vertex(p.vertices[i]) = {x, y};
    for (int i = 0; i < p.cellCount; ++i)
        updateCellCentre(p.cells[i]);
}

void GridMesh::updateCellCentre(int cell)
{
    const int base = 12 * cell;
    // Both copies of a corner hold the same position, so the first is enough; the four follow the
    // cell's outline in order.
    const Point2d corners[4] = {vertex(base + kTopLeft[0]), vertex(base + kTopRight[0]),
                                vertex(base + kBottomRight[0]), vertex(base + kBottomLeft[0])};
    Point2d centre = vertex(base + kCentre[0]);
    switch (centreMode) {
    case centreAverage:
        // Corners (0, 0), (10, 0), (14, 18) and (0, 10) give the centre (6, 7).
        centre = {(corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4,
                  (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4};
        break;
    case centreFan:
        centre = fanCentroid(corners, 4);
        break;
    case centreArea:
        polygonCentroid(corners, 4, &centre); // a cell of no area keeps its centre
        break;
    case centreKept:
        break;
    default:
        // Any other mode number puts the centre back where Build had it.
        centre = restCentres[size_t(cell)];
        break;
    }
    for (int slot : kCentre)
        vertex(base + slot) = centre;
}

// Needs scratch filled by the caller and at least one triangle, because it reads the first
// elements; both callers return early on an empty mesh.
void GridMesh::drawScratch(bool debugTriangles, double r, double g, double b, double a)
{
    const int count = triangles.count;
    cp_3d_drawTriangles(vertexTextures.data[0], &texCoords.data[0].a.x, &scratch.data[0].a.x, 3 * count, r, g, b, a);
    if (debugTriangles)
        drawTriangleList(scratch.data, count, true, 0, 0, 0, 0.25);
}

void GridMesh::Draw(double x, double y, bool debugTriangles, double r, double g, double b, double a)
{
    if (triangles.count == 0)
        return;
    // With originX 100 and x 130, a vertex at 110 is drawn at 140.
    const double dx = x - originX, dy = y - originY;
    const Point2d* from = reinterpret_cast<const Point2d*>(triangles.data);
    Point2d* to = reinterpret_cast<Point2d*>(scratch.data);
    for (int i = 0; i < 3 * triangles.count; ++i)
        to[i] = {from[i].x + dx, from[i].y + dy};
    drawScratch(debugTriangles, r, g, b, a);
}

void GridMesh::DrawTransformed(bool debugTriangles, double x, double y, double angle, double sx, double sy, double r,
                               double g, double b, double a)
{
    if (triangles.count == 0)
        return;
    const Point2d* from = reinterpret_cast<const Point2d*>(triangles.data);
    Point2d* to = reinterpret_cast<Point2d*>(scratch.data);
    // Made relative to the origin because the transform is given the mesh's size but not its
    // position.
    for (int i = 0; i < 3 * triangles.count; ++i)
        to[i] = {from[i].x - originX, from[i].y - originY};
    transformPointsAboutCentre(to, 3 * triangles.count, width, height, x, y, angle, sx, sy);
    drawScratch(debugTriangles, r, g, b, a);
}
