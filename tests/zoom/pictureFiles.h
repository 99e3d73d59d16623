// Picture files for the tests of what pictures cost: a drawing of a given cost and plain
// raster pictures.
#pragma once

#include "graphics/images/Image.h"
#include "graphics/svg/SvgDocument.h"
#include "graphics/svg/SvgRasterizer.h"

#include <cstring>
#include <string>

inline const PixelFormat kPictureRgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

// An SVG picture of 512 x 512 whose drawing at scale 1 takes at least `steps` (up to about
// 2^32): full-size translucent squares laid over each other until the reckoning reaches it.
inline std::string costlySvg(uint64_t steps)
{
    const std::string square = "<rect width=\"512\" height=\"512\" fill=\"#804020\" fill-opacity=\"0.5\"/>";
    std::string squares;
    for (int count = 0;; ++count, squares += square) {
        const std::string svg = "<svg width=\"512\" height=\"512\">" + squares + "</svg>";
        SvgDocument document;
        if (count == 4096 || !parseSvg(svg.data(), svg.size(), document) ||
            svgDrawCost(document, 0, 0, 1, 512, 512) >= steps)
            return svg;
    }
}

// A grey PNG file of the size; false when it cannot be written.
inline bool writeGreyPng(const std::string& path, int width, int height)
{
    Image picture;
    if (!picture.Create(width, height, &kPictureRgba))
        return false;
    std::memset(picture.pixels, 0x80, size_t(picture.pitch) * size_t(height));
    return picture.SavePNG(path.c_str());
}
