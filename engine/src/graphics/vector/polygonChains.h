// Loose line segments (an SVG outline cut into pieces) put in drawing order: chained end to
// start, each chain starting at its lowest point, and straight runs merged.
#pragma once

#include "core/math/shapes2d.h"

// Reorders and re-orients the segments in place so that each one starts where the one before
// it ended. A chain starts at the point with the largest y (then the largest x) among the
// segments left; where several segments leave a point, the one turning least is taken. True
// when the segments form exactly one closed chain with no choice at any point.
bool chainSegments(Segment2d* segments, int count);

// Merges runs of consecutive segments of exactly the same direction; the last and the first
// segment are never merged. The count shrinks accordingly.
void mergeCollinearSegments(Segment2d* segments, int* count);
