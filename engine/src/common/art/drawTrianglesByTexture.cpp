/*
 * Splits the vertices into runs of equal neighbouring keys and draws each run with one call.
 */
#include "drawTrianglesByTexture.h"

#include "graphics/gles/cp_3d.h"

bool drawTrianglesByTexture(const int* keys, const double* positions, const double* texCoords, int count, double r,
                            double g, double b, double a)
{
    bool ok = true;
    for (int start = 0; start < count;) {
        int end = start + 1;
        while (end < count && keys[end] == keys[start])
            ++end;
        // The call stands before the && so that an earlier failure does not keep later runs from
        // being drawn.
        ok = cp_3d_drawTriangles(keys[start], texCoords + 2 * start, positions + 2 * start, end - start, r, g, b, a) &&
             ok;
        start = end;
    }
    return ok;
}
