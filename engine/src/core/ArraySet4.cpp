/*
 * Frees or copies the four arrays of a shape member by member, together with its three values, so
 * a field added to the struct needs a line in both methods.
 */
#include "ArraySet4.h"

void ArraySet4::Free()
{
    outline.Free();
    triangles.Free();
    points.Free();
    hullPoints.Free();
    values[0] = values[1] = values[2] = 0;
}

void ArraySet4::Assign(const ArraySet4& other)
{
    outline.Assign(other.outline);
    triangles.Assign(other.triangles);
    points.Assign(other.points);
    hullPoints.Assign(other.hullPoints);
    values[0] = other.values[0];
    values[1] = other.values[1];
    values[2] = other.values[2];
}
