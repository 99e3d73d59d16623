// Rectangle overlap, intersection and the clipping of a box against a window that every
// software copy uses. Integer rectangles have inclusive corners.
#pragma once

#include <cstdint>

struct IntPoint {
    int32_t x;
    int32_t y;
};

// Rectangles that only share an edge line (adjacent pixels) overlap.
bool rectsOverlap(int left1, int top1, int right1, int bottom1, int left2, int top2, int right2, int bottom2);
bool rectsOverlapF(double left1, double top1, double right1, double bottom1, double left2, double top2,
                   double right2, double bottom2);

// The result may be empty (right < left); callers test it.
void rectIntersection(IntPoint topLeft1, IntPoint bottomRight1, IntPoint topLeft2, IntPoint bottomRight2,
                      IntPoint* topLeft, IntPoint* bottomRight);
void rectIntersectionF(double left1, double top1, double right1, double bottom1, double left2, double top2,
                       double right2, double bottom2, double* left, double* top, double* right, double* bottom);

// Clips the box (x, y, width, height) to the inclusive window. On true, (outX, outY) is the
// visible position, (offX, offY) how far into the box it starts, visW x visH its size. A box
// wholly outside leaves every output untouched.
bool clipBlitRect(IntPoint winTopLeft, IntPoint winBottomRight, int x, int y, int width, int height, int* outX,
                  int* outY, int* offX, int* offY, int* visW, int* visH);
