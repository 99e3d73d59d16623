/*
 * Turns an SVG document's points in place and rasterises a document into an image; since turns add
 * up, a series of absolute angles needs a fresh copy of the document for each.
 */
#include "svgFrames.h"

#include "graphics/images/Image.h"
#include "graphics/svg/SvgRasterizer.h"

#include <algorithm>
#include <cmath>

void rotateSvgDocument(SvgDocument& document, double degrees, double pivotX, double pivotY)
{
    const double radians = degrees * 3.141592653589793 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    for (SvgShape& shape : document.shapes) {
        // Starts inside out so that the first point sets all four sides; a shape without points
        // stays inverted and keeps its old bounds.
        float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
        for (SvgPath& path : shape.paths)
            for (SvgPoint& p : path.points) {
                const double x = p.x - pivotX, y = p.y - pivotY;
                p.x = float(pivotX + x * c - y * s);
                p.y = float(pivotY + x * s + y * c);
                box[0] = std::min(box[0], p.x);
                box[1] = std::min(box[1], p.y);
                box[2] = std::max(box[2], p.x);
                box[3] = std::max(box[3], p.y);
            }
        if (box[0] <= box[2])
            std::copy(box, box + 4, shape.bounds);
    }
}

bool renderSvgDocument(const SvgDocument& document, double scale, Image& out)
{
    const double w = std::ceil(document.width * scale), h = std::ceil(document.height * scale);
    // Written as a negated test so that a NaN size, which fails every comparison, is refused too.
    if (!(w >= 1 && h >= 1 && w <= 8192 && h <= 8192))
        return false;
    // Red is in the lowest byte and alpha in the highest.
    static const PixelFormat kRgba = PixelFormat::Make(32, 0xff, 0xff00, 0xff0000, 0xff000000);
    if (!out.Create(int32_t(w), int32_t(h), &kRgba))
        return false;
    rasterizeSvg(document, 0, 0, float(scale), out.pixels, out.width, out.height, out.pitch);
    return true;
}
