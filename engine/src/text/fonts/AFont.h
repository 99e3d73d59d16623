// The font interface every piece of text drawing goes through: it measures and draws text with
// in-line colour codes, justification, a per-font transform (glyphs turn and scale about their
// own centres on an unrotated line), clipping, and the game's design coordinates.
//
// Colour codes: while they are on, '^' and the character after it are an escape that is
// neither drawn nor measured and makes that character's entry of the colour-code table the
// current colour ("^2" red, "^5" green, "^a".."^j" greys). "^^" selects the colour of '^'; a
// '^' at the very end ends the text. The colour stays until the next escape.
//
// Draw state (colour, transform, justification and so on) lives in the font and persists from
// call to call until changed or reset by ResetDrawState. Results that point into the font's
// buffers (FitLine's line, the stripped texts) stay valid until the next call of the same
// operation. Game thread only.
//
// The software-surface operations (palettes, outline, destination surface and mask, Print)
// belong to bitmap fonts; calling them on a font without a software path is a programming
// error that stops the program.
#pragma once

#include "graphics/raster/ClipRect.h"

#include <cstdint>
#include <string>

class BevelledLetter;
class Image;
class SpriteSheet;
struct Palette;
struct PixelFormat;

class AFont {
public:
    // Fixed text buffers: formatted text and fitted lines hold at most this many bytes
    // including the terminator; longer texts are cut.
    static constexpr int kTextBufferSize = 1024;

    AFont() = default;
    virtual ~AFont() = default;
    AFont(const AFont&) = delete;
    AFont& operator=(const AFont&) = delete;

    // Every member to its empty value, releasing nothing.
    virtual void Clear();
    // Releases glyph images, faces and caches, then Clear.
    virtual void Free() = 0;

    // Extra advance after every character, in pixels.
    virtual void SetCharacterSpacing(int pixels) = 0;
    virtual int GetCharacterSpacing() const = 0;
    virtual Image* GetLetterImage(int c) = 0;
    virtual BevelledLetter* GetBevelledLetterImage(int c);
    virtual void ResetDrawState() = 0;

    // 0 left (x is the left edge), 1 right (x is the right edge), 2 centre.
    void SetJustification(int mode) { justification = mode; }
    int GetJustification() const { return justification; }
    void SetTransform(double angleDegrees, double xScale, double yScale, double opacity);
    void SetColorCodeColor(int c, double r, double g, double b);
    void SetTextureDrawing(bool on) { textureDrawing = on; }
    bool GetTextureDrawing() const { return textureDrawing; }
    // 1: positions, rectangles and measures are in the design space of the font's sheet.
    void SetVirtualCoordinates(int mode) { virtualCoordinates = mode; }
    int GetVirtualCoordinates() const { return virtualCoordinates; }
    void SetColorCodes(bool on) { colorCodes = on; }
    bool GetColorCodes() const { return colorCodes; }
    // The current colour becomes the table entry of c (alpha is kept).
    virtual void SelectColorCode(int c);
    // The code character of the text's last escape, whole as this font reads characters (all
    // its UTF-8 bytes when the font reads UTF-8); empty when the text has no escape.
    std::string LastColorEscape(const char* text) const;
    // The colour code that the character at `character` selects as an escape's code: the low
    // byte of its code point when the font reads UTF-8, else its byte.
    int ColorCodeOf(const char* character) const;
    void SetClipping(bool on) { clipping = on; }
    void SetClipRect(int x1, int y1, int x2, int y2) { clipRect = {x1, y1, x2, y2}; }
    void SetColor(double r, double g, double b);

    // Draws at the current colour, alpha, transform and justification; answers the area
    // covered, (-1, -1, -1, -1) when nothing was drawn.
    virtual ClipRect Draw(int x, int y, const char* text) = 0;
    ClipRect Drawf(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    virtual ClipRect DrawW(int x, int y, const uint32_t* text) = 0;
    virtual bool HasCharacter(int c) = 0;
    // The width by which right and centre justification shift the text.
    virtual double StringWidth(const char* text) = 0;
    virtual double StringHeight(const char* text) = 0;
    virtual double CharacterWidth(int c) = 0;
    virtual double CharacterSpaceWidth(int c) = 0;
    virtual double MaxCharacterWidth(bool raw) = 0;
    virtual double MaxCharacterHeight(bool raw) = 0;
    virtual double StringWidthW(const uint32_t* text) = 0;
    // A copy without escapes (colour codes on or not), in a buffer of the font.
    const char* StripColorCodes(const char* text);
    const uint32_t* StripColorCodesW(const uint32_t* text);

    // Breaks off the first line of the text that fits the width: at the last space that
    // fits, else before the character that does not (a line keeps at least one character),
    // or at a line break. Answers how many characters the line used up (break and space
    // included), 0 for an empty text; GetFitLine gives the line. maxChars other than -1 ends a
    // line after maxChars + 1 characters.
    int FitLine(const char* text, int maxChars, double width);
    const char* GetFitLine() const { return fitLine; }

    // ---- the software path of bitmap fonts ----
    virtual void SetTPal(Palette* palette);
    virtual void SetOutlineTPal(Palette* palette);
    virtual void SetOutlineIndex(int c);
    virtual void SetDestinationSurface(void* pixels, int pitch, int width, int height);
    virtual void SetDestinationSurface(void* pixels, int pitch, const PixelFormat* format, int width, int height);
    virtual void SetDestinationMask(Image* mask);
    ClipRect Printf(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    virtual ClipRect Print(int x, int y, const char* text);

    virtual double GetScale() const = 0;
    // True when the glyphs sit on a sheet at device resolution, so Draw converts design
    // positions itself.
    virtual bool IsSpriteSheetReady() = 0;
    virtual SpriteSheet* GetSpriteSheet() = 0;
    virtual bool HasBevelledLetters() const = 0;

    // The current colour and opacity, as a drawing call would use them.
    double GetRed() const { return red; }
    double GetGreen() const { return green; }
    double GetBlue() const { return blue; }
    double GetAlpha() const { return alpha; }

protected:
    static constexpr ClipRect kNoArea = {-1, -1, -1, -1};

    // The defaults a loaded font starts with: white, opaque, unturned, unscaled, left
    // justified, design coordinates, and the default colour-code table.
    void setDefaultDrawState();
    // Whether texts are UTF-8 (lines are then cut between code points) rather than one
    // character per byte.
    virtual bool readsUtf8() const { return false; }
    // Stops the program: the operation has no meaning for this kind of font.
    [[noreturn]] void unsupported(const char* operation) const;

    double red = 0, green = 0, blue = 0;
    double alpha = 0;
    double angle = 0;
    double xScale = 0, yScale = 0;
    int justification = 0;
    bool colorCodes = false;
    double colorTable[256][3] = {};
    int currentCode = 0;
    int virtualCoordinates = 0;
    bool clipping = false;
    ClipRect clipRect{0, 0, 0, 0};
    bool textureDrawing = false;
    char fitLine[kTextBufferSize] = {};
    char formatBuffer[kTextBufferSize] = {};
    char stripBuffer[2048] = {};
    uint32_t wideStripBuffer[kTextBufferSize] = {};
};
