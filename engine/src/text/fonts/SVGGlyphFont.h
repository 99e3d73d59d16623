// A small vector font of 256 line-outline glyphs loaded from SVG files, one per character
// code, drawn as lines by the vector-graphics context so that text stays sharp at any scale
// (the full-screen notices). It is not an AFont: it has fixed-pitch and proportional spacing,
// justification, '^' colour codes with the default colour table and one transform for the
// whole text. Game thread only.
#pragma once

#include "core/containers/ArraySet4.h"
#include "core/math/Matrix4.h"

#include <memory>
#include <string>

class VGrafx;

class SVGGlyphFont {
public:
    // One glyph: its outline segments and their bounds; all 0 for a glyph without a file.
    struct Glyph {
        std::unique_ptr<ArraySet4> shape;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        double width = 0, height = 0;
        double xShift = 0;  // -minX: puts the outline's left edge on the pen
        double advance = 0; // maxX
    };
    static constexpr int kGlyphs = 256;
    // Longest formatted text, in bytes.
    static constexpr int kFormatBytes = 2047;

    SVGGlyphFont() = default;
    SVGGlyphFont(const SVGGlyphFont&) = delete;
    SVGGlyphFont& operator=(const SVGGlyphFont&) = delete;
    SVGGlyphFont& operator=(SVGGlyphFont&&) = default;

    // Names the glyph files "<directory><prefix><code>.svg" (three digits), read through the
    // context when a glyph is first used (A at once); a missing or unreadable file leaves an
    // empty glyph. Fixed pitch (the width of A), spacing 1, white, colour codes off.
    void Load(VGrafx* context, const char* directory, const char* prefix);
    void SetFixedSpacing(double spacing) { fixedSpacing = spacing; }
    void SetProportional(bool on) { proportional = on; }
    // 0 left, 1 right (x is the right end), 2 centre.
    void SetJustification(int mode) { justification = mode; }
    void SetColorCodes(bool on) { colorCodes = on; }
    void SetTransform(double angleDegrees, double newXScale, double newYScale, double opacity);
    // White, left, colour codes off, no transform; spacing and pitch are kept.
    void ResetDrawState();

    double StringWidth(const char* text) const;
    // Draws with y at the top of the line; answers the area covered (whole numbers), or
    // (-1, -1, -1, -1) when nothing was drawn.
    Matrix4::Rect Draw(int x, int y, const char* text);
    Matrix4::Rect Drawf(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));

    const Glyph& GetGlyph(int c) const { return glyphAt(c); }
    double GetFixedAdvance() const { return fixedAdvance; }
    double GetSpaceWidth() const { return spaceWidth; }
    double GetRed() const { return red; }
    double GetGreen() const { return green; }
    double GetBlue() const { return blue; }

private:
    const Glyph& glyphAt(int code) const;
    void loadGlyph(int code) const;
    void selectCode(int c);
    // Calls visit(character) for each character of the text outside colour escapes, and
    // escape(code) for each escape.
    template <typename Visit, typename Escape>
    void walk(const char* text, Visit visit, Escape escape) const;
    // Calls place(character, pen) for each character that has a glyph, with the pen before
    // scaling; answers the unscaled width.
    template <typename Place, typename Escape>
    double lineUp(const char* text, Place place, Escape escape) const;

    VGrafx* context = nullptr;
    std::string glyphFiles; // directory and prefix
    bool named = false;     // Load named the files: a glyph without a shape is still to read
    mutable Glyph glyphs[kGlyphs];
    double colorTable[kGlyphs][3] = {};
    double fixedAdvance = 0;
    double fixedSpacing = 0;
    bool proportional = false;
    double proportionalSpacing = 0;
    double spaceWidth = 0;
    int currentCode = 0;
    double red = 0, green = 0, blue = 0;
    int justification = 0;
    bool colorCodes = false;
    double angle = 0;
    double xScale = 0, yScale = 0;
    double alpha = 0;
};
