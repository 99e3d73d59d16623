// One triangle list of text geometry in the form the drawing interface and the triangle
// clipper take: per triangle three positions and three texture coordinates (x, y doubles) and
// one texture key, and per vertex one colour of four bytes r, g, b, a in that memory order.
#pragma once

#include "core/containers/DynArray.h"

struct TextMesh {
    DynArray48 positions;
    DynArray48 texCoords;
    DynArrayIndex keys;
    DynArrayInt colors;

    TextMesh() = default;
    TextMesh(const TextMesh& other) { Assign(other); }
    TextMesh& operator=(const TextMesh& other)
    {
        Assign(other);
        return *this;
    }

    int TriangleCount() const { return positions.count; }
    // Room for n zeroed triangles (the contents are discarded); std::bad_alloc when there is
    // none (DynArray.h).
    void Resize(int64_t triangles);
    // Becomes a copy of the other's triangles.
    void Assign(const TextMesh& other);
    void Free();
};
