// A linear colour gradient over a rectangle turned into coloured triangles: a base colour, a
// list of colour stops at positions 0..1 and a direction. The scripted gradient object embeds
// one and rebuilds it whenever its size, colours, stops or direction change.
#pragma once

#include "core/Color.h"
#include "core/containers/DynArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GradientGeometry {
public:
    struct Stop {
        double position;
        Color color;
    };
    // Where position 0 lies: 1 the right edge, 2 the bottom, 3 the left; any other the top.
    enum Direction : int32_t { TopToBottom = 0, RightToLeft = 1, BottomToTop = 2, LeftToRight = 3 };
    // Stops an owner keeps, each a band of two triangles drawn every frame: a real gradient
    // has a handful.
    static constexpr size_t kMaxStops = 256;

    GradientGeometry() = default;
    GradientGeometry(const GradientGeometry&) = delete;
    GradientGeometry& operator=(const GradientGeometry&) = delete;

    void Reset();
    void Clear();
    void CopyFrom(const GradientGeometry& other);
    void SetSize(int32_t newWidth, int32_t newHeight);
    // Ascending by position (unsorted stops give overlapping bands), by selection with swaps:
    // stops of one position need not keep the order given. At most kMaxStops, so the square
    // of the count stays small.
    void SortStops();
    // One band of two triangles from each stop to the next; the base colour before the first
    // stop and after the last.
    void Build();

    int32_t width = 0, height = 0;
    Color baseColor;
    std::vector<Stop> stops;
    int32_t direction = TopToBottom;
    // count is the number of triangles built.
    DynArray48 triangles;
    // Three packed colours per triangle, one per vertex.
    DynArrayInt triangleColors;

private:
    Point2d endA(double p) const;
    Point2d endB(double p) const;
    void band(double p0, uint32_t c0, double p1, uint32_t c1);
};
