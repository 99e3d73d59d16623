// SVG drawings (glyph fonts, images): the parser's shapes stay within a bound of the text's
// size, and drawing them stays inside a pixel buffer of exactly its size.
#include "graphics/SvgDocument.h"
#include "graphics/SvgRasterizer.h"

#include "fuzz/fuzzing.h"

#include <cmath>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SvgDocument document;
    if (!parseSvg(reinterpret_cast<const char*>(data), size, document))
        return 0;
    size_t points = 0;
    for (const SvgShape& shape : document.shapes)
        for (const SvgPath& path : shape.paths)
            points += path.points.size();
    fuzzRequire(points <= size * 16 + 64, "the shapes stay within a bound of the text");

    constexpr int side = 24;
    const std::unique_ptr<uint8_t[]> pixels(new uint8_t[side * side * 4]());
    rasterizeSvg(document, 0, 0, 1, pixels.get(), side, side, side * 4);
    const float largest = std::max(document.width, document.height);
    if (std::isfinite(largest) && largest > 0)
        rasterizeSvg(document, 0.5f, 0.5f, float(side) / largest, pixels.get(), side, side, side * 4);
    return 0;
}
