// The geometry of one vector shape: the line segments it was loaded from, its triangles, its
// ordered outline, the closed outlines of its convex pieces one after another (each ending
// with a repeat of its first point), how many pieces there are, and an origin that drawing
// subtracts from every point.
#pragma once

#include "DynArray.h"

#include <cstdint>

struct ArraySet4 {
    DynArray32 segments;
    DynArray48 triangles;
    DynArray16 outline;
    DynArray16 pieceOutlines;
    int32_t pieceCount = 0;
    double originX = 0;
    double originY = 0;

    // Frees the four arrays and clears the values. The set stays usable.
    void Free();
    // Empties the set; the arrays own their blocks, so this is Free.
    void Forget() { Free(); }
    void Assign(const ArraySet4& other);
};
