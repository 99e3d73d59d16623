/*
 * Drawing and its cost estimate walk the shapes in the same order, pass by pass, skip what
 * svgPaints refuses and send the rest through addSvgPassEdges: svgDrawCost into a tally,
 * rasterizeSvg into a coverage whose Render hands back rows to blend. A change to one loop needs
 * the same change in the other, or the estimate no longer describes the drawing. A target that
 * cannot be drawn costs 0 steps in both.
 */
#include "SvgRasterizer.h"

#include "graphics/svg/svgPassEdges.h"
#include "graphics/svg/svgScanline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Source-over on straight alpha: the weighted colours are divided by the resulting alpha. Red 255
// at alpha 0.5 over opaque black gives oa = 1 and 127.5 + 0.5, stored as 128.
void blendPixel(uint8_t* p, const SvgPaint& paint, float alpha)
{
    const float da = p[3] / 255.0f;
    const float oa = alpha + da * (1 - alpha);
    // Both layers are fully transparent; going on would divide by zero.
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

bool drawable(float tx, float ty, float scale, int width, int height)
{
    return width > 0 && height > 0 && std::isfinite(scale) && std::isfinite(tx) && std::isfinite(ty);
}

} // namespace

uint64_t svgDrawCost(const SvgDocument& document, float tx, float ty, float scale, int width, int height,
                     uint64_t limit)
{
    if (!drawable(tx, ty, scale, width, height))
        return 0;
    uint64_t steps = 0;
    std::vector<int64_t> starts(size_t(height) * kSvgSubsamples + 1);
    for (const SvgShape& shape : document.shapes)
        for (const SvgPass pass : kSvgPasses) {
            if (!svgPaints(shape, pass))
                continue;
            SvgEdgeTally tally(width, height, steps, limit, starts);
            addSvgPassEdges(tally, shape, pass, tx, ty, scale);
            steps += tally.RenderSteps();
            // The partial sum is already past the limit, which is all the caller needs to refuse.
            if (steps > limit)
                return steps;
        }
    return steps;
}

uint64_t rasterizeSvg(const SvgDocument& document, float tx, float ty, float scale, uint8_t* pixels, int width,
                      int height, int pitch)
{
    if (!pixels || !drawable(tx, ty, scale, width, height))
        return 0;
    uint64_t steps = 0;
    for (const SvgShape& shape : document.shapes)
        for (const SvgPass pass : kSvgPasses) {
            if (!svgPaints(shape, pass))
                continue;
            SvgCoverage coverage(width, height, steps);
            addSvgPassEdges(coverage, shape, pass, tx, ty, scale);
            const SvgPaint& paint = pass == SvgPass::Fill ? shape.fill : shape.stroke;
            // Opacity is applied to fill and stroke separately, so a translucent stroke shows the
            // fill beneath it.
            const float base = paint.a / 255.0f * shape.opacity;
            const bool evenOdd = pass == SvgPass::Fill && shape.fillRule == SvgFillRule::EvenOdd;
            coverage.Render(evenOdd, [&](int row, int minX, int maxX, const float* covered) {
                uint8_t* line = pixels + size_t(row) * size_t(pitch);
                for (int x = minX; x <= maxX; ++x)
                    if (covered[x] > 0.001f)
                        blendPixel(line + size_t(x) * 4, paint, base * covered[x]);
            });
        }
    return steps;
}
