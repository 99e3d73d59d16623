#include "SvgRasterizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sub-scanlines per pixel row; the horizontal coverage of each is exact.
constexpr int kSubsamples = 5;
// Curves are flattened to within a quarter of a pixel.
constexpr float kTolerance = 0.25f;
constexpr int kMaxRasterFlattenLevel = 10;

struct Edge {
    float x0, y0, x1, y1; // y0 < y1
    int dir;
    float Crossing(float y) const { return x0 + (x1 - x0) * (y - y0) / (y1 - y0); }
};

using SvgPolygon = std::vector<SvgPoint>;

class Coverage {
public:
    Coverage(int w, int h) : width(w), height(h) {}

    void AddPolygon(const SvgPolygon& poly)
    {
        for (size_t i = 0; i < poly.size(); ++i) {
            const SvgPoint a = poly[i], b = poly[(i + 1) % poly.size()];
            if (a.y == b.y || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
                !std::isfinite(b.y))
                continue;
            if (a.y < b.y)
                edges.push_back({a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    }

    // Calls blend(x, y, coverage 0..1) for every pixel the polygons touch.
    template <typename Blend>
    void Render(bool evenOdd, Blend&& blend)
    {
        if (edges.empty() || width <= 0 || height <= 0)
            return;
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
        float minY = edges.front().y0, maxY = edges.front().y1;
        for (const Edge& e : edges)
            maxY = std::max(maxY, e.y1);
        // Clamped as floats: a coordinate far off the image is beyond any int.
        const int firstRow = int(std::clamp(std::floor(minY), 0.0f, float(height)));
        const int lastRow = int(std::clamp(std::ceil(maxY), -1.0f, float(height - 1)));
        std::vector<float> partial(size_t(width) + 2), spans(size_t(width) + 2);
        std::vector<const Edge*> active;
        std::vector<std::pair<float, int>> crossings;
        size_t next = 0;
        for (int row = firstRow; row <= lastRow; ++row) {
            std::fill(partial.begin(), partial.end(), 0.0f);
            std::fill(spans.begin(), spans.end(), 0.0f);
            int minX = width, maxX = -1;
            for (int s = 0; s < kSubsamples; ++s) {
                const float y = float(row) + (float(s) + 0.5f) / kSubsamples;
                while (next < edges.size() && edges[next].y0 <= y)
                    active.push_back(&edges[next++]);
                active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= y; }),
                             active.end());
                crossings.clear();
                for (const Edge* e : active)
                    if (e->y0 <= y)
                        crossings.emplace_back(e->Crossing(y), e->dir);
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
            float running = 0;
            for (int x = 0; x <= maxX; ++x) {
                running += spans[size_t(x)];
                if (x < minX)
                    continue;
                const float c = std::min(1.0f, running + partial[size_t(x)]);
                if (c > 0.001f)
                    blend(x, row, c);
            }
        }
    }

private:
    void addSpan(float xa, float xb, std::vector<float>& partial, std::vector<float>& spans, int& minX, int& maxX)
    {
        const float w = float(width);
        xa = std::clamp(xa, 0.0f, w);
        xb = std::clamp(xb, 0.0f, w);
        if (xb <= xa)
            return;
        constexpr float unit = 1.0f / kSubsamples;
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

    int width, height;
    std::vector<Edge> edges;
};

// The path's points on the pixel grid, curves flattened; repeated points dropped.
SvgPolygon flatten(const SvgPath& path, float tx, float ty, float scale)
{
    SvgPolygon out;
    if (path.points.empty())
        return out;
    auto place = [&](SvgPoint p) { return SvgPoint{p.x * scale + tx, p.y * scale + ty}; };
    out.push_back(place(path.points[0]));
    std::vector<SvgPoint> pieces;
    for (size_t i = 0; i + 3 < path.points.size(); i += 3) {
        pieces.clear();
        flattenSvgCubic(place(path.points[i]), place(path.points[i + 1]), place(path.points[i + 2]),
                        place(path.points[i + 3]), kTolerance, kMaxRasterFlattenLevel, pieces);
        for (const SvgPoint& p : pieces)
            if (p.x != out.back().x || p.y != out.back().y)
                out.push_back(p);
    }
    return out;
}

float signedArea(const SvgPolygon& p)
{
    double area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const SvgPoint a = p[i], b = p[(i + 1) % p.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return float(area / 2);
}

// Every piece of a stroke turns the same way, so the non-zero rule unites them.
void addOriented(Coverage& coverage, SvgPolygon poly)
{
    if (signedArea(poly) < 0)
        std::reverse(poly.begin(), poly.end());
    coverage.AddPolygon(poly);
}

void addDisc(Coverage& coverage, SvgPoint c, float r)
{
    const int n = int(std::clamp(std::ceil(r * 2), 8.0f, 64.0f));
    SvgPolygon disc;
    for (int i = 0; i < n; ++i) {
        const float a = float(i) * 2 * float(M_PI) / float(n);
        disc.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    addOriented(coverage, std::move(disc));
}

SvgPoint unit(SvgPoint a, SvgPoint b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    return len > 0 ? SvgPoint{dx / len, dy / len} : SvgPoint{1, 0};
}

void addJoin(Coverage& coverage, const SvgShape& shape, SvgPoint v, SvgPoint d0, SvgPoint d1, float hw)
{
    const float cross = d0.x * d1.y - d0.y * d1.x;
    if (std::fabs(cross) < 1e-6f && d0.x * d1.x + d0.y * d1.y > 0)
        return; // straight on
    if (shape.lineJoin == SvgLineJoin::Round) {
        addDisc(coverage, v, hw);
        return;
    }
    const float side = cross > 0 ? -1.0f : 1.0f;
    const SvgPoint n0{-d0.y * hw * side, d0.x * hw * side}, n1{-d1.y * hw * side, d1.x * hw * side};
    const SvgPoint a{v.x + n0.x, v.y + n0.y}, b{v.x + n1.x, v.y + n1.y};
    if (shape.lineJoin == SvgLineJoin::Miter) {
        const float mx = n0.x + n1.x, my = n0.y + n1.y, ml = std::sqrt(mx * mx + my * my);
        if (ml > 1e-6f) {
            const float cosHalf = (mx / ml * n0.x + my / ml * n0.y) / hw;
            if (cosHalf > 1e-6f && 1.0f / cosHalf <= shape.miterLimit) {
                const float length = hw / cosHalf;
                addOriented(coverage, {v, a, {v.x + mx / ml * length, v.y + my / ml * length}, b});
                return;
            }
        }
    }
    addOriented(coverage, {v, a, b});
}

void addStroke(Coverage& coverage, const SvgShape& shape, const SvgPath& path, float tx, float ty, float scale)
{
    SvgPolygon line = flatten(path, tx, ty, scale);
    const float hw = shape.strokeWidth * scale / 2;
    if (line.empty() || !(hw > 0))
        return;
    const bool closed = path.closed && line.size() > 2;
    if (closed && line.front().x == line.back().x && line.front().y == line.back().y)
        line.pop_back();
    if (line.size() == 1) {
        // A zero-length open subpath shows only its caps.
        if (shape.lineCap == SvgLineCap::Round)
            addDisc(coverage, line[0], hw);
        else if (shape.lineCap == SvgLineCap::Square)
            addOriented(coverage, {{line[0].x - hw, line[0].y - hw},
                                   {line[0].x + hw, line[0].y - hw},
                                   {line[0].x + hw, line[0].y + hw},
                                   {line[0].x - hw, line[0].y + hw}});
        return;
    }
    const size_t count = line.size();
    const size_t segments = closed ? count : count - 1;
    for (size_t i = 0; i < segments; ++i) {
        SvgPoint p = line[i], q = line[(i + 1) % count];
        const SvgPoint d = unit(p, q);
        if (!closed && shape.lineCap == SvgLineCap::Square) {
            if (i == 0)
                p = {p.x - d.x * hw, p.y - d.y * hw};
            if (i + 1 == segments)
                q = {q.x + d.x * hw, q.y + d.y * hw};
        }
        const SvgPoint n{-d.y * hw, d.x * hw};
        addOriented(coverage, {{p.x + n.x, p.y + n.y}, {q.x + n.x, q.y + n.y}, {q.x - n.x, q.y - n.y},
                               {p.x - n.x, p.y - n.y}});
    }
    for (size_t i = closed ? 0 : 1; i < (closed ? count : count - 1); ++i) {
        const SvgPoint prev = line[(i + count - 1) % count], v = line[i], nextPoint = line[(i + 1) % count];
        addJoin(coverage, shape, v, unit(prev, v), unit(v, nextPoint), hw);
    }
    if (!closed && shape.lineCap == SvgLineCap::Round) {
        addDisc(coverage, line.front(), hw);
        addDisc(coverage, line.back(), hw);
    }
}

void blendPixel(uint8_t* p, const SvgPaint& paint, float alpha)
{
    const float da = p[3] / 255.0f;
    const float oa = alpha + da * (1 - alpha);
    if (oa <= 0)
        return;
    auto channel = [&](uint8_t src, uint8_t dst) {
        const float v = (src * alpha + dst * da * (1 - alpha)) / oa;
        return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
    };
    p[0] = channel(paint.r, p[0]);
    p[1] = channel(paint.g, p[1]);
    p[2] = channel(paint.b, p[2]);
    p[3] = uint8_t(std::clamp(oa * 255.0f + 0.5f, 0.0f, 255.0f));
}

} // namespace

uint64_t svgDrawCost(const SvgDocument& document, float scale, int width, int height)
{
    if (width <= 0 || height <= 0 || !std::isfinite(scale))
        return 0;
    uint64_t cost = 0;
    for (const SvgShape& shape : document.shapes) {
        const int passes = int(!shape.fill.none) + int(!shape.stroke.none && shape.strokeWidth > 0);
        if (!shape.visible || shape.opacity <= 0 || passes == 0)
            continue;
        // A stroke reaches past the path points by no more than its width times its miter limit.
        const double reach = shape.stroke.none ? 0.0 : double(shape.strokeWidth) * std::max(1.0f, shape.miterLimit);
        const double top = std::clamp(std::floor((double(shape.bounds[1]) - reach) * scale), 0.0, double(height));
        const double bottom = std::clamp(std::ceil((double(shape.bounds[3]) + reach) * scale), 0.0, double(height));
        uint64_t points = 0;
        for (const SvgPath& path : shape.paths)
            points += path.points.size();
        cost += uint64_t(passes) * ((uint64_t(bottom - top) + 1) * (uint64_t(width) + 2) + points);
    }
    return cost;
}

void rasterizeSvg(const SvgDocument& document, float tx, float ty, float scale, uint8_t* pixels, int width,
                  int height, int pitch)
{
    if (!pixels || width <= 0 || height <= 0 || !std::isfinite(scale) || !std::isfinite(tx) || !std::isfinite(ty))
        return;
    for (const SvgShape& shape : document.shapes) {
        if (!shape.visible || shape.opacity <= 0)
            continue;
        auto paint = [&](const SvgPaint& p, Coverage& coverage, bool evenOdd) {
            const float base = p.a / 255.0f * shape.opacity;
            coverage.Render(evenOdd, [&](int x, int y, float c) {
                blendPixel(pixels + size_t(y) * size_t(pitch) + size_t(x) * 4, p, base * c);
            });
        };
        if (!shape.fill.none) {
            Coverage coverage(width, height);
            for (const SvgPath& path : shape.paths) {
                const SvgPolygon poly = flatten(path, tx, ty, scale);
                if (poly.size() > 2)
                    coverage.AddPolygon(poly);
            }
            paint(shape.fill, coverage, shape.fillRule == SvgFillRule::EvenOdd);
        }
        if (!shape.stroke.none && shape.strokeWidth > 0) {
            Coverage coverage(width, height);
            for (const SvgPath& path : shape.paths)
                addStroke(coverage, shape, path, tx, ty, scale);
            paint(shape.stroke, coverage, false);
        }
    }
}
