// The second half of EzText::UpdateGeometry (fit, placement, style copies, crop, origin,
// visual bounds, tint and screen projection) and the drawing of the result.
#include "EzText.h"

#include "core/containers/sortByKey.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "graphics/vector/clipTriangles.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Triangles clipped per call of the clipper, which asks for room for 16 pieces of each.
constexpr int kClipChunk = 256;

// The product is cut towards zero, not rounded, so 0.5 gives 127.5 and then 127. Values below 0 or
// above 1 end at 0 or 255.
uint8_t colorByte(double c)
{
    return uint8_t(std::clamp(int(c * 255), 0, 255));
}

// The four bytes lie in memory as r, g, b, a whatever the machine's byte order, because they are
// copied and not shifted together. recolour() relies on this order when it picks a tint factor by
// byte position.
int32_t packedColor(const Color& c)
{
    const uint8_t bytes[4] = {colorByte(c.r), colorByte(c.g), colorByte(c.b), colorByte(c.a)};
    int32_t packed;
    std::memcpy(&packed, bytes, sizeof packed);
    return packed;
}

// Scales about the origin first and shifts afterwards, so dx and dy are not scaled themselves.
void forEachPoint(TextMesh& mesh, double dx, double dy, double sx, double sy)
{
    for (int t = 0; t < mesh.TriangleCount(); ++t)
        for (Point2d* p : {&mesh.positions.data[t].a, &mesh.positions.data[t].b, &mesh.positions.data[t].c})
            *p = {p->x * sx + dx, p->y * sy + dy};
}

// The factors that shrink a block of w x h into the box; 1 where it fits or the mode leaves an
// axis alone.
Point2d fitScale(int mode, double w, double h, double boxWidth, double boxHeight)
{
    // The test against 0 keeps the divisions below away from an empty block.
    const bool tooWide = w > boxWidth && w > 0;
    const bool tooHigh = h > boxHeight && h > 0;
    const double byWidth = tooWide ? std::max(0.0, boxWidth / w) : 1;
    const double byHeight = tooHigh ? std::max(0.0, boxHeight / h) : 1;
    switch (mode) {
    case EzText::compress:
        return {byWidth, 1};
    case EzText::scaleDown: {
        // One factor for both axes, the smaller ratio. A block of 200 x 50 in a box of 100 x 40
        // gives min(0.5, 0.8) = 0.5 and becomes 100 x 25. If only one axis is too large, the
        // other's ratio is at least 1 and cannot win.
        const double s = tooWide || tooHigh ? std::min(w > 0 ? boxWidth / w : 1, h > 0 ? boxHeight / h : 1) : 1;
        return {std::max(0.0, s), std::max(0.0, s)};
    }
    // Height follows width here even if the block is low enough, and a block that is only too high
    // is left as it is; vScaleDown below changes height alone.
    case EzText::hScaleDown:
        return {byWidth, byWidth};
    case EzText::vScaleDown:
        return {1, byHeight};
    default:
        return {1, 1};
    }
}

} // namespace

// Works on copies of baseMesh, layoutBoxes and blockBounds and leaves those untouched, so it can
// run again for a new box or alignment without scaling or shifting twice. The mesh stays in box
// coordinates until after the crop.
void EzText::finish()
{
    TextMesh working = baseMesh;
    charBoxes = layoutBoxes;
    Matrix4::Rect b = blockBounds;

    if (fitMode != fitNone) {
        const Point2d s = fitScale(fitMode, b.x2 - b.x1, b.y2 - b.y1, width, height);
        forEachPoint(working, 0, 0, s.x, s.y);
        for (Matrix4::Rect& r : charBoxes)
            r = {r.x1 * s.x, r.y1 * s.y, r.x2 * s.x, r.y2 * s.y};
        b = {b.x1 * s.x, b.y1 * s.y, b.x2 * s.x, b.y2 * s.y};
    }

    // Subtracting the block's own corner brings it to the box's origin before alignment. A block
    // from x 10 to 110, centred in a width of 200 with no offset, gets dx = -10 + 50 = 40 and ends
    // at 50 to 150.
    double dx = textOffsetX - b.x1, dy = textOffsetY - b.y1;
    if (horizontalAlignment == hCenter)
        dx += (width - (b.x2 - b.x1)) * 0.5;
    else if (horizontalAlignment == right)
        dx += width - (b.x2 - b.x1);
    if (verticalAlignment == vCenter)
        dy += (height - (b.y2 - b.y1)) * 0.5;
    else if (verticalAlignment == bottom)
        dy += height - (b.y2 - b.y1);
    forEachPoint(working, dx, dy, 1, 1);
    for (Matrix4::Rect& r : charBoxes)
        r = {r.x1 + dx, r.y1 + dy, r.x2 + dx, r.y2 + dy};

    // Style copies are made after the fit, so the outline or shadow distance is not shrunk along
    // with the glyphs.
    if (style != normal)
        addStyleCopies(working);
    else
        finalMesh = working;
    // Must come before the shift by x and y, since the clip rectangle starts at 0, 0.
    if (cropFlag)
        crop();
    // Only the mesh moves to object coordinates; charBoxes stay relative to the box.
    if (x != 0 || y != 0)
        forEachPoint(finalMesh, x, y, 1, 1);
    measureVisualBounds();
}

void EzText::addStyleCopies(TextMesh& working)
{
    // In screen mode the distances are divided by the design scale: a styleSize of 3 at scale 2
    // becomes 1.5 units. A scale of 0 or less counts as 1.
    double sX = 1, sY = 1;
    if (styleMode == screen) {
        sX = designSheet->GetScaleX() > 0 ? designSheet->GetScaleX() : 1;
        sY = designSheet->GetScaleY() > 0 ? designSheet->GetScaleY() : 1;
    }
    const double ox = styleXOffset / sX, oy = styleYOffset / sY;
    const Point2d up{ox, oy - styleSize / sY}, rightward{ox + styleSize / sX, oy}, down{ox, oy + styleSize / sY},
        leftward{ox - styleSize / sX, oy};
    std::vector<Point2d> offsets;
    if (style == outline)
        offsets = {up, rightward, down, leftward};
    else if (style == raised)
        offsets = {down};
    else if (style == sunken)
        offsets = {up};

    const int n = working.TriangleCount();
    const int copies = int(offsets.size());
    // Copy c fills the n triangles from c * n, and the glyphs take the last n. An outline of 10
    // triangles makes 50, with the glyphs from 40. A style matching none of the cases leaves just
    // the glyphs.
    finalMesh.Resize(int64_t(n) * (copies + 1));
    const int32_t shade = packedColor(styleColor);
    for (int c = 0; c < copies; ++c) {
        for (int t = 0; t < n; ++t) {
            const int to = c * n + t;
            Triangle2d p = working.positions.data[t];
            for (Point2d* q : {&p.a, &p.b, &p.c})
                *q = {q->x + offsets[size_t(c)].x, q->y + offsets[size_t(c)].y};
            finalMesh.positions.data[to] = p;
            finalMesh.texCoords.data[to] = working.texCoords.data[t];
            finalMesh.keys.data[to] = working.keys.data[t];
            std::fill_n(finalMesh.colors.data + 3 * to, 3, shade);
        }
    }
    // Brings copies with the same key together so that Draw() needs fewer calls: keys A, B
    // repeated over four outline copies would be eight runs and become two. The glyphs are left
    // out, or they could end up beneath a copy.
    sortByKey(copies * n, false, finalMesh.keys.data, finalMesh.texCoords.data, finalMesh.positions.data,
              finalMesh.colors.data);
    // The glyphs come last, drawn over their outline or shadow.
    const int at = copies * n;
    if (n > 0) {
        std::memcpy(finalMesh.positions.data + at, working.positions.data, size_t(n) * sizeof(Triangle2d));
        std::memcpy(finalMesh.texCoords.data + at, working.texCoords.data, size_t(n) * sizeof(Triangle2d));
        std::memcpy(finalMesh.keys.data + at, working.keys.data, size_t(n) * sizeof(int32_t));
        std::memcpy(finalMesh.colors.data + 3 * at, working.colors.data, size_t(3 * n) * sizeof(int32_t));
    }
}

void EzText::crop()
{
    // Clipped a chunk at a time, so the room asked for stays small whatever the text's length;
    // the pieces keep the order of their sources, and with it the runs of one texture.
    const int n = finalMesh.TriangleCount();
    const int room = clipOutputCapacity(kClipChunk, 4);
    TextMesh chunk;
    chunk.Resize(room);
    std::vector<Triangle2d> positions, texCoords;
    std::vector<int32_t> keys, colors;
    for (int first = 0; first < n; first += kClipChunk) {
        // The last chunk may be short: 600 triangles go as 256, 256 and 88.
        const int count = std::min(kClipChunk, n - first);
        int pieces = 0;
        clipTrianglesToRect(finalMesh.positions.data + first, finalMesh.texCoords.data + first,
                            finalMesh.keys.data + first, 1, finalMesh.colors.data + 3 * first, count, &pieces,
                            chunk.positions.data, 0, 0, width, height, room, chunk.texCoords.data, room,
                            chunk.keys.data, room, chunk.colors.data);
        // The pieces are gathered aside because the next pass overwrites chunk, and finalMesh is
        // still being read as the source until the loop ends.
        positions.insert(positions.end(), chunk.positions.data, chunk.positions.data + pieces);
        texCoords.insert(texCoords.end(), chunk.texCoords.data, chunk.texCoords.data + pieces);
        keys.insert(keys.end(), chunk.keys.data, chunk.keys.data + pieces);
        colors.insert(colors.end(), chunk.colors.data, chunk.colors.data + 3 * pieces);
    }
    const int kept = int(keys.size());
    finalMesh.Resize(kept);
    if (kept > 0) {
        std::memcpy(finalMesh.positions.data, positions.data(), positions.size() * sizeof(Triangle2d));
        std::memcpy(finalMesh.texCoords.data, texCoords.data(), texCoords.size() * sizeof(Triangle2d));
        std::memcpy(finalMesh.keys.data, keys.data(), keys.size() * sizeof(int32_t));
        std::memcpy(finalMesh.colors.data, colors.data(), colors.size() * sizeof(int32_t));
    }
}

void EzText::measureVisualBounds()
{
    const Matrix4::Rect box = vectorContext->GetTrianglesBounds(finalMesh.positions.data, finalMesh.TriangleCount());
    textVisualLeft = box.x1;
    textVisualTop = box.y1;
    textVisualRight = box.x2;
    textVisualBottom = box.y2;
    // Only the sizes are rounded, not the edges: 10.2 to 20.9 gives a width of 11.
    textVisualWidth = std::round(std::max(0.0, box.x2 - box.x1));
    textVisualHeight = std::round(std::max(0.0, box.y2 - box.y1));
}

// Reads the untinted colours and writes to a separate buffer, so repeated tint changes never build
// on each other. A byte of 255 with a factor of 0.5 becomes 127.
void EzText::recolour()
{
    const int n = finalMesh.colors.count;
    if (tintedColors.count != n)
        tintedColors.Resize(n);
    const double factors[4] = {tint.r, tint.g, tint.b, tint.a};
    const uint8_t* from = reinterpret_cast<const uint8_t*>(finalMesh.colors.data);
    uint8_t* to = reinterpret_cast<uint8_t*>(tintedColors.data);
    for (int k = 0; k < 4 * n; ++k)
        to[k] = uint8_t(int(std::clamp(from[k] / 255.0 * factors[k % 4], 0.0, 1.0) * 255));
}

// Leaves finalMesh in object coordinates, so a new matrix needs only this step and not finish().
void EzText::project(const Matrix4& objectToScreen)
{
    const int n = finalMesh.TriangleCount();
    if (screenPositions.count != n)
        screenPositions.Resize(n);
    for (int t = 0; t < n; ++t) {
        const Triangle2d& from = finalMesh.positions.data[t];
        Triangle2d& to = screenPositions.data[t];
        const Point2d* source[3] = {&from.a, &from.b, &from.c};
        Point2d* target[3] = {&to.a, &to.b, &to.c};
        for (int v = 0; v < 3; ++v) {
            Matrix4::Point p{source[v]->x, source[v]->y};
            // Snaps each corner to a whole pixel. Halves go upwards on both sides of zero (2.5 to
            // 3, -2.5 to -2), so the snapping is even across the origin.
            objectToScreen.TransformPoint(p);
            *target[v] = {std::floor(p.x + 0.5), std::floor(p.y + 0.5)};
        }
    }
}

void EzText::Draw()
{
    cp_assertGameThread("EzText::Draw");
    const int filter = cp_3d_getTextureFilter();
    const int blend = cp_3d_getBlendMode();
    cp_3d_setTextureFilter(texFilterStyle);
    cp_3d_setBlendMode(blitStyle);
    const int n = finalMesh.TriangleCount();
    // Draws nothing unless project() and recolour() have filled their buffers for a mesh of this
    // size. Only counts are compared, so both have to follow each change to finalMesh.
    const bool ready = screenPositions.count == n && tintedColors.count == 3 * n;
    for (int start = 0; ready && start < n;) {
        // A run ends where the key changes and is never merged with a later one, which keeps the
        // painting order: keys 5, 5, 7, 5 take three calls.
        int end = start + 1;
        while (end < n && finalMesh.keys.data[end] == finalMesh.keys.data[start])
            ++end;
        cp_3d_drawTrianglesColored(finalMesh.keys.data[start], &finalMesh.texCoords.data[start].a.x,
                                   &screenPositions.data[start].a.x,
                                   reinterpret_cast<const uint8_t*>(tintedColors.data + 3 * start), 3 * (end - start));
        start = end;
    }
    // The caller's filter and blend mode are put back even when nothing was drawn.
    cp_3d_setTextureFilter(filter);
    cp_3d_setBlendMode(blend);
}

// Uses the result of project(), so visible is in screen coordinates. Overlapping triangles are
// each counted, outline and shadow copies included.
double EzText::PaintedArea(const Matrix4::Rect& visible) const
{
    // Each triangle counts whole, or as much of its bounding box as shows when that is less.
    double area = 0;
    for (int t = 0; t < screenPositions.count; ++t) {
        const Triangle2d& s = screenPositions.data[t];
        const double w = std::fmin(std::max({s.a.x, s.b.x, s.c.x}), visible.x2) -
                         std::fmax(std::min({s.a.x, s.b.x, s.c.x}), visible.x1);
        const double h = std::fmin(std::max({s.a.y, s.b.y, s.c.y}), visible.y2) -
                         std::fmax(std::min({s.a.y, s.b.y, s.c.y}), visible.y1);
        // Written as a negation so that a NaN extent is skipped as well.
        if (!(w > 0) || !(h > 0))
            continue;
        const double whole = std::fabs((s.b.x - s.a.x) * (s.c.y - s.a.y) - (s.c.x - s.a.x) * (s.b.y - s.a.y)) / 2;
        // A right triangle with legs of 10 has an area of 50; if a strip 3 wide and 10 high of its
        // bounding box shows, it adds 30.
        area += std::fmin(whole, w * h);
    }
    return area;
}
