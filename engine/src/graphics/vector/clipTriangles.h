// Clipping of textured, per-vertex-coloured triangle lists to an axis-aligned rectangle, for
// text and shapes that must not draw outside their box.
#pragma once

#include "core/math/shapes2d.h"

#include <cstdint>

// The output room clipTrianglesToRect asks for: count x 2^power triangles (power 4 gives the 16
// pieces per source triangle that the clipper requires).
int clipOutputCapacity(int count, int power);

// Clips each triangle to x1..x2, y1..y2 (compared in single precision) and writes the pieces
// as triangles. A piece keeps its source triangle's key (keys are read keyStride ints apart)
// and the source's three vertex colours in vertex order (four bytes per vertex); its texture
// coordinates are interpolated within the source triangle. False, writing nothing, when a
// capacity (in triangles; outColors must hold 3 x keyCapacity colours) is below 16 x count;
// an empty input gives *outCount 0 and true. Without colours (null) outColors is not written.
bool clipTrianglesToRect(const Triangle2d* positions, const Triangle2d* texCoords, const int32_t* keys, int keyStride,
                         const int32_t* colors, int count, int* outCount, Triangle2d* outPositions, double x1,
                         double y1, double x2, double y2, int positionCapacity, Triangle2d* outTexCoords,
                         int texCoordCapacity, int32_t* outKeys, int keyCapacity, int32_t* outColors);
