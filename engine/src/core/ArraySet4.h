// The geometry of one shape: its outline segments, its triangles and two point lists.
#pragma once

#include "DynArray.h"

struct ArraySet4 {
    DynArray32 outline;
    DynArray48 triangles;
    DynArray16 points;
    DynArray16 hullPoints;
    double values[3] = {0, 0, 0};

    // Frees the four arrays and clears the values. The set stays usable.
    void Free();
    // Empties the set; the arrays own their blocks, so this is Free.
    void Forget() { Free(); }
    void Assign(const ArraySet4& other);
};
