#include "svgScanline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

SvgRowSpan svgRowSpan(float minY, float maxY, int height)
{
    // Clamped as floats: a coordinate far off the image is beyond any int.
    return {int(std::clamp(std::floor(minY), 0.0f, float(height))),
            int(std::clamp(std::ceil(maxY), -1.0f, float(height - 1)))};
}

void SvgEdgeSink::AddPolygon(const SvgPolygon& poly)
{
    Spend(poly.size());
    for (size_t i = 0; i < poly.size(); ++i) {
        const SvgPoint a = poly[i], b = poly[(i + 1) % poly.size()];
        if (a.y == b.y || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
            continue;
        if (a.y < b.y)
            AddEdge({a.x, a.y, b.x, b.y, 1});
        else
            AddEdge({b.x, b.y, a.x, a.y, -1});
    }
}

void SvgCoverage::Render(bool evenOdd, const RowBlend& blend)
{
    if (edges.empty() || width <= 0 || height <= 0)
        return;
    std::sort(edges.begin(), edges.end(), [](const SvgEdge& a, const SvgEdge& b) { return a.y0 < b.y0; });
    Spend(svgSortSteps(edges.size()));
    float maxY = edges.front().y1;
    for (const SvgEdge& e : edges)
        maxY = std::max(maxY, e.y1);
    const SvgRowSpan rows = svgRowSpan(edges.front().y0, maxY, height);
    // Only the pixels a row's spans reach are summed, and cleared again after it.
    std::vector<float> partial(size_t(width) + 2), spans(size_t(width) + 2);
    std::vector<float> covered(static_cast<size_t>(width));
    std::vector<const SvgEdge*> active;
    std::vector<std::pair<float, int>> crossings;
    size_t next = 0;
    for (int row = rows.first; row <= rows.last; ++row) {
        Spend(1);
        int minX = width, maxX = -1;
        for (int s = 0; s < kSvgSubsamples; ++s) {
            const float y = float(row) + (float(s) + 0.5f) / kSvgSubsamples;
            for (; next < edges.size() && edges[next].y0 <= y; ++next) {
                active.push_back(&edges[next]);
                Spend(1);
            }
            Spend(active.size());
            active.erase(std::remove_if(active.begin(), active.end(), [&](const SvgEdge* e) { return e->y1 <= y; }),
                         active.end());
            crossings.clear();
            for (const SvgEdge* e : active)
                if (e->y0 <= y)
                    crossings.emplace_back(e->Crossing(y), e->dir);
            // Every edge left active crosses the sub-row: the tally reckons with exactly these.
            Spend(crossings.size() * (2 + uint64_t(std::bit_width(crossings.size()))));
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                const bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
                if (inside)
                    addSpan(crossings[i].first, crossings[i + 1].first, partial, spans, minX, maxX);
            }
        }
        if (maxX < minX)
            continue;
        Spend(kSvgPixelSteps * uint64_t(maxX - minX + 1));
        float running = 0;
        for (int x = minX; x <= maxX; ++x) {
            running += spans[size_t(x)];
            covered[size_t(x)] = std::min(1.0f, running + partial[size_t(x)]);
        }
        blend(row, minX, maxX, covered.data());
        std::fill(partial.begin() + minX, partial.begin() + maxX + 2, 0.0f);
        std::fill(spans.begin() + minX, spans.begin() + maxX + 2, 0.0f);
    }
}

void SvgCoverage::addSpan(float xa, float xb, std::vector<float>& partial, std::vector<float>& spans, int& minX,
                          int& maxX) const
{
    const float w = float(width);
    xa = std::clamp(xa, 0.0f, w);
    xb = std::clamp(xb, 0.0f, w);
    if (!(xb > xa)) // a crossing of edges far off the picture can be no number
        return;
    constexpr float unit = 1.0f / kSvgSubsamples;
    const int ia = int(xa), ib = int(xb);
    minX = std::min(minX, ia);
    maxX = std::max(maxX, std::min(ib, width - 1));
    if (ia == ib) {
        partial[size_t(ia)] += (xb - xa) * unit;
        return;
    }
    partial[size_t(ia)] += (float(ia + 1) - xa) * unit;
    // Whole pixels ia + 1 .. ib - 1 through the running sum.
    spans[size_t(ia + 1)] += unit;
    spans[size_t(ib)] -= unit;
    if (ib < width)
        partial[size_t(ib)] += (xb - float(ib)) * unit;
}

void SvgEdgeTally::AddEdge(const SvgEdge& edge)
{
    minY = edges == 0 ? edge.y0 : std::min(minY, edge.y0);
    maxY = edges == 0 ? edge.y1 : std::max(maxY, edge.y1);
    minX = edges == 0 ? std::min(edge.x0, edge.x1) : std::min({minX, edge.x0, edge.x1});
    maxX = edges == 0 ? std::max(edge.x0, edge.x1) : std::max({maxX, edge.x0, edge.x1});
    ++edges;
    pending += 2;
    // Sub-row k samples y = (k + 0.5) / kSvgSubsamples; the edge crosses those with
    // y0 <= y < y1, and one more on either side covers the rounding of the coverage's floats.
    const double last = double(height) * kSvgSubsamples;
    const double from = std::clamp(std::floor(double(edge.y0) * kSvgSubsamples - 0.5), 0.0, last);
    const double to = std::clamp(std::ceil(double(edge.y1) * kSvgSubsamples - 0.5) + 1, 0.0, last);
    if (to <= from)
        return;
    // Of the sub-rows counted, all but the outer two are sure to be walked, at three steps a crossing or more.
    pending += 3 * uint64_t(std::max(0.0, to - from - 2));
    ++starts[size_t(from)];
    --starts[size_t(to)];
    touchedFrom = std::min(touchedFrom, size_t(from));
    touchedTo = std::max(touchedTo, size_t(to));
}

uint64_t SvgEdgeTally::RenderSteps()
{
    if (edges == 0 || width <= 0 || height <= 0)
        return 0;
    // Sorted by their tops, and each one let into the active edges and out again.
    uint64_t total = svgSortSteps(edges) + 2 * edges;
    const SvgRowSpan rows = svgRowSpan(minY, maxY, height);
    if (rows.last >= rows.first) {
        // Crossings lie between their edge's ends; a pixel more on either side for rounding.
        const double left = std::clamp(std::floor(double(minX)) - 1, 0.0, double(width - 1));
        const double right = std::clamp(std::ceil(double(maxX)) + 1, 0.0, double(width - 1));
        total += uint64_t(rows.last - rows.first + 1) * (1 + kSvgPixelSteps * uint64_t(right - left + 1));
        const size_t first = size_t(rows.first) * kSvgSubsamples, end = size_t(rows.last + 1) * kSvgSubsamples;
        int64_t crossing = 0;
        for (size_t k = touchedFrom; k < std::min(end, touchedTo); ++k) {
            crossing += starts[k];
            if (k >= first)
                total += uint64_t(crossing) * (3 + uint64_t(std::bit_width(uint64_t(crossing))));
        }
    }
    if (touchedFrom <= touchedTo)
        std::fill(starts.begin() + ptrdiff_t(touchedFrom), starts.begin() + ptrdiff_t(touchedTo) + 1, 0);
    return total;
}
