// SVG drawings (glyph fonts, images, vector outlines): the parser's shapes stay within a bound of
// the text's size, the steps reckoned before drawing are never fewer than drawing takes, drawing
// them stays inside a pixel buffer of exactly its size, and their outlines keep within the
// segment limit. The input is also read as bare path data (up to its first zero byte): the document
// made of it always reads, with that one path and nothing else.
#include "graphics/svg/SvgDocument.h"
#include "graphics/svg/SvgRasterizer.h"
#include "graphics/svg/SvgWriter.h"
#include "graphics/svg/svgOutline.h"

#include "fuzz/fuzzing.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

void checkOutlines(const uint8_t* data, size_t size)
{
    DynArray32 segments;
    if (parseSVGSegments(segments, reinterpret_cast<const char*>(data), size, nullptr, nullptr, 0.25))
        fuzzRequire(segments.count >= 0 && segments.count <= kMaxOutlineSegments, "outlines keep within the limit");

    const std::string pathData(reinterpret_cast<const char*>(data), size); // up to the first zero byte
    if (pathData.c_str()[0] == '\0')
        return;
    SvgWriter writer;
    writer.AddPath(pathData.c_str());
    std::string text;
    writer.WriteDocument(text, -1, -1);
    SvgDocument document;
    fuzzRequire(parseSvg(text.data(), text.size(), document) && document.shapes.size() <= 1,
                "path data makes a document of that one path");
    fuzzRequire(loadSVGPathText(segments, pathData.c_str(), 0.25), "path data always reads");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkOutlines(data, size);
    SvgDocument document;
    if (!parseSvg(reinterpret_cast<const char*>(data), size, document))
        return 0;
    size_t points = 0;
    for (const SvgShape& shape : document.shapes)
        for (const SvgPath& path : shape.paths)
            points += path.points.size();
    fuzzRequire(points <= size * 16 + 64, "the shapes stay within a bound of the text");

    // Reckoned as the loader reckons a picture, stopped at the allowance: a reckoning within it
    // is whole, and drawing never takes more steps than reckoned.
    auto reckon = [&](float offset, float scale, int width, int height) {
        const uint64_t reckoned = svgDrawCost(document, offset, offset, scale, width, height, kMaxSvgDrawSteps);
        if (reckoned <= kMaxSvgDrawSteps)
            fuzzRequire(reckoned == svgDrawCost(document, offset, offset, scale, width, height),
                        "a reckoning within the allowance is whole");
        return reckoned;
    };
    constexpr int side = 24;
    const std::unique_ptr<uint8_t[]> pixels(new uint8_t[side * side * 4]());
    auto draw = [&](float offset, float scale) {
        const uint64_t reckoned = reckon(offset, scale, side, side);
        if (reckoned <= kMaxSvgDrawSteps)
            fuzzRequire(rasterizeSvg(document, offset, offset, scale, pixels.get(), side, side, side * 4) <= reckoned,
                        "drawing takes no more steps than reckoned");
    };
    draw(0, 1);
    const float largest = std::max(document.width, document.height);
    if (std::isfinite(largest) && largest > 0)
        draw(0.5f, float(side) / largest);
    // At its own size, as the game would load it (not drawn: the sizes can be thousands).
    if (document.width >= 1 && document.height >= 1 && document.width <= 8192 && document.height <= 8192)
        reckon(0, 1, int(std::ceil(document.width)), int(std::ceil(document.height)));
    return 0;
}
