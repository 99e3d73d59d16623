/*
 * Holds the drawing state and text helpers shared by fonts: colours chosen by '^' escapes, removal
 * of those escapes, line fitting and formatted drawing. Measuring and drawing go through
 * StringWidth and Draw, which FitLine and Drawf call. Stripped, fitted and formatted text lives in
 * buffers inside the font object, so a later call of the same kind overwrites the earlier result.
 * Operations without support here end in unsupported, which logs and asserts.
 */
#include "AFont.h"

#include "colorCodes.h"

#include "core/utf8Text.h"
#include "platform/cp_assert.h"
#include "platform/cp_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool isContinuationByte(char c)
{
    // Bytes of the form 10xxxxxx, which follow the first byte of a multi-byte UTF-8 character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the character at p: one unit, or with utf8 a byte and the continuation
// bytes after it, at most four bytes in all.
template <typename Char>
size_t characterLength(const Char* p, bool utf8)
{
    size_t length = 1;
    if constexpr (sizeof(Char) == 1)
        if (utf8)
            while (length < 4 && p[length] && isContinuationByte(p[length]))
                ++length;
    return length;
}

// Copies the text without escapes into the buffer, cut at its size before a character that
// does not fit whole. An escape is the '^' and the character after it.
template <typename Char>
const Char* stripCodes(const Char* text, Char* buffer, size_t size, bool utf8)
{
    // The size counts units of Char, not bytes, and includes the terminator. "a^1b" becomes "ab",
    // "^^" vanishes whole, a lone '^' at the end is dropped, and null text gives an empty string.
    size_t n = 0;
    for (const Char* p = text; p && *p;) {
        if (*p == '^') {
            if (!p[1])
                break;
            p += 1 + characterLength(p + 1, utf8);
            continue;
        }
        const size_t length = characterLength(p, utf8);
        if (n + length + 1 > size)
            break;
        std::memcpy(buffer + n, p, length * sizeof(Char));
        n += length;
        p += length;
    }
    buffer[n] = 0;
    return buffer;
}

} // namespace

// Leaves opacity and scale at 0, so setDefaultDrawState has to follow before the state is fit for
// drawing.
void AFont::Clear()
{
    red = green = blue = 0;
    alpha = angle = 0;
    xScale = yScale = 0;
    justification = 0;
    colorCodes = false;
    std::memset(colorTable, 0, sizeof colorTable);
    currentCode = 0;
    virtualCoordinates = 0;
    clipping = false;
    clipRect = {0, 0, 0, 0};
    textureDrawing = false;
    fitLine[0] = 0;
    formatBuffer[0] = 0;
    stripBuffer[0] = 0;
    wideStripBuffer[0] = 0;
}

void AFont::setDefaultDrawState()
{
    red = green = blue = 1;
    alpha = 1;
    angle = 0;
    xScale = yScale = 1;
    justification = 0;
    clipping = false;
    virtualCoordinates = 1;
    for (const DefaultColorCode& d : kDefaultColorCodes)
        SetColorCodeColor(d.code, d.r, d.g, d.b);
}

BevelledLetter* AFont::GetBevelledLetterImage(int)
{
    unsupported("GetBevelledLetterImage");
}

void AFont::SetTransform(double angleDegrees, double newXScale, double newYScale, double opacity)
{
    angle = angleDegrees;
    xScale = newXScale;
    yScale = newYScale;
    alpha = opacity;
}

void AFont::SetColorCodeColor(int c, double r, double g, double b)
{
    // Codes outside the table are ignored here, whereas SelectColorCode wraps them to the low
    // eight bits.
    if (c < 0 || c > 255)
        return;
    colorTable[c][0] = r;
    colorTable[c][1] = g;
    colorTable[c][2] = b;
}

void AFont::SelectColorCode(int c)
{
    const double* entry = colorTable[c & 0xFF];
    red = entry[0];
    green = entry[1];
    blue = entry[2];
    currentCode = c;
}

void AFont::SetColor(double r, double g, double b)
{
    red = r;
    green = g;
    blue = b;
}

// Returns the code without its '^', or an empty string if there is none: "^1red^2blue" gives "2".
// An unfinished '^' at the end leaves the earlier code in place.
std::string AFont::LastColorEscape(const char* text) const
{
    // The code is skipped as stripping skips it, so a code that is itself a '^' starts no
    // escape of its own.
    std::string last;
    for (const char* p = text; p && *p;) {
        if (*p++ != '^')
            continue;
        if (!*p)
            break;
        const size_t length = characterLength(p, readsUtf8());
        last.assign(p, length);
        p += length;
    }
    return last;
}

int AFont::ColorCodeOf(const char* character) const
{
    if (!character || !*character)
        return 0;
    if (!readsUtf8())
        return static_cast<unsigned char>(*character);
    const char* end = character + characterLength(character, true);
    // Reduces the code point to the 256 entries of the colour table, so U+0142 gives 0x42, which
    // is 66.
    return int(decodeUtf8(character, end) & 0xFF);
}

const char* AFont::StripColorCodes(const char* text)
{
    return stripCodes(text, stripBuffer, sizeof stripBuffer, readsUtf8());
}

const uint32_t* AFont::StripColorCodesW(const uint32_t* text)
{
    return stripCodes(text, wideStripBuffer, kTextBufferSize, false);
}

// Returns how many bytes of the text the line uses up, including the line break or space it ended
// at, so the next line starts at text plus the result. The visible part is left in fitLine. A
// maxChars of -1 sets no limit, and null or empty text gives 0.
int AFont::FitLine(const char* text, int maxChars, double width)
{
    fitLine[0] = 0;
    if (!text)
        return 0;
    for (int p = 0;;) {
        if ((maxChars != -1 && p > maxChars) || !text[p]) {
            fitLine[p] = 0;
            return p;
        }
        if (text[p] == '\r' || text[p] == '\n') {
            fitLine[p] = 0;
            return p + 1;
        }
        // A font that reads UTF-8 measures whole characters: a prefix cut inside one would be
        // measured as the missing glyph, usually wider than the character.
        const int next = p + int(characterLength(text + p, readsUtf8()));
        // Keeps one byte for the terminator and ends the line before a character that would not
        // fit whole.
        if (next > kTextBufferSize - 1) {
            fitLine[p] = 0;
            return p;
        }
        std::memcpy(fitLine + p, text + p, size_t(next - p));
        fitLine[next] = 0;
        if (StringWidth(fitLine) <= width) {
            p = next;
            continue;
        }
        // Goes back to the last space. If "hello world" fits only up to "hello wo", fitLine
        // becomes "hello" and 6 is returned, so the next line starts at "world".
        for (int s = p; s >= 0; --s) {
            if (fitLine[s] == ' ') {
                fitLine[s] = 0;
                return s + 1;
            }
        }
        // The first character stays even when it alone is too wide.
        const int end = p == 0 ? next : p;
        fitLine[end] = 0;
        return end;
    }
}

ClipRect AFont::Drawf(int x, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Output longer than the buffer is cut and still terminated.
    std::vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
    va_end(args);
    return Draw(x, y, formatBuffer);
}

ClipRect AFont::Printf(int x, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
    va_end(args);
    return Print(x, y, formatBuffer);
}

void AFont::SetTPal(Palette*)
{
    unsupported("SetTPal");
}

void AFont::SetOutlineTPal(Palette*)
{
    unsupported("SetOutlineTPal");
}

void AFont::SetOutlineIndex(int)
{
    unsupported("SetOutlineIndex");
}

void AFont::SetDestinationSurface(void*, int, int, int)
{
    unsupported("SetDestinationSurface");
}

void AFont::SetDestinationSurface(void*, int, const PixelFormat*, int, int)
{
    unsupported("SetDestinationSurface");
}

void AFont::SetDestinationMask(Image*)
{
    unsupported("SetDestinationMask");
}

ClipRect AFont::Print(int, int, const char*)
{
    unsupported("Print");
}

// Callers that return a value have no return statement after this call, so it must not come back
// to them.
void AFont::unsupported(const char* operation) const
{
    cp_log("Fonts: %s is not supported by this font\n", operation);
    cp_assertFailed(operation, __FILE__, __LINE__, "AFont");
}
