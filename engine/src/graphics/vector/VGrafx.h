// The vector-graphics context: turns vector shapes (segments loaded from SVG files or path
// text) into drawable geometry. It keeps the line brush and thickness, and rows of scratch
// arrays (ten of points, ten of segments, ten of triangles) in which shapes are chained,
// triangulated, transformed and mapped to the screen; results are copied out of the rows into
// the caller's shape. Row 0 of each kind is the working row of the triangulations, rows 1 and
// 2 those of drawing; callers may fill rows themselves.
//
// Coordinates are design units until the sheet's design transform (when switched on) maps them
// to screen pixels. Angles are degrees. Rows are reused and only grow, so steady drawing
// allocates nothing. Game thread only.
#pragma once

#include "core/containers/ArraySet4.h"
#include "core/containers/DynArray.h"
#include "core/math/Matrix4.h"
#include "graphics/svg/svgOutline.h"

class Image;
class SpriteSheet;
class Translator;

class VGrafx {
public:
    static constexpr int kRows = 10;
    // Shapes with more segments than this are not chained or triangulated (a log line says so):
    // both cost the square of the count, and widget outlines have a few hundred at most.
    static constexpr int kMaxShapeSegments = 1024;
    // Draw flag bit 0: the sheet's design transform is not applied.
    static constexpr int SKIP_SHEET_TRANSFORM = 1;

    VGrafx() { ResetFields(); }
    ~VGrafx() { Clear(); }
    VGrafx(const VGrafx&) = delete;
    VGrafx& operator=(const VGrafx&) = delete;

    // No sheet or brush, thickness 0, no transform, every row empty (storage kept).
    void ResetFields();
    // Frees every row, then ResetFields.
    void Clear();
    // Clear, then the sheet, no brush, thickness 2 and the design transform on.
    void Init(SpriteSheet* sheet);
    int SetLineBrush(Image* brush);
    int SetLineThickness(double thickness);
    void SetUseTransform(bool on) { useTransform = on; }
    Image* GetLineBrush() const { return lineBrush; }
    double GetLineThickness() const { return lineThickness; }
    bool GetUseTransform() const { return useTransform; }
    SpriteSheet* GetSheet() const { return sheet; }

    // ---- loading ----
    // A name ending ".svg" (any case) is a file, looked up in the translator's language first,
    // else joined to baseDirectory unless absolute; the size outputs get the document's size.
    // Any other name is path data (size outputs 0). On failure the shape is freed; a failed
    // file also sets both outputs to 0. Null translator, directory and outputs are allowed.
    // maxSegments and cut bound the outline as parseSVGSegments does.
    bool LoadSVGShape(ArraySet4* shape, const char* name, const char* baseDirectory, const Translator* translator,
                      double* outWidth, double* outHeight, double tolerance, int maxSegments = kMaxOutlineSegments,
                      bool* cut = nullptr);
    bool ParseSVGFile(ArraySet4* shape, const char* path, double* outWidth, double* outHeight, double tolerance);

    // ---- triangulation and outlines (1 on success, 0 on failure; a failure leaves the shape
    // as it was) ----
    int TriangulatePolygon(ArraySet4* shape);
    // The convex hull of every segment end point, triangulated.
    int TriangulateHull(ArraySet4* shape);
    // Convex pieces into pieceOutlines and pieceCount; the triangles are left alone.
    int TriangulateShape(ArraySet4* shape);
    int BuildOutline(ArraySet4* shape);
    // The row-level workers: the segments are chained (and straight runs merged when they form
    // one loop) in segment row 0, then triangulated into triangle row `row`, outlined into
    // point row `row`, or cut into convex pieces (triangles in triangle row 0, the pieces'
    // closed outlines in point row `row`).
    int TriangulateSegments(int row, const Segment2d* segments, int count);
    int OutlineFromSegments(int row, const Segment2d* segments, int count);
    int PartitionSegments(int row, const Segment2d* segments, int count, int* outPieceCount);

    // ---- transforms and bounds ----
    // Every point of the shape becomes matrix (p - origin); the origin becomes (0, 0).
    int ReOriginShape(ArraySet4* shape, const Matrix4& matrix);
    // Each point p + (tx, ty) turned by angle about (0, 0), scaled along the screen axes and
    // placed at (x, y); then through the sheet's transform when it is on (not for Raw).
    void RotateScaleSegments(int row, const Segment2d* source, int count, double x, double y, double tx, double ty,
                             double angle, double sx, double sy);
    void RotateScalePoints(int row, const Point2d* source, int count, double x, double y, double tx, double ty,
                           double angle, double sx, double sy);
    void RotateScalePointsRaw(int row, const Point2d* source, int count, double x, double y, double tx, double ty,
                              double angle, double sx, double sy);
    int SetSegments(int row, const Segment2d* source, int count);
    int SetSegmentsTransformed(int row, const Segment2d* source, int count, const Matrix4& matrix);
    int SetTrianglesTransformed(int row, const Triangle2d* source, int count, const Matrix4& matrix);
    void ResizeSegments(int row, int count) { ensure(segmentRows[row], count); }
    void ResizeTriangles(int row, int count) { ensure(triangleRows[row], count); }
    DynArray32& GetSegmentsRow(int row) { return segmentRows[row]; }
    DynArray48& GetTrianglesRow(int row) { return triangleRows[row]; }
    DynArray16& GetPointsRow(int row) { return pointRows[row]; }
    Point2d* GetPointsData(int row) { return pointRows[row].data; }
    // Boxes as (min x, min y, max x, max y); (0, 0, 0, 0) for nothing.
    Matrix4::Rect GetSegmentsBounds(int row) const;
    Matrix4::Rect GetPointsBounds(const Point2d* points, int count);
    Matrix4::Rect GetTrianglesBounds(const Triangle2d* triangles, int count);

    // ---- drawing (colours 0..1; each answers whether it was given something to draw) ----
    bool DrawOutline(const ArraySet4* shape, const Matrix4* matrix, int flags, double r, double g, double b, double a);
    bool DrawFilled(const ArraySet4* shape, const Matrix4* matrix, int flags, bool debugOutline, double r, double g,
                    double b, double a);
    bool DrawOutlineRotated(const ArraySet4* shape, double x, double y, double angle, double sx, double sy, double r,
                            double g, double b, double a);
    // The convex pieces' outlines as closed loops; flag bit 0 marks their centres.
    bool DrawPath(const ArraySet4* shape, int flags, double x, double y, double angle, double sx, double sy, double r,
                  double g, double b, double a);
    bool DrawPoints(const Point2d* points, int count, int flags, double x, double y, double tx, double ty,
                    double angle, double sx, double sy, double r, double g, double b, double a);
    // The segments moved by (tx, ty), through the matrix (none: as they are) and, unless flags
    // bit 0, the sheet's transform when it is on.
    bool DrawSegments(const Segment2d* segments, int count, const Matrix4* matrix, int flags, double tx, double ty,
                      double r, double g, double b, double a);
    bool DrawTriangles(const Triangle2d* triangles, int count, const Matrix4* matrix, int flags, bool debugOutline,
                       double tx, double ty, double r, double g, double b, double a);

private:
    // Makes the row hold n elements, reallocating only when it has less room.
    template <typename Array>
    static void ensure(Array& row, int n);
    // Segment row 0 = the segments chained, and merged when they form one loop; its count.
    int chainIntoRowZero(const Segment2d* segments, int count);
    Point2d toScreen(Point2d p) const;
    Point2d rotateScale(Point2d p, double x, double y, double tx, double ty, double angle, double sx, double sy,
                        bool screen) const;
    void rotateScalePoints(int row, const Point2d* source, int count, double x, double y, double tx, double ty,
                           double angle, double sx, double sy, bool screen);

    SpriteSheet* sheet = nullptr;
    Image* lineBrush = nullptr;
    double lineThickness = 0;
    bool useTransform = false;
    DynArray16 pointRows[kRows];
    DynArray32 segmentRows[kRows];
    DynArray48 triangleRows[kRows];
};
