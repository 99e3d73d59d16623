// The scanline fill under the SVG rasteriser. The edges of one painted pass (a shape's fill or
// its stroke) go into a sink: a coverage keeps them and covers pixels with them, counting the
// steps as it takes them; a tally keeps only how many edges cross each sub-row and reckons
// from that, before any pixel is drawn, the steps the coverage would take. Both count the
// making of the edges alike, since the same code makes them.
#pragma once

#include "graphics/svg/SvgDocument.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// Sub-scanlines per pixel row; the horizontal coverage of each is exact.
constexpr int kSvgSubsamples = 5;

// What the work weighs in steps (a nanosecond or a few of one core each): one crossing of a
// sub-row found, sorted or filled is a step, and these weigh more.
constexpr uint64_t kSvgPixelSteps = 5; // one pixel of a row summed, blended and cleared
constexpr uint64_t kSvgPieceSteps = 4; // one point a curve is flattened to (two pieces weighed)
constexpr uint64_t kSvgTurnSteps = 16; // one point of a round join or cap, a sine and a cosine

struct SvgEdge {
    float x0, y0, x1, y1; // y0 < y1
    int dir;
    float Crossing(float y) const { return x0 + (x1 - x0) * (y - y0) / (y1 - y0); }
};

using SvgPolygon = std::vector<SvgPoint>;

// Steps of sorting n items.
inline uint64_t svgSortSteps(uint64_t n)
{
    return n * uint64_t(std::bit_width(n));
}

// The rows a pass walks (none when last < first): from the top of its edges to their bottom,
// within the picture.
struct SvgRowSpan {
    int first, last;
};
SvgRowSpan svgRowSpan(float minY, float maxY, int height);

class SvgEdgeSink {
public:
    SvgEdgeSink(uint64_t& steps, uint64_t limit) : steps(steps), limit(limit) {}
    virtual ~SvgEdgeSink() = default;
    SvgEdgeSink(const SvgEdgeSink&) = delete;
    SvgEdgeSink& operator=(const SvgEdgeSink&) = delete;

    // The edges of a closed polygon; flat ones and ones with an end off the number line are
    // left out.
    void AddPolygon(const SvgPolygon& poly);
    void Spend(uint64_t n) { steps += n; }
    // Past its limit a reckoning already refuses the picture: the makers of edges stop.
    bool Exhausted() const { return steps + Pending() > limit; }

protected:
    virtual void AddEdge(const SvgEdge& edge) = 0;
    // Steps the edges made so far are sure to cost once the pass is drawn.
    virtual uint64_t Pending() const { return 0; }
    uint64_t& steps;

private:
    uint64_t limit;
};

class SvgCoverage final : public SvgEdgeSink {
public:
    // Called for every row the edges touch: the coverage (0..1) of pixels minX..maxX.
    using RowBlend = std::function<void(int row, int minX, int maxX, const float* coverage)>;

    SvgCoverage(int width, int height, uint64_t& steps)
        : SvgEdgeSink(steps, std::numeric_limits<uint64_t>::max()), width(width), height(height)
    {
    }
    void Render(bool evenOdd, const RowBlend& blend);

protected:
    void AddEdge(const SvgEdge& edge) override { edges.push_back(edge); }

private:
    void addSpan(float xa, float xb, std::vector<float>& partial, std::vector<float>& spans, int& minX, int& maxX) const;

    int width, height;
    std::vector<SvgEdge> edges;
};

class SvgEdgeTally final : public SvgEdgeSink {
public:
    // `starts` (height x kSvgSubsamples + 1 zeros) is shared by the passes of one reckoning;
    // RenderSteps leaves it zero again.
    SvgEdgeTally(int width, int height, uint64_t& steps, uint64_t limit, std::vector<int64_t>& starts)
        : SvgEdgeSink(steps, limit), width(width), height(height), starts(starts)
    {
    }
    // At least the steps SvgCoverage::Render takes over the edges added.
    uint64_t RenderSteps();

protected:
    void AddEdge(const SvgEdge& edge) override;
    uint64_t Pending() const override { return pending; }

private:
    int width, height;
    std::vector<int64_t>& starts; // per sub-row: edges that begin to cross it minus those that end
    uint64_t edges = 0;
    uint64_t pending = 0; // at most what RenderSteps answers, so a long path is refused as it is made
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    size_t touchedFrom = std::numeric_limits<size_t>::max(), touchedTo = 0;
};
