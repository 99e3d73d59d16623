/*
 * Keeps the three lists of a mesh in step: entry i of each describes the same triangle, so
 * whatever adds, drops or reverses triangles does it in all the lists concerned, while moving
 * touches positions alone. Clipping leaves the source mesh as it is and writes its result into a
 * second one.
 */
#include "ImageMesh.h"

#include "graphics/vector/clipTriangles.h"

#include <cstddef>
#include <utility>

void ImageMesh::Clear()
{
    positions.clear();
    texCoords.clear();
    textures.clear();
}

void ImageMesh::Free()
{
    // Swapping with an empty temporary hands it the storage, which goes when the statement ends;
    // clear() would keep the capacity.
    std::vector<Triangle2d>().swap(positions);
    std::vector<Triangle2d>().swap(texCoords);
    std::vector<int32_t>().swap(textures);
}

namespace {

void transformPoint(Point2d& p, double sx, double sy, double tx, double ty)
{
    p.x = sx * p.x + tx;
    p.y = sy * p.y + ty;
}

} // namespace

void ImageMesh::Transform(double sx, double sy, double tx, double ty)
{
    for (Triangle2d& t : positions) {
        transformPoint(t.a, sx, sy, tx, ty);
        transformPoint(t.b, sx, sy, tx, ty);
        transformPoint(t.c, sx, sy, tx, ty);
    }
}

void ImageMesh::Append(const ImageMesh& other, double sx, double sy, double tx, double ty)
{
    // Taken before the insertion, so that only the appended triangles are transformed.
    const size_t first = positions.size();
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    texCoords.insert(texCoords.end(), other.texCoords.begin(), other.texCoords.end());
    textures.insert(textures.end(), other.textures.begin(), other.textures.end());
    for (size_t i = first; i < positions.size(); ++i) {
        transformPoint(positions[i].a, sx, sy, tx, ty);
        transformPoint(positions[i].b, sx, sy, tx, ty);
        transformPoint(positions[i].c, sx, sy, tx, ty);
    }
}

void ImageMesh::SwapFirstAndThird()
{
    for (size_t i = 0; i < positions.size(); ++i) {
        std::swap(positions[i].a, positions[i].c);
        std::swap(texCoords[i].a, texCoords[i].c);
    }
}

bool ImageMesh::FirstWindsBackwards() const
{
    if (positions.empty())
        return false;
    const Triangle2d& t = positions[0];
    // Corners (0,0), (1,0), (0,1) give -0.5 and so true; with first and third swapped they give
    // 0.5 and false. A triangle without area gives 0, also false.
    return -0.5 * ((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x)) < 0;
}

bool ImageMesh::ClipTo(double x0, double y0, double x1, double y1, ImageMesh& out) const
{
    // The clipper writes through raw pointers, so the lists get their full room first and are cut
    // to the written count afterwards. The out mesh must not be this one, as Count() is read again
    // after the resizing.
    const int32_t room = clipOutputCapacity(Count(), 4);
    out.positions.resize(size_t(room));
    out.texCoords.resize(size_t(room));
    out.textures.resize(size_t(room));
    int written = 0;
    const bool clipped =
        clipTrianglesToRect(positions.data(), texCoords.data(), textures.data(), 1, nullptr, Count(), &written,
                            out.positions.data(), x0, y0, x1, y1, room, out.texCoords.data(), room,
                            out.textures.data(), room, nullptr);
    if (!clipped)
        written = 0;
    out.positions.resize(size_t(written));
    out.texCoords.resize(size_t(written));
    out.textures.resize(size_t(written));
    return clipped;
}
