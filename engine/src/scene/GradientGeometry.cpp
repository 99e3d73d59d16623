/*
 * Turns the stop list into bands of two triangles laid edge to edge, each vertex with its own
 * packed colour. The setters and copying never rebuild: after a change to size, colours, stops or
 * direction the old triangles stay until Build runs. SortStops has to come before Build, which
 * walks the list once and takes it as ascending. Build fixes the array sizes, and band appends
 * into them using endA and endB for the corners.
 */
#include "GradientGeometry.h"

#include <utility>

void GradientGeometry::Reset()
{
    width = height = 0;
    baseColor = Color{};
    stops.clear();
    direction = TopToBottom;
    // Only the counts drop, so the storage stays for the next Build; Clear is the one that frees
    // it.
    triangles.count = 0;
    triangleColors.count = 0;
}

void GradientGeometry::Clear()
{
    triangles.Free();
    triangleColors.Free();
    Reset();
}

void GradientGeometry::CopyFrom(const GradientGeometry& other)
{
    if (&other == this)
        return;
    width = other.width;
    height = other.height;
    baseColor = other.baseColor;
    stops = other.stops;
    direction = other.direction;
    triangles.Assign(other.triangles);
    triangleColors.Assign(other.triangleColors);
}

void GradientGeometry::SetSize(int32_t newWidth, int32_t newHeight)
{
    width = newWidth;
    height = newHeight;
}

// Each place in turn takes, by a swap, the first stop of smallest position among those from it
// on. Stops of one position end in the order the swaps leave them, and that order picks the
// colours on either side of the sharp change they make.
void GradientGeometry::SortStops()
{
    for (size_t place = 0; place < stops.size(); ++place) {
        size_t smallest = place;
        for (size_t i = place + 1; i < stops.size(); ++i)
            if (stops[i].position < stops[smallest].position)
                smallest = i;
        std::swap(stops[place], stops[smallest]);
    }
}

// The two ends of the line across the rectangle at a position.
Point2d GradientGeometry::endA(double p) const
{
    switch (direction) {
    case RightToLeft:
        return {width - p * width, 0};
    case BottomToTop:
        return {double(width), height - p * height};
    case LeftToRight:
        return {p * width, double(height)};
    default:
        return {0, p * height};
    }
}

Point2d GradientGeometry::endB(double p) const
{
    switch (direction) {
    case RightToLeft:
        return {width - p * width, double(height)};
    case BottomToTop:
        return {0, height - p * height};
    case LeftToRight:
        return {p * width, 0};
    default:
        return {double(width), p * height};
    }
}

void GradientGeometry::band(double p0, uint32_t c0, double p1, uint32_t c1)
{
    if (triangles.count + 2 > triangles.capacity)
        return;
    const Point2d a0 = endA(p0), b0 = endB(p0), a1 = endA(p1), b1 = endB(p1);
    const int32_t t = triangles.count;
    triangles.data[t] = {a0, b0, a1};
    triangles.data[t + 1] = {a1, b0, b1};
    // Same order as the vertices above: a0, b0, a1, then a1, b0, b1.
    const uint32_t colors[6] = {c0, c0, c1, c1, c0, c1};
    for (int i = 0; i < 6; ++i)
        triangleColors.data[3 * t + i] = int32_t(colors[i]);
    triangles.count = t + 2;
    triangleColors.count = 3 * triangles.count;
}

void GradientGeometry::Build()
{
    // Room for one band per stop plus the closing one: 2 stops need 6 triangles and 18 colours.
    // band checks the triangle capacity alone, which relies on the colour array being sized to
    // three times it here.
    const int64_t needed = 2 * int64_t(stops.size()) + 2;
    if (triangles.capacity != needed)
        triangles.Resize(needed);
    if (triangleColors.capacity != 3 * needed)
        triangleColors.Resize(3 * needed);
    triangles.count = 0;
    triangleColors.count = 0;

    const uint32_t base = baseColor.ToPacked();
    uint32_t previousColor = base;
    double previousPosition = 0;
    for (const Stop& stop : stops) {
        const uint32_t color = stop.color.ToPacked();
        // A stop at 0 has no band before it; its colour simply replaces the base as the starting
        // one. Two stops sharing a later position give a band of no thickness, and the colour
        // jumps there.
        if (stop.position > 0)
            band(previousPosition, previousColor, stop.position, color);
        previousColor = color;
        previousPosition = stop.position;
    }
    // Without stops this is the only band, base colour at both ends. A last stop at 1 already
    // reaches the edge.
    if (stops.empty() || stops.back().position < 1)
        band(previousPosition, previousColor, 1, base);
}
