// SVG drawings (glyph fonts, images, vector outlines): the parser's shapes stay within a bound of
// the text's size, the cost reckoned before drawing within one of the picture's, drawing them
// stays inside a pixel buffer of exactly its size, and their outlines keep within the segment
// limit. The input is also read as bare path data (up to its first zero byte): the document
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

    constexpr int side = 24;
    // The cost reckoned before a picture is drawn stays within every painted pass over every
    // row and every point, whatever the shapes' numbers are.
    fuzzRequire(svgDrawCost(document, 1, side, side) <=
                    2 * (document.shapes.size() * uint64_t(side + 1) * (side + 2) + points),
                "the drawing cost is bounded by the picture");
    const std::unique_ptr<uint8_t[]> pixels(new uint8_t[side * side * 4]());
    rasterizeSvg(document, 0, 0, 1, pixels.get(), side, side, side * 4);
    const float largest = std::max(document.width, document.height);
    if (std::isfinite(largest) && largest > 0)
        rasterizeSvg(document, 0.5f, 0.5f, float(side) / largest, pixels.get(), side, side, side * 4);
    return 0;
}
