/*
 * Frees or copies a shape's four arrays together with the piece count and origin that describe
 * them, so a new field belongs in both.
 */
#include "ArraySet4.h"

void ArraySet4::Free()
{
    segments.Free();
    triangles.Free();
    outline.Free();
    pieceOutlines.Free();
    pieceCount = 0;
    originX = originY = 0;
}

void ArraySet4::Assign(const ArraySet4& other)
{
    segments.Assign(other.segments);
    triangles.Assign(other.triangles);
    outline.Assign(other.outline);
    pieceOutlines.Assign(other.pieceOutlines);
    pieceCount = other.pieceCount;
    originX = other.originX;
    originY = other.originY;
}
