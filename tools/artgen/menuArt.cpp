/*
 * Renders menu pictures in memory: text through FreeType, and plates, balls, the globe and the sky
 * by formulas evaluated at each pixel. rasteriseText turns a string into a coverage mask, which
 * drawLettering colours and drawGlobe sets into its band, while drawBumper lays finished pictures
 * over a sky. Shapes are worked out as a coverage from 0 to 1 and handed to blendOver as opacity,
 * so what is drawn later lies on top and the order of the calls is the order of the layers. No
 * state outlives a call.
 */
#include "menuArt.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 1; sums that go slightly past 1 are tolerated because byte() clamps them
// when they are stored.
struct Rgb {
    double r, g, b;
};

// Takes 0xRRGGBB and ignores the top byte: 0xffc53d becomes 255, 197 and 61 over 255, or about
// 1.0, 0.77 and 0.24.
Rgb unpack(uint32_t rgb)
{
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// Rounds to the nearest step, so 0.5 gives 128, and clamps first because a plain cast to uint8_t
// would wrap 256 round to 0.
uint8_t byte(double v)
{
    return uint8_t(std::clamp(std::lround(v * 255), 0L, 255L));
}

// Blends a colour of the given opacity over the pixel (straight alpha).
void blendOver(RgbaPicture& picture, int x, int y, Rgb colour, double alpha)
{
    // Clipping happens here, which lets callers place art partly or wholly off the canvas without
    // tests of their own.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height || alpha <= 0)
        return;
    uint8_t* p = &picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
    const double below = p[3] / 255.0;
    // Standard "over" blending: the new colour counts with alpha, the old one with what still
    // shows through. The weighted sum is divided by the total opacity because the stored colour
    // isn't premultiplied. White at 0.5 over opaque black gives opacity 1 and grey 128; over an
    // empty pixel it stays pure white with alpha 128.
    const double out = alpha + below * (1 - alpha);
    if (out <= 0)
        return;
    const double mix[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
        p[c] = byte((mix[c] * alpha + p[c] / 255.0 * below * (1 - alpha)) / out);
    p[3] = byte(out);
}

// A zeroed canvas is fully transparent, so the first colour blended onto a pixel keeps its own hue
// instead of darkening.
RgbaPicture blank(int width, int height)
{
    RgbaPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    return picture;
}

// The coverage grown by a disc of the radius: what an outline of that width covers.
std::vector<uint8_t> dilate(const std::vector<uint8_t>& coverage, int width, int height, int radius)
{
    if (radius <= 0)
        return coverage;
    std::vector<uint8_t> out(coverage.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t best = 0;
            // Takes the strongest coverage in reach rather than a sum, so soft glyph edges stay
            // soft and overlaps can't overflow. For radius 2 the offset (1, 1) counts, as 2 <= 4,
            // but (2, 1) doesn't, as 5 > 4. Once 255 is found no further row can improve it; the
            // work still grows with the square of the radius.
            for (int dy = -radius; dy <= radius && best < 255; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height || dx * dx + dy * dy > radius * radius)
                        continue;
                    best = std::max(best, coverage[size_t(sy) * size_t(width) + size_t(sx)]);
                }
            out[size_t(y) * size_t(width) + size_t(x)] = best;
        }
    return out;
}

double at(const std::vector<uint8_t>& coverage, int width, int height, int x, int y)
{
    // Outside the mask there is no ink. The shadow relies on this, since it looks up positions
    // shifted past the left and top borders.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return coverage[size_t(y) * size_t(width) + size_t(x)] / 255.0;
}

// A rounded rectangle's coverage at a pixel, with a one-pixel soft edge.
double roundedRect(double x, double y, double x1, double y1, double x2, double y2, double radius)
{
    // The nearest point of the rectangle shrunk by the radius; its distance to the pixel, less the
    // radius, is how far the pixel lies outside the rounded shape. std::clamp needs ordered
    // bounds, so the rectangle must be at least two radii wide and high.
    const double cx = std::clamp(x, x1 + radius, x2 - radius), cy = std::clamp(y, y1 + radius, y2 - radius);
    const double d = std::hypot(x - cx, y - cy) - radius;
    // Exactly on the outline d is 0 and the coverage 0.5; half a pixel inside it reaches 1, half a
    // pixel outside 0. Callers therefore pass pixel centres, x + 0.5 and y + 0.5.
    return std::clamp(0.5 - d, 0.0, 1.0);
}

} // namespace

// Measures the line, renders it into a roomy buffer, then copies the inked box to `out`. On
// failure `out` is left as it was and `why` holds the reason.
bool rasteriseText(const std::string& facePath, int pixels, const std::string& text, TextCoverage& out,
                   std::string& why)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        why = "FreeType does not start";
        return false;
    }
    if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) {
        // Closing the library also releases its faces, which covers a face that opened but refused
        // the size.
        FT_Done_FreeType(library);
        why = "cannot read the face " + facePath;
        return false;
    }
    // FreeType's metrics are in 1/64 pixel, so 1200 is 18.75 and rounds up to 19 rows. The
    // descender is negative below the baseline, hence the sign change in the next line.
    const int ascent = int(std::ceil(face->size->metrics.ascender / 64.0));
    const int descent = int(std::ceil(-face->size->metrics.descender / 64.0));
    // First pass: the advance of the line; second pass: the glyphs into a buffer with room.
    int penWidth = 0;
    FT_UInt previous = 0;
    // Each byte is looked up as one character code, so multi-byte UTF-8 sequences aren't joined.
    // The unsigned type keeps bytes from 0x80 up from turning into negative codes.
    for (unsigned char c : text) {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        // Glyph index 0 means that the face has no such character. Failing in this pass means
        // nothing has been drawn yet.
        if (glyph == 0 && c != ' ') {
            why = std::string("the face has no '") + char(c) + "'";
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            return false;
        }
        FT_Vector kerning{0, 0};
        if (previous && glyph)
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
        FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT);
        penWidth += int((kerning.x + face->glyph->advance.x) / 64);
        previous = glyph;
    }
    // Room for strokes that reach left of the pen's start or past the face's ascent and descent;
    // the crop below removes whatever stays empty.
    const int margin = pixels / 2;
    const int width = penWidth + 2 * margin, height = ascent + descent + 2 * margin;
    std::vector<uint8_t> buffer(size_t(width) * size_t(height), 0);
    int pen = margin;
    previous = 0;
    for (unsigned char c : text) {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        FT_Vector kerning{0, 0};
        if (previous && glyph)
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
        pen += int(kerning.x / 64);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // bitmap_left counts rightwards from the pen, bitmap_top upwards from the baseline.
            // The baseline is at row margin + ascent and rows grow downwards, so bitmap_top is
            // subtracted.
            const int left = pen + face->glyph->bitmap_left, top = margin + ascent - face->glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const int x = left + int(column), y = top + int(row);
                    if (x < 0 || y < 0 || x >= width || y >= height)
                        continue;
                    uint8_t& cell = buffer[size_t(y) * size_t(width) + size_t(x)];
                    // The boxes of kerned neighbours can overlap; keeping the larger value stops
                    // the empty corner of one glyph from erasing the ink of the last. Rows are
                    // stepped by the pitch, which may be wider than the bitmap.
                    cell = std::max(cell, bitmap.buffer[row * unsigned(bitmap.pitch) + column]);
                }
        }
        pen += int(face->glyph->advance.x / 64);
        previous = glyph;
    }
    // The glyphs are already copied into the buffer, so FreeType is no longer needed.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Crop to the inked pixels.
    int x1 = width, y1 = height, x2 = -1, y2 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (buffer[size_t(y) * size_t(width) + size_t(x)]) {
                x1 = std::min(x1, x), x2 = std::max(x2, x);
                y1 = std::min(y1, y), y2 = std::max(y2, y);
            }
    // Without ink x2 is still -1 and x1 still the width, as for an empty text; stopping here keeps
    // the sizes below positive.
    if (x2 < x1) {
        why = "the text draws nothing";
        return false;
    }
    // Both ends are inclusive: ink in columns 10 to 14 is 5 wide.
    out.width = x2 - x1 + 1;
    out.height = y2 - y1 + 1;
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (int y = 0; y < out.height; ++y)
        std::copy_n(&buffer[size_t(y + y1) * size_t(width) + size_t(x1)], out.width,
                    &out.coverage[size_t(y) * size_t(out.width)]);
    return true;
}

RgbaPicture drawLettering(const TextCoverage& text, int width, int height, const LetteringStyle& style)
{
    const int outline = std::max(style.outlineWidth, 0);
    const int shadow = std::max(2, outline / 2);
    // Room on each side for the outline and the shadow, plus the plate's border and rounded ends
    // if there is one. An outline of 6 without a plate gives 6 + 3 + 2 = 11, so a text of 100 x 20
    // gets a canvas of 122 x 42.
    const int pad = outline + shadow + (style.plate ? text.height / 2 + 4 : 2);
    // If either size is missing, both are replaced. The automatic height doesn't allow for
    // style.down, which only shifts the text on the canvas.
    if (width <= 0 || height <= 0) {
        width = text.width + 2 * pad;
        height = text.height + 2 * pad;
    }
    RgbaPicture picture = blank(width, height);
    const int left = (width - text.width) / 2, top = (height - text.height) / 2 + style.down;

    if (style.plate) {
        const double border = std::max(2.0, height / 24.0);
        const Rgb plate = unpack(style.plateColour), rim = unpack(style.plateBorder);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // A radius of half the height makes the ends half circles. The inner shape is
                // inset by the border and its radius shrinks by as much, so painting the plate
                // over the rim leaves an even border.
                const double outer = roundedRect(x + 0.5, y + 0.5, 1, 1, width - 1, height - 1, height / 2.0 - 1);
                const double inner =
                    roundedRect(x + 0.5, y + 0.5, 1 + border, 1 + border, width - 1 - border, height - 1 - border,
                                height / 2.0 - 1 - border);
                blendOver(picture, x, y, rim, outer);
                blendOver(picture, x, y, plate, inner);
            }
    }
    // The canvas-sized masks of the text and of its outline.
    std::vector<uint8_t> mask(size_t(width) * size_t(height), 0);
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x) {
            const int cx = left + x, cy = top + y;
            if (cx >= 0 && cy >= 0 && cx < width && cy < height)
                mask[size_t(cy) * size_t(width) + size_t(cx)] = text.coverage[size_t(y) * size_t(text.width) + size_t(x)];
        }
    // An outline of 0 returns the mask itself, so the shadow still takes the letters' shape.
    const std::vector<uint8_t> rim = dilate(mask, width, height, outline);
    // Each pixel looks up and to the left by `shadow`, which moves the shape down and to the
    // right. It is drawn before the outline and the fill so that both cover it.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            blendOver(picture, x, y, {0, 0, 0}, 0.45 * at(rim, width, height, x - shadow, y - shadow));
    const Rgb outlineColour = unpack(style.outline), topColour = unpack(style.top), bottomColour = unpack(style.bottom);
    for (int y = 0; y < height; ++y) {
        // The gradient spans the text, not the canvas: with 21 rows, the eleventh gets t = 10 / 20
        // = 0.5. Rows outside the text keep the end colours, and a text one row high avoids
        // dividing by 0.
        const double t = text.height > 1 ? std::clamp(double(y - top) / (text.height - 1), 0.0, 1.0) : 0;
        const Rgb fill = {topColour.r + (bottomColour.r - topColour.r) * t,
                          topColour.g + (bottomColour.g - topColour.g) * t,
                          topColour.b + (bottomColour.b - topColour.b) * t};
        for (int x = 0; x < width; ++x) {
            // The outline also covers the area under the letters, so the fill's soft edges blend
            // into the outline colour and not into the background.
            if (outline > 0)
                blendOver(picture, x, y, outlineColour, at(rim, width, height, x, y));
            blendOver(picture, x, y, fill, at(mask, width, height, x, y));
        }
    }
    return picture;
}

RgbaPicture drawBall(int diameter, double phase, double shade)
{
    // One spare pixel on each side leaves room for the soft edge. A diameter of 30 gives a 32 x 32
    // picture with centre 16 and radius 15.
    RgbaPicture picture = blank(diameter + 2, diameter + 2);
    const double r = diameter / 2.0, c = (diameter + 2) / 2.0;
    const Rgb colours[2] = {unpack(0xffc53d), unpack(0x2f8fd8)};
    constexpr int kSegments = 8, kBands = 4;
    const double tilt = -20 * kPi / 180;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const double dx = (x + 0.5 - c) / r, dy = (y + 0.5 - c) / r;
            const double d2 = dx * dx + dy * dy;
            // The distance to the rim is turned back into pixels, so the edge is one pixel soft at
            // any diameter.
            const double edge = std::clamp((1 - std::sqrt(d2)) * r + 0.5, 0.0, 1.0);
            if (edge <= 0)
                continue;
            // The height of the unit sphere towards the viewer. Pixels on the soft edge can have
            // d2 just above 1, where the root would be NaN without the max.
            const double dz = std::sqrt(std::max(0.0, 1 - d2));
            // The pattern turns about an axis tilted in the picture's plane.
            const double ax = dx * std::cos(tilt) - dy * std::sin(tilt);
            const double ay = dx * std::sin(tilt) + dy * std::cos(tilt);
            // The visible half covers 0.25 to 0.75 of a turn. Phase 1 adds 2 / 8 of a turn, which
            // is two segments; that leaves odd and even as they were, so the animation loops
            // without a jump.
            const double longitude = std::atan2(ax, dz) / (2 * kPi) + 0.5 + phase * 2 / kSegments;
            const double latitude = std::asin(std::clamp(ay, -1.0, 1.0)) / kPi + 0.5;
            // Neighbouring segments and bands differ by one, so the parity of the sum gives the
            // checks. The & 1 keeps the index at 0 or 1 even at the pole, where latitude * kBands
            // reaches 4.
            const int cell = (int(std::floor(longitude * kSegments)) + int(std::floor(latitude * kBands))) & 1;
            // Uses the untilted dx and dy, so the light stays in place while the pattern turns. As
            // y points down, the negative factors put it at the upper left.
            const double light = std::max(0.0, -0.45 * dx - 0.55 * dy + 0.7 * dz);
            // The high power keeps the highlight small: 0.95 falls to about 0.13. It is added
            // after `shade`, so distant balls keep a full highlight.
            const double specular = std::pow(std::max(0.0, -0.38 * dx - 0.48 * dy + 0.79 * dz), 40);
            const double l = (0.35 + 0.75 * light) * shade;
            const Rgb base = colours[cell];
            const Rgb lit = {std::min(1.0, base.r * l + specular * 0.8), std::min(1.0, base.g * l + specular * 0.8),
                             std::min(1.0, base.b * l + specular * 0.8)};
            blendOver(picture, x, y, lit, edge);
        }
    return picture;
}

GlobePictures drawGlobe(int width, int height, const TextCoverage& text)
{
    GlobePictures out{blank(width, height), blank(width, height), blank(width, height)};
    const double cx = width / 2.0, cy = height / 2.0, radius = height * 0.36;
    // The band is 1.5 text heights high and reaches 0.6 text heights past each end of the text.
    // With its round ends it needs a text at least 0.3 times as wide as high to satisfy
    // roundedRect.
    const double bandHalf = text.height * 0.75;
    const double bandLeft = cx - text.width / 2.0 - text.height * 0.6, bandRight = cx + text.width / 2.0 + text.height * 0.6;
    const Rgb ocean = unpack(0x2f8fd8), land = unpack(0x3fbf6f), grid = unpack(0xeef3fa), plate = unpack(0x1d2a3f),
              rimColour = unpack(0xffc53d);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double edge = std::clamp((1 - d) * radius + 0.5, 0.0, 1.0);
            if (edge > 0) {
                const double dz = std::sqrt(std::max(0.0, 1 - d * d));
                const double longitude = std::atan2(dx, dz), latitude = std::asin(std::clamp(dy, -1.0, 1.0));
                // Continents of a few overlapping waves; meridians and parallels every 20 degrees.
                const double relief = std::sin(3 * longitude + 1.3) * std::cos(2 * latitude) +
                                      0.6 * std::sin(5 * longitude - 2 * latitude + 0.4);
                Rgb colour = relief > 0.55 ? land : ocean;
                // std::remainder gives the signed distance to the nearest multiple of 20: 39.7
                // degrees gives -0.3, which is under 0.6 and lies on the line for 40.
                const double meridian = std::fabs(std::remainder(longitude * 180 / kPi, 20.0));
                const double parallel = std::fabs(std::remainder(latitude * 180 / kPi, 20.0));
                if (meridian < 0.6 || parallel < 0.6)
                    colour = {colour.r * 0.6 + grid.r * 0.4, colour.g * 0.6 + grid.g * 0.4, colour.b * 0.6 + grid.b * 0.4};
                const double light = 0.3 + 0.8 * std::max(0.0, -0.4 * dx - 0.5 * dy + 0.77 * dz);
                blendOver(out.globe, x, y, {colour.r * light, colour.g * light, colour.b * light}, edge);
            }
            // The band: a plate with rounded ends across the planet, a gold rim around it.
            const double band = roundedRect(x + 0.5, y + 0.5, bandLeft, cy - bandHalf, bandRight, cy + bandHalf, bandHalf);
            // Inset by 6 on every side with a radius smaller by 6, which leaves a rim of 6 pixels
            // from the shape painted before it.
            const double inner = roundedRect(x + 0.5, y + 0.5, bandLeft + 6, cy - bandHalf + 6, bandRight - 6,
                                             cy + bandHalf - 6, bandHalf - 6);
            blendOver(out.globe, x, y, rimColour, band);
            blendOver(out.globe, x, y, plate, inner);
        }
    // The letters in the band's middle: holes in the stencil, rims in the letters picture.
    const int left = int(cx - text.width / 2.0), top = int(cy - text.height / 2.0);
    std::vector<uint8_t> mask(size_t(width) * size_t(height), 0);
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x) {
            const int px = left + x, py = top + y;
            if (px >= 0 && py >= 0 && px < width && py < height)
                mask[size_t(py) * size_t(width) + size_t(px)] = text.coverage[size_t(y) * size_t(text.width) + size_t(x)];
        }
    const std::vector<uint8_t> rim = dilate(mask, width, height, 4);
    // Within the planet's box the stencil is opaque black around the planet, so the bars
    // behind it (which the intro clips to that box) show only through the letters.
    int boxX1 = width, boxY1 = height, boxX2 = -1, boxY2 = -1;
    // The box encloses everything painted, including the ends of the band where they reach past
    // the planet. It has to be complete before any stencil pixel is decided, hence the separate
    // pass.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (out.globe.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3]) {
                boxX1 = std::min(boxX1, x), boxX2 = std::max(boxX2, x);
                boxY1 = std::min(boxY1, y), boxY2 = std::max(boxY2, y);
            }
    out.stencil = blank(width, height);
    for (size_t i = 0; i < mask.size(); ++i) {
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        uint8_t* p = &out.stencil.pixels[i * 4];
        const uint8_t* g = &out.globe.pixels[i * 4];
        // The stencil is opaque up to the box, so the globe's soft edge is flattened onto black
        // here: 200 at alpha 128 becomes 100.
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t(g[c] * g[3] / 255);
        const bool inBox = x >= boxX1 && x <= boxX2 && y >= boxY1 && y <= boxY2;
        // Letter coverage turns into transparency: 255 cuts a full hole and 128 leaves 127, so the
        // holes have soft edges too.
        p[3] = inBox ? uint8_t(255 - mask[i]) : 0;
        // Taking the letters away from their grown shape leaves only the ring around them, with
        // nothing drawn over the holes.
        const double ring = std::max(0.0, rim[i] / 255.0 - mask[i] / 255.0);
        blendOver(out.letters, x, y, rimColour, ring);
    }
    return out;
}

RgbaPicture drawBumper(int width, int height, const RgbaPicture& title, const RgbaPicture& line)
{
    RgbaPicture picture = blank(width, height);
    // The sky: black at the top through the backdrop's violet to a warm glow at the horizon.
    const struct {
        // The positions must rise strictly from 0 to 1, because the blend divides by the gap
        // between neighbours.
        double at;
        uint32_t rgb;
    } stops[] = {{0, 0x000000}, {0.35, 0x0b0820}, {0.72, 0x3a0a6e}, {0.9, 0x7400ac}, {1, 0xd98a00}};
    for (int y = 0; y < height; ++y) {
        const double t = height > 1 ? double(y) / (height - 1) : 0;
        // Finds the first stop at or after t, starting at 1 so that a stop before it exists. For t
        // = 0.5 it passes 0.35 and halts at 0.72, giving f = 0.15 / 0.37, about 0.41.
        size_t k = 1;
        while (k + 1 < std::size(stops) && stops[k].at < t)
            ++k;
        const double f = std::clamp((t - stops[k - 1].at) / (stops[k].at - stops[k - 1].at), 0.0, 1.0);
        const Rgb a = unpack(stops[k - 1].rgb), b = unpack(stops[k].rgb);
        const Rgb sky = {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
        for (int x = 0; x < width; ++x)
            blendOver(picture, x, y, sky, 1);
    }
    // Stars in the upper two thirds, the same every time.
    uint32_t seed = 0x4b56u;
    auto next = [&seed] {
        // A linear congruential step that relies on 32-bit wrap-around. Its lowest bits repeat
        // quickly, so they are shifted out.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const int stars = width * height / 700;
    for (int i = 0; i < stars; ++i) {
        // Every star draws x, y and brightness in this order; one more or one fewer draw would
        // move all the stars after it. The max avoids a modulo by 0 when the height is 1.
        const int x = int(next() % uint32_t(width)), y = int(next() % uint32_t(std::max(1, height * 2 / 3)));
        const double brightness = 0.3 + (next() % 700) / 1000.0;
        // Stars fade towards the horizon: halfway down the picture they have half their
        // brightness.
        blendOver(picture, x, y, {1, 1, 1}, brightness * (1 - double(y) / height));
    }
    // The lettering, the title above the middle and the line below it.
    auto place = [&picture](const RgbaPicture& art, int centreX, int centreY) {
        // Art is placed at its own size, never scaled, and whatever hangs over the canvas is
        // clipped by blendOver.
        const int left = centreX - art.width / 2, top = centreY - art.height / 2;
        for (int y = 0; y < art.height; ++y)
            for (int x = 0; x < art.width; ++x) {
                const uint8_t* p = &art.pixels[(size_t(y) * size_t(art.width) + size_t(x)) * 4];
                blendOver(picture, left + x, top + y, {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0}, p[3] / 255.0);
            }
    };
    place(title, width / 2, height * 2 / 5);
    place(line, width / 2, height * 5 / 8);
    return picture;
}
