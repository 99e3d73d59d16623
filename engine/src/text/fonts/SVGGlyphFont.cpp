/*
 * Turns text into line outlines read from one SVG file per character code. Load names the files
 * and reads the glyph of A for the pitch; glyphAt reads the others on first use. StringWidth and
 * Draw both go through lineUp, which runs walk over the text, so the measured width and the drawn
 * places agree. Colour escapes met by Draw change the member colour, which stays in force for
 * later draws until another escape or a reset.
 */
#include "SVGGlyphFont.h"

#include "colorCodes.h"

#include "graphics/vector/VGrafx.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

template <typename Visit, typename Escape>
void SVGGlyphFont::walk(const char* text, Visit visit, Escape escape) const
{
    for (const char* p = text; p && *p; ++p) {
        if (colorCodes && *p == '^') {
            if (!p[1])
                return; // a '^' at the end ends the text
            // The character after '^' is taken whatever it is, so "^^" is an escape with code '^'
            // and not a literal caret.
            escape(static_cast<unsigned char>(*++p));
            continue;
        }
        visit(static_cast<unsigned char>(*p));
    }
}

void SVGGlyphFont::Load(VGrafx* vectorContext, const char* directory, const char* prefix)
{
    *this = SVGGlyphFont();
    context = vectorContext;
    glyphFiles = std::string(directory ? directory : "") + (prefix ? prefix : "");
    named = true;
    for (const DefaultColorCode& d : kDefaultColorCodes) {
        double* entry = colorTable[static_cast<unsigned char>(d.code)];
        entry[0] = d.r, entry[1] = d.g, entry[2] = d.b;
    }
    // Reads the glyph of A now, so the context, the file names and named must be set first;
    // without that file the pitch is 0.
    fixedAdvance = glyphAt('A').width;
    spaceWidth = fixedAdvance / 2;
    fixedSpacing = proportionalSpacing = 1.0;
    proportional = false;
    ResetDrawState();
}

const SVGGlyphFont::Glyph& SVGGlyphFont::glyphAt(int code) const
{
    Glyph& glyph = glyphs[code & 0xFF];
    if (named && !glyph.shape)
        loadGlyph(code & 0xFF);
    return glyph;
}

// Each outline is thousands of segments, and a notice uses a dozen of the 256 glyphs: a glyph
// is read the first time text measures or draws it.
void SVGGlyphFont::loadGlyph(int code) const
{
    Glyph& glyph = glyphs[code];
    // Set before the file is read: a failed read leaves an empty shape, and glyphAt, seeing one,
    // does not try the file again.
    glyph.shape = std::make_unique<ArraySet4>();
    char name[16];
    std::snprintf(name, sizeof name, "%03d.svg", code);
    const std::string path = glyphFiles + name;
    if (!context || !context->ParseSVGFile(glyph.shape.get(), path.c_str(), nullptr, nullptr, 0) ||
        glyph.shape->segments.count <= 0)
        return;
    context->SetSegments(0, glyph.shape->segments.data, glyph.shape->segments.count);
    const Matrix4::Rect bounds = context->GetSegmentsBounds(0);
    glyph.minX = bounds.x1;
    glyph.minY = bounds.y1;
    glyph.maxX = bounds.x2;
    glyph.maxY = bounds.y2;
    glyph.width = bounds.x2 - bounds.x1;
    glyph.height = bounds.y2 - bounds.y1;
    glyph.xShift = -bounds.x1;
    glyph.advance = bounds.x2;
}

void SVGGlyphFont::SetTransform(double angleDegrees, double newXScale, double newYScale, double opacity)
{
    angle = angleDegrees;
    xScale = newXScale;
    yScale = newYScale;
    alpha = opacity;
}

void SVGGlyphFont::selectCode(int c)
{
    currentCode = c;
    red = colorTable[c & 0xFF][0];
    green = colorTable[c & 0xFF][1];
    blue = colorTable[c & 0xFF][2];
}

void SVGGlyphFont::ResetDrawState()
{
    selectCode('1');
    justification = 0;
    colorCodes = false;
    SetTransform(0, 1, 1, 1);
}

template <typename Place, typename Escape>
double SVGGlyphFont::lineUp(const char* text, Place place, Escape escape) const
{
    double pen = 0;
    bool placed = false;
    walk(
        text,
        [&](int c) {
            const Glyph& glyph = glyphAt(c);
            if (!glyph.shape)
                return;
            // Spacing goes between glyphs, never after the last: with a pitch of 10 and a spacing
            // of 1, two glyphs stand at 0 and 11 and the width is 21.
            if (placed)
                pen += proportional ? proportionalSpacing : fixedSpacing;
            placed = true;
            place(c, pen);
            if (!proportional)
                pen += fixedAdvance;
            else
                pen += c == ' ' ? spaceWidth : glyph.width;
        },
        escape);
    return pen;
}

double SVGGlyphFont::StringWidth(const char* text) const
{
    // The empty escape callback keeps measuring from changing the current colour.
    return lineUp(text, [](int, double) {}, [](int) {}) * xScale;
}

Matrix4::Rect SVGGlyphFont::Draw(int x, int y, const char* text)
{
    const Matrix4::Rect none{-1, -1, -1, -1};
    if (!text || !*text)
        return none;
    const double width = StringWidth(text);
    // With x at 100 and a width of 40, right justification starts at 60 and centring at 80.
    const double start = justification == 1 ? x - width : justification == 2 ? x - width / 2 : x;
    Matrix4::Rect area = none;
    bool drawn = false;
    lineUp(
        text,
        [&](int c, double offset) {
            // The shape is not null here, because lineUp skips glyphs without one before it calls
            // back.
            const Glyph& glyph = glyphAt(c);
            // A space, or a glyph without a file, takes its place but draws nothing.
            if (c == ' ' || glyph.shape->segments.count <= 0)
                return;
            // In proportional spacing the outline's left edge falls on the pen.
            const double pen = start + (offset + (proportional ? glyph.xShift : 0)) * xScale;
            if (context)
                context->DrawOutlineRotated(glyph.shape.get(), pen, y, angle, xScale, yScale, red, green, blue, alpha);
            const Matrix4::Rect box{std::trunc(pen + glyph.minX * xScale), std::trunc(y + glyph.minY * yScale),
                                    std::trunc(pen + glyph.maxX * xScale), std::trunc(y + glyph.maxY * yScale)};
            // The first box replaces the -1 marker, which would otherwise pull the minimum down to
            // -1.
            area = drawn ? Matrix4::Rect{std::min(area.x1, box.x1), std::min(area.y1, box.y1),
                                         std::max(area.x2, box.x2), std::max(area.y2, box.y2)}
                         : box;
            drawn = true;
        },
        [&](int code) { selectCode(code); });
    return area;
}

Matrix4::Rect SVGGlyphFont::Drawf(int x, int y, const char* format, ...)
{
    char buffer[kFormatBytes + 1];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // Longer output is cut at kFormatBytes; a formatting error draws nothing.
    return Draw(x, y, written < 0 ? "" : buffer);
}
