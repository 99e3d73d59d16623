/*
 * Frees all thirty arrays; the loop bound must match the header's array sizes.
 */
#include "ArraySet30.h"

void ArraySet30::FreeArrays()
{
    for (int i = 0; i < 10; ++i) {
        points[i].Free();
        segments[i].Free();
        triangles[i].Free();
    }
}
