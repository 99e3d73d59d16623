// Cohen-Sutherland clipping of a segment against a clip rectangle, in doubles: the end points
// move onto the rectangle's edges where the segment crosses them and are written back
// truncated towards zero. False, leaving the points unspecified, when nothing of the segment
// is inside.
#pragma once

#include "graphics/raster/ClipRect.h"

bool clipLine(int& x1, int& y1, int& x2, int& y2, const ClipRect& clip);
