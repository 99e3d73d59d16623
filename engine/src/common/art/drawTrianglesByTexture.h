// Draws vertices sorted by texture (see sortByKey) in runs of one texture each.
#pragma once

// keys: the texture index of each vertex; positions and texCoords: two doubles per vertex.
// True when every draw call succeeded.
bool drawTrianglesByTexture(const int* keys, const double* positions, const double* texCoords, int count, double r,
                            double g, double b, double a);
