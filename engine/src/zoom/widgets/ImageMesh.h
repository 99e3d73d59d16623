// A list of textured triangles cut from sprites: per triangle its three positions, three
// texture coordinates on the sheet page and the page's texture.
#pragma once

#include "core/math/shapes2d.h"

#include <cstdint>
#include <vector>

struct ImageMesh {
    std::vector<Triangle2d> positions;
    std::vector<Triangle2d> texCoords;
    std::vector<int32_t> textures;

    int32_t Count() const { return int32_t(positions.size()); }
    bool Empty() const { return positions.empty(); }
    void Clear();
    // Releases the storage as well.
    void Free();
    // x' = sx x + tx, y' = sy y + ty for every position.
    void Transform(double sx, double sy, double tx, double ty);
    // Appends a copy of other transformed as above.
    void Append(const ImageMesh& other, double sx, double sy, double tx, double ty);
    // Reverses the winding of every triangle (first and third corner swap, with their texture
    // coordinates).
    void SwapFirstAndThird();
    // Twice the signed area of the first triangle's winding, negated: below 0 when it winds
    // against the sprite's own order.
    bool FirstWindsBackwards() const;
    // The part of the mesh inside x0..x1, y0..y1 into out; false, with out empty, when the
    // clipper refuses.
    bool ClipTo(double x0, double y0, double x1, double y1, ImageMesh& out) const;
};
