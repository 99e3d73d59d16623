// A textured rectangle cut into cells whose grid points can be moved one by one, so that a
// picture can wave, bend or be mirrored. Each cell is four triangles fanned about its centre,
// which follows the cell's corners. All arrays are made by Build; moving a point touches at most
// eight vertices and four centres, and drawing is one triangle call. Game thread only.
#pragma once

#include "core/containers/DynArray.h"
#include "core/math/shapes2d.h"

#include <vector>

class GridMesh {
public:
    // How a cell's centre follows its corners when a point moves.
    enum CentreMode : int { centreAverage = 0, centreFan = 1, centreArea = 2, centreKept = 3 };

    GridMesh() = default;
    GridMesh(const GridMesh&) = delete;
    GridMesh& operator=(const GridMesh&) = delete;

    // cols x rows cells over the rectangle at (originX, originY) of width x height; texture
    // coordinates are positions divided by the texture's size. Too many cells (more than
    // kMaxCells) or none leave the mesh empty.
    void Build(int cols, int rows, int texture, int textureWidth, int textureHeight, int originX, int originY,
               int width, int height);
    void SetTexture(int texture);
    void SetCentreMode(int mode) { centreMode = mode; }
    int GetPointColumns() const { return cols + 1; }
    int GetPointRows() const { return rows + 1; }
    // The point's rest position, whatever SetPoint did; (-1, -1) outside the grid.
    Point2d GetPoint(int col, int row) const;
    // Moves every vertex at the point and the centres of the cells around it; nothing outside
    // the grid.
    void SetPoint(int col, int row, double x, double y);
    // The mesh with its origin at (x, y); debugTriangles outlines every triangle.
    void Draw(double x, double y, bool debugTriangles, double r, double g, double b, double a);
    // Scaled and turned (degrees) about the mesh's centre, the centre placed at (x, y); a
    // negative sy mirrors it upside down.
    void DrawTransformed(bool debugTriangles, double x, double y, double angle, double sx, double sy, double r,
                         double g, double b, double a);
    void Free();

    int GetTriangleCount() const { return triangles.count; }
    const Triangle2d* GetTriangles() const { return triangles.data; }
    const Triangle2d* GetTexCoords() const { return texCoords.data; }

    static constexpr int kMaxCells = 1 << 20;

private:
    struct GridPoint {
        Point2d rest;
        int vertices[8]; // indices of Point2d slots in the triangle array
        int vertexCount;
        int cells[4];
        int cellCount;
    };

    Point2d& vertex(int slot) { return reinterpret_cast<Point2d*>(triangles.data)[slot]; }
    void updateCellCentre(int cell);
    void drawScratch(bool debugTriangles, double r, double g, double b, double a);

    int cols = 0, rows = 0;
    int texture = -1;
    int textureWidth = 0, textureHeight = 0;
    int originX = 0, originY = 0, width = 0, height = 0;
    int centreMode = centreAverage;
    std::vector<Point2d> restCentres; // one per cell
    std::vector<GridPoint> points;
    DynArrayIndex vertexTextures;
    DynArray48 triangles, texCoords, scratch;
};
