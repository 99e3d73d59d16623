// Scratch storage of the vector graphics and of the scripted interface root.
#pragma once

#include "DynArray.h"

struct ArraySet30 {
    DynArray16 points[10];
    DynArray32 segments[10];
    DynArray48 triangles[10];

    void FreeArrays();
};
