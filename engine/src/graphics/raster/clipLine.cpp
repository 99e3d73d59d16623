#include "clipLine.h"

namespace {

// Rounding can leave a crossing a hair outside an edge, which the next pass moves onto it; a
// segment that still has not settled after this many passes is taken as outside.
constexpr int kMaxPasses = 16;

} // namespace

bool clipLine(int& x1, int& y1, int& x2, int& y2, const ClipRect& clip)
{
    double ax = x1, ay = y1, bx = x2, by = y2;
    const double left = clip.x1, top = clip.y1, right = clip.x2, bottom = clip.y2;
    auto code = [&](double x, double y) {
        int c = y > bottom ? 1 : y < top ? 2 : 0;
        c += x > right ? 4 : x < left ? 8 : 0;
        return c;
    };
    int codeA = code(ax, ay), codeB = code(bx, by);
    for (int pass = 0; (codeA | codeB) != 0; ++pass) {
        if ((codeA & codeB) != 0 || pass == kMaxPasses)
            return false;
        const bool first = codeA != 0;
        const int c = first ? codeA : codeB;
        double x, y;
        if (c & 1) {
            x = ax + (bottom - ay) * (bx - ax) / (by - ay);
            y = bottom;
        } else if (c & 2) {
            x = ax + (top - ay) * (bx - ax) / (by - ay);
            y = top;
        } else if (c & 4) {
            y = ay + (right - ax) * (by - ay) / (bx - ax);
            x = right;
        } else {
            y = ay + (left - ax) * (by - ay) / (bx - ax);
            x = left;
        }
        if (first) {
            ax = x;
            ay = y;
            codeA = code(ax, ay);
        } else {
            bx = x;
            by = y;
            codeB = code(bx, by);
        }
    }
    // Both points now lie inside the rectangle, so they fit an int.
    x1 = int(ax);
    y1 = int(ay);
    x2 = int(bx);
    y2 = int(by);
    return true;
}
