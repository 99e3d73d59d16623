/*
 * Resizes, copies and frees the four arrays of a triangle list together, so that they describe the
 * same triangles.
 */
#include "TextMesh.h"

void TextMesh::Resize(int64_t triangles)
{
    positions.Resize(triangles);
    texCoords.Resize(triangles);
    keys.Resize(triangles);
    // Colours are per vertex: 2 triangles take 6 entries.
    colors.Resize(3 * triangles);
}

void TextMesh::Assign(const TextMesh& other)
{
    positions.AssignUsed(other.positions);
    texCoords.AssignUsed(other.texCoords);
    keys.AssignUsed(other.keys);
    colors.AssignUsed(other.colors);
}

void TextMesh::Free()
{
    positions.Free();
    texCoords.Free();
    keys.Free();
    colors.Free();
}
