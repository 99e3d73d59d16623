/*
 * Decides whether two rectangles overlap, builds their intersection, and clips a box against a
 * window, on bare corner coordinates with no shared state. The integer code counts pixels, so a
 * width is right - left + 1, while the double versions take plain lengths. Results of the
 * intersections and the clipping go out through pointers, which must be valid.
 */
#include "rects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool rectsOverlap(int left1, int top1, int right1, int bottom1, int left2, int top2, int right2, int bottom2)
{
    const int w1 = right1 - left1 + 1;
    const int h1 = bottom1 - top1 + 1;
    const int w2 = right2 - left2 + 1;
    const int h2 = bottom2 - top2 + 1;
    // Overlap is judged by centre distance against half the summed sizes. Columns 0..9 and 10..19
    // have centres 5 and 15: 10 <= 10, so neighbours count as overlapping, while 11..20 gives 11
    // and does not.
    const int dx = std::abs((left1 + w1 / 2) - (left2 + w2 / 2));
    const int dy = std::abs((top1 + h1 / 2) - (top2 + h2 / 2));
    if (dx <= (w1 + w2) / 2 && dy <= (h1 + h2) / 2)
        return true;
    // For a second rectangle of non-negative size the test above already covers this one; it can
    // only decide when the second is inverted.
    return dx < w1 / 2 && dy < h1 / 2;
}

bool rectsOverlapF(double left1, double top1, double right1, double bottom1, double left2, double top2,
                   double right2, double bottom2)
{
    const double hw1 = (right1 - left1) * 0.5;
    const double hh1 = (bottom1 - top1) * 0.5;
    const double hw2 = (right2 - left2) * 0.5;
    const double hh2 = (bottom2 - top2) * 0.5;
    const double dx = std::fabs((left1 + hw1) - (left2 + hw2));
    const double dy = std::fabs((top1 + hh1) - (top2 + hh2));
    if (dx <= ((right1 - left1) + (right2 - left2)) * 0.5 && dy <= ((bottom1 - top1) + (bottom2 - top2)) * 0.5)
        return true;
    return dx < hw1 && dy < hh1;
}

void rectIntersection(IntPoint topLeft1, IntPoint bottomRight1, IntPoint topLeft2, IntPoint bottomRight2,
                      IntPoint* topLeft, IntPoint* bottomRight)
{
    *topLeft = {std::max(topLeft1.x, topLeft2.x), std::max(topLeft1.y, topLeft2.y)};
    *bottomRight = {std::min(bottomRight1.x, bottomRight2.x), std::min(bottomRight1.y, bottomRight2.y)};
}

void rectIntersectionF(double left1, double top1, double right1, double bottom1, double left2, double top2,
                       double right2, double bottom2, double* left, double* top, double* right, double* bottom)
{
    *left = std::max(left1, left2);
    *top = std::max(top1, top2);
    *right = std::min(right1, right2);
    *bottom = std::min(bottom1, bottom2);
}

bool clipBlitRect(IntPoint winTopLeft, IntPoint winBottomRight, int x, int y, int width, int height, int* outX,
                  int* outY, int* offX, int* offY, int* visW, int* visH)
{
    // The window's far corner is inclusive but x + width is one past the box, hence < on one side
    // and <= on the other.
    if (winBottomRight.x < x || x + width <= winTopLeft.x || winBottomRight.y < y || y + height <= winTopLeft.y)
        return false;
    int ox = 0;
    int oy = 0;
    int vw = width;
    int vh = height;
    int vx = x;
    int vy = y;
    if (winTopLeft.x > x) {
        ox = winTopLeft.x - x;
        vw -= ox;
        vx = winTopLeft.x;
    }
    if (winTopLeft.y > y) {
        oy = winTopLeft.y - y;
        vh -= oy;
        vy = winTopLeft.y;
    }
    // Both sides may be cut from the same width. A box at x 90, 20 wide, in a window ending at 99
    // reaches 109 and loses 10.
    if (x + width - 1 > winBottomRight.x)
        vw -= x + width - 1 - winBottomRight.x;
    if (y + height - 1 > winBottomRight.y)
        vh -= y + height - 1 - winBottomRight.y;
    *outX = vx;
    *outY = vy;
    *offX = ox;
    *offY = oy;
    *visW = vw;
    *visH = vh;
    // An empty box inside the window gets this far: it returns false with the outputs written.
    return vw >= 1 && vh >= 1;
}
