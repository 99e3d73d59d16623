// Building the meshes of an image object's picture for its fill mode, and drawing them.
#include "ZImageRenderer.h"

#include "core/math/Matrix4.h"
#include "core/workShare.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"

#include <algorithm>
#include <cmath>

namespace {

// Unset slices sit this far either side of the picture's middle, so the centre strip that
// stretches is a sliver.
constexpr double kSliceHalfGap = 0.01000976562;
// Tiling and repeating borders stop adding copies here: a script's huge rectangle cannot
// make the mesh grow without bound.
constexpr int64_t kMaxCopies = 4096;

// A count of 0 means that the cell cannot be filled, and FillBorder then leaves that cell's mesh
// empty.
struct TileRule {
    int64_t count;
    double scale;
};

// How a border edge of source size `size` fills `target`.
TileRule tileRule(int32_t mode, double target, double size)
{
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones, before anything divides by it.
    if (!(size > 0))
        return {0, 0};
    switch (mode) {
    case ZImageRenderer::TILE_REPEAT: {
        // Copies keep their size and the last one may overhang; FillBorder clips it. An edge of 30
        // filling 100 gives ceil(3.33) = 4 copies at scale 1. A NaN or oversized count fails the
        // range test and becomes 0, so the cast only sees small whole numbers.
        const double n = std::ceil(target / size);
        return {n >= 0 && n <= double(kMaxCopies) ? int64_t(n) : 0, 1};
    }
    case ZImageRenderer::TILE_ROUND: {
        // Takes the same count as repeating, then shrinks the copies so that they end exactly on
        // the target: 30 into 100 gives 4 copies at scale 100 / 4 / 30 = 0.833, each 25 long. The
        // count must be above 0 here because the scale divides by it.
        const double n = std::ceil(target / size);
        if (!(n > 0 && n <= double(kMaxCopies)))
            return {0, 0};
        return {int64_t(n), target / n / size};
    }
    default:
        return {1, target / size};
    }
}

// The nine cells of a rectangle cut by lines L, T, R, B, in row order.
void layOutCells(ZImageRenderer::Cell* cells, double left, double top, double right, double bottom, double width,
                 double height)
{
    // The outer lines are 0 and the full size, so neighbouring cells share the very same edge
    // values. A cell's index is 3 * row + column, which FillBorder relies on to tell corners,
    // edges and centre apart.
    const double xs[4] = {0, left, right, width};
    const double ys[4] = {0, top, bottom, height};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            ZImageRenderer::Cell& cell = cells[3 * row + column];
            cell.x0 = xs[column];
            cell.y0 = ys[row];
            cell.x1 = xs[column + 1];
            cell.y1 = ys[row + 1];
            cell.width = cell.x1 - cell.x0;
            cell.height = cell.y1 - cell.y0;
        }
}

// Screen coordinates for the line batch; a value no screen holds cannot overflow the cast.
int toScreenInt(double value)
{
    // The finite test has to come first, since clamping lets a NaN through. The limit of 2e9 lies
    // inside the range of a 32-bit int.
    return std::isfinite(value) ? int(std::clamp(value, -2e9, 2e9)) : 0;
}

// Pulls a coordinate that is within 0.0001 of a cell line onto that line, and leaves others alone.
void snap(double& value, double to)
{
    if (std::fabs(value - to) <= 1e-4)
        value = to;
}

} // namespace

// Needs an image, as PictureHeight does: neither checks the pointer. Build returns early without
// one, before any step that measures the picture.
double ZImageRenderer::PictureWidth() const
{
    return displayScale * image->width;
}

double ZImageRenderer::PictureHeight() const
{
    return displayScale * image->height;
}

// Works in stages, each feeding the next: base mesh, oriented mesh, source cells (border mode
// only), drawing mesh, screen positions. A stage that was redone forces the later meshes to be
// redone too, which is what orientedStayed carries forward.
bool ZImageRenderer::Build(bool force, const Matrix4& objectToScreen)
{
    if (!image) {
        // Without a picture the old meshes are dropped once. This path leaves the request flags as
        // they are, because only BuildBaseMesh clears them.
        if (!baseMesh.Empty())
            FreeMeshes();
        Remember();
        return force;
    }
    bool orientedStayed = false;
    // BuildBaseMesh ends by building the oriented mesh itself, so this branch needs no second
    // call. A change of mirror or flip alone starts from the base mesh already held.
    if (force || graphicsRestored || retranslated || spritesRefreshed)
        BuildBaseMesh();
    else if (mirrorFlag == last.mirrorFlag && flipFlag == last.flipFlag && !orientedMesh.Empty())
        orientedStayed = true;
    else
        BuildOrientedMesh();

    if (fillMode == FILL_BORDER) {
        Slice* slices[4] = {&borderLeft, &borderTop, &borderRight, &borderBottom};
        // For an implicit width of 100, unset left and right slices become about 49.99 and 50.01.
        // The values are written into the public slices while their set flag stays false, so they
        // are worked out afresh at each build and follow the implicit size.
        const double working[4] = {implicitWidth * 0.5 - kSliceHalfGap, implicitHeight * 0.5 - kSliceHalfGap,
                                   implicitWidth * 0.5 + kSliceHalfGap, implicitHeight * 0.5 + kSliceHalfGap};
        bool sameValues = true;
        for (int i = 0; i < 4; ++i) {
            if (!slices[i]->set)
                slices[i]->value = working[i];
            sameValues = sameValues && slices[i]->value == last.slices[i].value;
        }
        // The source cells depend on the slice values, not on whether those were given, so only
        // values are compared here. The drawing mesh test below uses the full Slice comparison,
        // which includes the set flag.
        if (!(last.fillMode == FILL_BORDER && orientedStayed && sameValues))
            BuildSourceCells();
    } else if (last.fillMode == FILL_BORDER) {
        // Cells are used only by the border mode and count towards the geometry total, so they are
        // given up on leaving it.
        FreeCells();
    }

    const Slice slices[4] = {borderLeft, borderTop, borderRight, borderBottom};
    const bool borderSame = fillMode != FILL_BORDER || (std::equal(slices, slices + 4, last.slices) &&
                                                        borderHorizontalTileMode == last.horizontalTileMode &&
                                                        borderVerticalTileMode == last.verticalTileMode);
    const bool sameTarget = targetX == last.target[0] && targetY == last.target[1] && targetWidth == last.target[2] &&
                            targetHeight == last.target[3];
    bool rebuilt = false;
    // A refused mesh is empty, but counts as done: without the geometryRefused test the same
    // refused build would be tried again at every update. A change of mode, target, border or
    // orientation tries again.
    if (!(fillMode == last.fillMode && orientedStayed && borderSame && sameTarget &&
          (!drawingMesh.Empty() || geometryRefused))) {
        BuildDrawingMesh();
        rebuilt = true;
    }
    // This is the check on what was really built, and it covers the modes that never ask
    // AffordsDrawing. On failure the drawing mesh goes first, so that the second call claims only
    // the meshes that remain.
    if (!geometryClaim.Hold(GeometryUnits())) {
        drawingMesh.Clear();
        geometryRefused = refusal = true;
        geometryClaim.Hold(GeometryUnits());
    }

    // Redone even when no mesh changed, since the matrix may have. Each triangle is copied first
    // because the transform writes in place, and the drawing mesh has to stay in object
    // coordinates for the next build.
    screenPositions.resize(drawingMesh.positions.size());
    for (size_t i = 0; i < drawingMesh.positions.size(); ++i) {
        Triangle2d t = drawingMesh.positions[i];
        objectToScreen.TransformPointArray(&t.a.x);
        objectToScreen.TransformPointArray(&t.b.x);
        objectToScreen.TransformPointArray(&t.c.x);
        screenPositions[i] = t;
    }
    Remember();
    return rebuilt;
}

// Must run after the comparisons in Build, which read the previous values. Filter, blend and
// colour are not recorded because Draw reads them directly and no mesh depends on them.
void ZImageRenderer::Remember()
{
    last.target[0] = targetX;
    last.target[1] = targetY;
    last.target[2] = targetWidth;
    last.target[3] = targetHeight;
    last.mirrorFlag = mirrorFlag;
    last.flipFlag = flipFlag;
    last.fillMode = fillMode;
    last.horizontalTileMode = borderHorizontalTileMode;
    last.verticalTileMode = borderVerticalTileMode;
    last.slices[0] = borderLeft;
    last.slices[1] = borderTop;
    last.slices[2] = borderRight;
    last.slices[3] = borderBottom;
}

void ZImageRenderer::BuildBaseMesh()
{
    baseMesh.Clear();
    const SpriteSheet* sheet = image->sheet;
    const int32_t vertices = sheet ? sheet->GetSpriteVertexCount(image->spriteIndex) : 0;
    if (vertices > 0) {
        const size_t n = static_cast<size_t>(vertices);
        std::vector<int32_t> textures(n);
        std::vector<Point2d> texCoords(n), positions(n);
        // The sheet fills flat per-vertex arrays, three entries to a triangle. The loop goes by
        // the number written, not the number asked for, and drops an incomplete last triangle. One
        // texture is kept per triangle, taken from its first vertex.
        const int32_t written = sheet->GetSpriteTriangles(image->spriteIndex, textures.data(), texCoords.data(),
                                                          positions.data(), vertices, 0);
        for (int32_t v = 0; v + 2 < written; v += 3) {
            baseMesh.positions.push_back({positions[size_t(v)], positions[size_t(v) + 1], positions[size_t(v) + 2]});
            baseMesh.texCoords.push_back({texCoords[size_t(v)], texCoords[size_t(v) + 1], texCoords[size_t(v) + 2]});
            baseMesh.textures.push_back(textures[size_t(v)]);
        }
    }
    if (baseMesh.FirstWindsBackwards())
        baseMesh.SwapFirstAndThird();
    // A sprite stored at another size than the picture (scaled onto the sheet) is brought
    // back to the picture's pixels.
    if (image->spriteWidth != image->width || image->spriteHeight != image->height) {
        // One factor serves both axes, the larger of the two ratios. A 1000 x 500 picture stored
        // at 250 x 125 gives 4, so a coordinate of 10.3 becomes 41.2 and rounds to 41. A sprite
        // side of 0 contributes 0 instead of a division by zero.
        const double k = std::max(image->spriteHeight > 0 ? double(image->height) / image->spriteHeight : 0.0,
                                  image->spriteWidth > 0 ? double(image->width) / image->spriteWidth : 0.0);
        for (Triangle2d& t : baseMesh.positions)
            for (Point2d* p : {&t.a, &t.b, &t.c}) {
                p->x = std::round(p->x * k);
                p->y = std::round(p->y * k);
            }
    }
    // The display scale comes after the rounding, so points are rounded to the picture's own
    // pixels and not to displayed ones.
    baseMesh.Transform(displayScale, displayScale, 0, 0);
    graphicsRestored = retranslated = spritesRefreshed = false;
    BuildOrientedMesh();
}

// Starts from a fresh copy of the base mesh each time, so mirroring never accumulates over
// repeated changes.
void ZImageRenderer::BuildOrientedMesh()
{
    orientedMesh = baseMesh;
    if (orientedMesh.Empty())
        return;
    double minX = orientedMesh.positions[0].a.x, maxX = minX;
    double minY = orientedMesh.positions[0].a.y, maxY = minY;
    for (const Triangle2d& t : orientedMesh.positions)
        for (const Point2d* p : {&t.a, &t.b, &t.c}) {
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
        }
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const double sx = mirrorFlag ? -1 : 1, sy = flipFlag ? -1 : 1;
    // Moves the mesh's bounding box to the origin, and mirrors within that box. With x from 4 to
    // 20, the plain offset is -4 and 4 becomes 0; mirrored, the offset is 20, so 4 becomes 16 and
    // 20 becomes 0.
    orientedMesh.Transform(sx, sy, cx - minX - sx * cx, cy - minY - sy * cy);
    // One mirroring reverses the winding of the triangles, while both together make a half turn
    // that keeps it.
    if (mirrorFlag != flipFlag && orientedMesh.FirstWindsBackwards())
        orientedMesh.SwapFirstAndThird();
}

void ZImageRenderer::BuildSourceCells()
{
    const double lastColumn = displayScale * image->clipX2;
    const double lastRow = displayScale * image->clipY2;
    // Keeps left from passing right whatever a script sets. With a last column of 99, a left slice
    // of 110 and a right one of 120, both lines land on 99 and the centre column has no width. Top
    // and bottom follow the same steps.
    const double rightLimit = std::min(lastColumn, borderRight.value);
    const double left = std::min(std::max(borderLeft.value, 0.0), rightLimit);
    const double right = std::max(rightLimit, left);
    const double bottomLimit = std::min(lastRow, borderBottom.value);
    const double top = std::min(std::max(borderTop.value, 0.0), bottomLimit);
    const double bottom = std::max(bottomLimit, top);
    const double lines[6] = {left, top, right, bottom, right - left, bottom - top};
    std::copy(lines, lines + 6, sourceLines);
    layOutCells(sourceCells, left, top, right, bottom, PictureWidth(), PictureHeight());
    for (Cell& cell : sourceCells) {
        if (!orientedMesh.ClipTo(cell.x0, cell.y0, cell.x1, cell.y1, cell.mesh))
            cell.mesh = orientedMesh;
        for (Triangle2d& t : cell.mesh.positions)
            for (Point2d* p : {&t.a, &t.b, &t.c}) {
                // Snapping comes before the move to the cell's own origin, so edge points land
                // exactly on 0 and on the cell's width or height, and copies laid side by side in
                // FillBorder meet without a gap.
                snap(p->x, cell.x0);
                snap(p->x, cell.x1);
                snap(p->y, cell.y0);
                snap(p->y, cell.y1);
            }
        cell.mesh.Transform(1, 1, -cell.x0, -cell.y0);
    }
}

uint64_t ZImageRenderer::GeometryUnits() const
{
    uint64_t units = uint64_t(baseMesh.Count()) + uint64_t(orientedMesh.Count()) + 2 * uint64_t(drawingMesh.Count());
    for (int i = 0; i < 9; ++i)
        units += uint64_t(sourceCells[i].mesh.Count()) + uint64_t(destinationCells[i].mesh.Count());
    return units;
}

bool ZImageRenderer::AffordsDrawing(uint64_t triangles)
{
    // Asked before the triangles are made, so a refused mesh costs no memory. The whole total is
    // compared, with the new triangles counted twice for their screen positions: 300 units held
    // and 100 triangles more need room for 500.
    if (GeometryUnits() + 2 * triangles <= geometryClaim.Room())
        return true;
    geometryRefused = refusal = true;
    return false;
}

bool ZImageRenderer::TakeRefusal()
{
    // Only the one-time notice is cleared. geometryRefused stays, and keeps Draw on the outline
    // until the drawing mesh is built again.
    const bool refused = refusal;
    refusal = false;
    return refused;
}

void ZImageRenderer::BuildDrawingMesh()
{
    drawingMesh.Clear();
    geometryRefused = false;
    if (orientedMesh.Empty())
        return;
    const double w = targetWidth, h = targetHeight;
    const double fw = PictureWidth(), fh = PictureHeight();
    const double aspect = h != 0 ? w / h : 0;
    const double pictureAspect = image->height != 0 ? fw / fh : 0;
    switch (fillMode) {
    case FILL_NONE:
        drawingMesh = orientedMesh;
        break;
    case FILL_BORDER:
        FillBorder();
        break;
    case FILL_ASPECT_FIT:
        // A target or picture without an aspect has no fitting scale: nothing is drawn.
        if (aspect != 0 && pictureAspect != 0) {
            // The target is relatively wider, so height limits the scale. A 50 x 50 picture in 200
            // x 100 gets scale 2 and is centred with 50 free on each side.
            const bool wider = aspect >= pictureAspect;
            const double s = wider ? h / fh : w / fw;
            drawingMesh.Append(orientedMesh, s, s, wider ? (w - fw * s) / 2 : 0, wider ? 0 : (h - fh * s) / 2);
        }
        break;
    case FILL_ASPECT_CROP:
        if (aspect != 0 && pictureAspect != 0) {
            const bool wider = aspect >= pictureAspect;
            // The opposite choice to fitting: the larger scale covers the target and the excess is
            // cut. A 50 x 50 picture in 200 x 100 gets scale 4, an offset of -50 vertically, and
            // is clipped to the rectangle.
            const double s = wider ? w / fw : h / fh;
            ImageMesh scaled;
            scaled.Append(orientedMesh, s, s, wider ? 0 : (w - h * pictureAspect) / 2,
                          wider ? (h - w / pictureAspect) / 2 : 0);
            if (!scaled.ClipTo(0, 0, w, h, drawingMesh))
                drawingMesh = scaled;
        }
        break;
    case FILL_TILE:
        FillTiles(1, 1);
        break;
    case FILL_TILE_VERTICALLY:
        FillTiles(fw != 0 ? w / fw : 0, 1);
        break;
    case FILL_TILE_HORIZONTALLY:
        FillTiles(1, fh != 0 ? h / fh : 0);
        break;
    default: // stretch
        drawingMesh.Append(orientedMesh, fw != 0 ? w / fw : 0, fh != 0 ? h / fh : 0, 0, 0);
        break;
    }
}

void ZImageRenderer::FillTiles(double sx, double sy)
{
    const double w = targetWidth, h = targetHeight;
    double tileWidth = sx * PictureWidth();
    double tileHeight = sy * PictureHeight();
    // A tile within one unit of the target counts as filling it. At a target of 100 and a tile of
    // 99.5 the step becomes 100, which avoids a second column only half a unit wide. The scale of
    // the tile is left unchanged.
    if (std::fabs(tileWidth - w) < 1)
        tileWidth = w;
    if (std::fabs(tileHeight - h) < 1)
        tileHeight = h;
    if (!(w > 0 && h > 0 && tileWidth > 0 && tileHeight > 0))
        return;
    const double across = std::max(std::ceil(w / tileWidth), 1.0), down = std::max(std::ceil(h / tileHeight), 1.0);
    // The limit is applied while the product is still a double, so a huge rectangle cannot
    // overflow the cast. A 250 x 100 target with 100 x 100 tiles asks for 3 copies.
    const double copiesMade = std::min(across * down, double(kMaxCopies));
    if (!AffordsDrawing(uint64_t(copiesMade) * uint64_t(orientedMesh.Count())))
        return;
    ImageMesh tiles;
    int64_t copies = 0;
    for (double y = 0; copies < kMaxCopies && (y == 0 || y < h); y += tileHeight)
        for (double x = 0; copies < kMaxCopies && (x == 0 || x < w) && workGoesOn(uint64_t(orientedMesh.Count()));
             x += tileWidth, ++copies)
            tiles.Append(orientedMesh, sx, sy, x, y);
    if (!tiles.ClipTo(0, 0, w, h, drawingMesh))
        drawingMesh = tiles;
}

void ZImageRenderer::FillBorder()
{
    const double fw = PictureWidth(), fh = PictureHeight();
    const double width = std::max(targetWidth, 0.0), height = std::max(targetHeight, 0.0);
    const double left = std::min(sourceLines[0], width);
    const double top = std::min(sourceLines[1], height);
    const double right = std::max(left, width - (fw - sourceLines[2]));
    const double bottom = std::max(top, height - (fh - sourceLines[3]));
    const double lines[6] = {left, top, right, bottom, right - left, bottom - top};
    std::copy(lines, lines + 6, destinationLines);
    layOutCells(destinationCells, left, top, right, bottom, width, height);

    for (int i = 0; i < 9; ++i) {
        const Cell& from = sourceCells[i];
        Cell& to = destinationCells[i];
        const double sw = from.width, sh = from.height, dw = to.width, dh = to.height;
        to.mesh.Clear();
        if (dw == sw && dh == sh) {
            to.mesh = from.mesh;
        } else {
            const int column = i % 3, row = i / 3;
            // Edges and the centre follow the tile modes; corners keep their size, and the
            // right and bottom ones keep their outer edge on the object's edge.
            const TileRule across = column == 1 ? tileRule(borderHorizontalTileMode, dw, sw) : TileRule{1, 1};
            const TileRule down = row == 1 ? tileRule(borderVerticalTileMode, dh, sh) : TileRule{1, 1};
            // When the right column had to shrink, its mesh is shifted left by the missing width
            // so that the outer part survives the clipping: 10 squeezed into 5 shifts by 5. The
            // bottom row does the same vertically.
            const double ox = column == 2 ? sw - dw : 0;
            const double oy = row == 2 ? sh - dh : 0;
            // A cell that fails leaves its mesh empty and the others are still drawn. The limit
            // applies to the product too, so 100 by 50 copies leave the cell empty, not partly
            // filled.
            if (across.count > 0 && down.count > 0 && across.scale > 0 && down.scale > 0 && ox < sw && oy < sh &&
                across.count * down.count <= kMaxCopies) {
                if (!AffordsDrawing(uint64_t(across.count * down.count) * uint64_t(from.mesh.Count()))) {
                    // Cells already appended are thrown away, so a refusal never leaves half a
                    // border.
                    drawingMesh.Clear();
                    return;
                }
                ImageMesh copies;
                for (int64_t r = 0; r < down.count; ++r)
                    for (int64_t c = 0; c < across.count && workGoesOn(uint64_t(from.mesh.Count())); ++c)
                        copies.Append(from.mesh, across.scale, down.scale, double(c) * across.scale * sw - ox,
                                      double(r) * down.scale * sh - oy);
                if (!copies.ClipTo(0, 0, dw, dh, to.mesh))
                    to.mesh = from.mesh;
            }
        }
        // Cell meshes are relative to their own corner; this puts them at their place in the
        // object.
        drawingMesh.Append(to.mesh, 1, 1, to.x0, to.y0);
    }
}

void ZImageRenderer::Draw(const Matrix4& objectToScreen, double r, double g, double b, double a) const
{
    if (colorSet) {
        r *= color.r;
        g *= color.g;
        b *= color.b;
        a *= color.a;
    }
    const int filter = cp_3d_getTextureFilter();
    const int blend = cp_3d_getBlendMode();
    cp_3d_setTextureFilter(texFilterStyle);
    cp_3d_setBlendMode(blitStyle);
    if (image && !geometryRefused) {
        const size_t count = std::min(screenPositions.size(), drawingMesh.textures.size());
        // Neighbouring triangles with the same texture go out in one call. They are not sorted, so
        // the drawing order is kept: textures 3, 3, 5, 3 make three calls.
        for (size_t start = 0; start < count;) {
            size_t end = start + 1;
            while (end < count && drawingMesh.textures[end] == drawingMesh.textures[start])
                ++end;
            // The triangles are handed over as flat coordinates starting at the first corner, with
            // three vertices to a triangle.
            cp_3d_drawTriangles(drawingMesh.textures[start], &drawingMesh.texCoords[start].a.x,
                                &screenPositions[start].a.x, int(3 * (end - start)), r, g, b, a);
            start = end;
        }
    } else {
        const double w = targetWidth, h = targetHeight;
        // Corners go round the box in order, so entries 0 and 2 are opposite, as are 1 and 3. Each
        // is transformed by itself, which keeps the outline right for a rotated object.
        auto corners = [&](double x0, double y0, double x1, double y1, int* out) {
            const double points[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            for (int i = 0; i < 4; ++i) {
                double p[2] = {points[i][0], points[i][1]};
                objectToScreen.TransformPointArray(p);
                out[2 * i] = toScreenInt(p[0]);
                out[2 * i + 1] = toScreenInt(p[1]);
            }
        };
        int c[8];
        corners(0, 0, w, h, c);
        cp_3d_beginLineBatch();
        for (int i = 0; i < 4; ++i)
            cp_3d_batchLine(c[2 * i], c[2 * i + 1], c[2 * ((i + 1) % 4)], c[2 * ((i + 1) % 4) + 1], r, g, b, a);
        // A small placeholder crosses a larger box, so the cross stays visible.
        if (w < 10 || h < 10)
            corners(-5, -5, w + 5, h + 5, c);
        // The outline was batched before the corners could be replaced by the larger box, so only
        // these diagonals grow.
        cp_3d_batchLine(c[0], c[1], c[4], c[5], r, g, b, a);
        cp_3d_batchLine(c[2], c[3], c[6], c[7], r, g, b, a);
        cp_3d_endLineBatch();
    }
    // The filter and blend mode found on entry are put back on both paths, so later drawing is not
    // affected by this object's styles.
    cp_3d_setTextureFilter(filter);
    cp_3d_setBlendMode(blend);
}
