// The rebuild decision of EzText::UpdateGeometry and the full layout: wrapping, the line
// limit, elision, then the glyph triangles and character boxes of every line.
#include "EzText.h"

#include "text/fonts/TTFont.h"

#include "core/containers/sortByKey.h"
#include "core/utf8Text.h"
#include "core/workShare.h"
#include "graphics/vector/polygonMeasures.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

const char* const kEllipsis = "...";

// Calls visit(codePoint, start, end) with the byte range of every code point of the text, up
// to its first NUL, decoding as the fonts do.
template <typename Visit>
void forEachCodePointAt(const std::string& text, Visit visit)
{
    const char* begin = text.c_str();
    const char* end = begin + std::strlen(begin);
    for (const char* at = begin; at < end;) {
        const char* start = at;
        const uint32_t c = decodeUtf8(at, end);
        visit(c, size_t(start - begin), size_t(at - begin));
    }
}

int countCodePoints(const std::string& text)
{
    int n = 0;
    forEachCodePointAt(text, [&](uint32_t, size_t, size_t) { ++n; });
    return n;
}

// A character that the wrap and the elision measure, with its byte range in the line.
struct Measured {
    uint32_t codePoint;
    size_t start, end;
    double penBefore; // the line's width up to it, as the font sums advances
};

// The characters of a line that count in its width (not the end of text, not line feeds, not
// colour escapes when they are on), with the pen positions the font's StringWidth sums: each
// character's advance plus the extra spacing, the last one counting only to its ink. One pass
// gives the width of every prefix and suffix of the line.
class LineMeasure {
public:
    // The spacing is read once, here, so the font's extra spacing must be set beforehand; layOut
    // does so before wrapLines and elide build their measures.
    LineMeasure(TTFont& font, bool colorCodes) : font(font), colorCodes(colorCodes), spacing(font.GetExtraSpacing())
    {
    }

    void Measure(const std::string& line)
    {
        characters.clear();
        double pen = 0;
        bool escape = false;
        forEachCodePointAt(line, [&](uint32_t c, size_t start, size_t end) {
            // The '^' and the code point after it are both left out, so a colour code adds no
            // width; its bytes lie between the ranges of its neighbours.
            if (escape) {
                escape = false;
                return;
            }
            if (colorCodes && c == '^') {
                escape = true;
                return;
            }
            if (c == 3 || c == 10)
                return;
            characters.push_back({c, start, end, pen});
            pen += metrics(c).advance + spacing;
        });
        penAfterAll = pen;
    }

    const std::vector<Measured>& Characters() const { return characters; }
    // The width of characters first..last (indices into Characters) measured on their own.
    double Width(size_t first, size_t last)
    {
        if (characters.empty() || last < first)
            return 0;
        // With advances of 10, spacing 2 and ink 8, three characters have pens 0, 12 and 24, so
        // the whole is 24 - 0 + 8 = 32, while PenAfter gives 36.
        return characters[last].penBefore - characters[first].penBefore + metrics(characters[last].codePoint).ink;
    }
    double WidthFrom(size_t first) { return characters.empty() ? 0 : Width(first, characters.size() - 1); }
    // The pen after characters first..last: the width the text so far adds before a following text.
    double PenAfter(size_t first, size_t last) const
    {
        const double next = last + 1 < characters.size() ? characters[last + 1].penBefore : penAfterAll;
        return next - characters[first].penBefore;
    }

private:
    struct Metrics {
        double advance;
        double ink;
    };
    // Asks the font once per code point and keeps the answer as long as the measure lives. The
    // references stay valid as others are added, since std::map does not move its elements.
    const Metrics& metrics(uint32_t c)
    {
        const auto it = known.find(c);
        if (it != known.end())
            return it->second;
        std::string single;
        appendUtf8(single, c);
        return known[c] = {font.CharacterSpaceWidth(int(c)), font.StringWidth(single.c_str())};
    }

    TTFont& font;
    bool colorCodes;
    double spacing;
    std::vector<Measured> characters;
    double penAfterAll = 0;
    std::map<uint32_t, Metrics> known;
};

} // namespace

// Compares the current settings with previousState, costliest rebuild first, so the first
// difference found decides. A new field that affects wrapping or positions belongs in the first
// test, or a change to it leaves the old mesh in place.
EzText::Rebuild EzText::rebuildLevel(bool changed) const
{
    const Snapshot& p = previousState;
    if (changed || !p.geometrySaved || x != p.x || y != p.y || width != p.width || height != p.height ||
        textOffsetX != p.textOffsetX || textOffsetY != p.textOffsetY || graphicsRestored || visualDebugChanged ||
        retranslated || color != p.color || colorFormattingFlag != p.colorFormattingFlag ||
        elideFlag != p.elideFlag || overrideColor != p.overrideColor || wordWrapFlag != p.wordWrapFlag ||
        horizontalAlignment != p.horizontalAlignment || verticalAlignment != p.verticalAlignment ||
        (!displayText.empty() && baseMesh.TriangleCount() == 0))
        return Rebuild::full;
    if (cropFlag != p.cropFlag || fitMode != p.fitMode || style != p.style || styleColor != p.styleColor ||
        styleMode != p.styleMode || styleSize != p.styleSize || styleXOffset != p.styleXOffset ||
        styleYOffset != p.styleYOffset)
        return Rebuild::finish;
    if (tint != p.tint)
        return Rebuild::recolour;
    return Rebuild::project;
}

// Runs the steps from the chosen level downwards: a full rebuild also finishes, recolours and
// projects, while the lowest level only projects. This relies on the order of the Rebuild values.
// Returns true when the level was finish or full, and false without a design sheet, in which case
// the pending flags stay set.
bool EzText::UpdateGeometry(bool changed, const Matrix4& objectToScreen)
{
    if (!designSheet)
        return false;
    const int virtualCoordinates = ttFont ? prepareFont() : 0;
    const Rebuild level = rebuildLevel(changed);
    if (level == Rebuild::full)
        layOut();
    if (level >= Rebuild::finish)
        finish();
    if (level >= Rebuild::recolour)
        recolour();
    project(objectToScreen);
    // Each of these asks for one full rebuild; left set, they would force a new layout on every
    // update.
    graphicsRestored = retranslated = visualDebugChanged = false;
    if (ttFont)
        ttFont->SetVirtualCoordinates(virtualCoordinates);
    saveGeometry();
    return level >= Rebuild::finish;
}

// Splits each line that is wider than the box, preferring to cut after a space. Font widths are
// multiplied by inverseScale before they are compared with width.
void EzText::wrapLines(std::vector<std::string>& working)
{
    const double margin = 1.25 * ttFont->CharacterSpaceWidth(' ');
    // A box too narrow for the margin and the widest character is not wrapped at all.
    if (width < (margin + ttFont->MaxCharacterWidth(false)) * inverseScale)
        return;
    LineMeasure measure(*ttFont, colorFormattingFlag);
    std::vector<std::string> wrapped;
    for (const std::string& line : working) {
        measure.Measure(line);
        const std::vector<Measured>& characters = measure.Characters();
        size_t from = 0;  // byte where the line left to place starts
        size_t first = 0; // its first measured character
        // The whole rest is tested without the margin, but a cut is sought with it: at scale 1
        // with width 100 and margin 5, a rest of 98 stays whole, while one of 120 is cut where it
        // passes 95.
        while (first < characters.size() && measure.WidthFrom(first) * inverseScale > width) {
            size_t cut = std::string::npos;
            size_t afterSpace = std::string::npos;
            for (size_t k = first; k < characters.size() && workGoesOn(); ++k) {
                const Measured& c = characters[k];
                // Noted before the width test, so a space that itself overflows still ends the
                // line it follows.
                if (c.codePoint == ' ')
                    afterSpace = c.end;
                if ((margin + measure.Width(first, k)) * inverseScale > width) {
                    cut = afterSpace != std::string::npos ? afterSpace : c.start;
                    // A character wider than the box on its own still takes a line of its own.
                    if (cut <= from)
                        cut = c.end;
                    break;
                }
            }
            // No cut is found when workGoesOn() stops the scan, and a cut at the very end would
            // leave an empty line; either way the rest goes in as one line.
            if (cut == std::string::npos || cut >= line.size())
                break;
            wrapped.push_back(line.substr(from, cut - from));
            from = cut;
            while (first < characters.size() && characters[first].start < cut)
                ++first;
        }
        wrapped.push_back(line.substr(from));
    }
    working.swap(wrapped);
}

// Drops lines from the end until the rest fit the height, then shortens the last line kept. Only
// that line is tested for width; truncated says that lines were already cut, so dots are wanted
// even if it fits.
void EzText::elide(std::vector<std::string>& working, bool truncated)
{
    const double pitch = LineHeight();
    // With a pitch of 20 and a height of 50, four lines come down to two (80, 60, then 40). A
    // single line stays even if it is too tall.
    if (working.size() >= 2 && pitch * double(working.size()) > height) {
        do
            working.pop_back();
        while (working.size() > 1 && pitch * double(working.size()) > height);
        truncated = true;
    }
    if (working.empty())
        return;
    std::string& last = working.back();
    LineMeasure measure(*ttFont, colorFormattingFlag);
    measure.Measure(last);
    if (!truncated && measure.WidthFrom(0) * inverseScale <= width)
        return;
    const double ellipsis = ttFont->StringWidth(kEllipsis);
    const std::vector<Measured>& characters = measure.Characters();
    // Start of the line's last code point, by which the loop below knows that a truncated line
    // fits whole with its dots.
    const size_t lastByteStart = [&] {
        size_t start = 0;
        forEachCodePointAt(last, [&](uint32_t, size_t s, size_t) { start = s; });
        return start;
    }();
    size_t kept = 0; // bytes of the line the candidate keeps before its "..."
    for (size_t k = 0; k < characters.size(); ++k) {
        // With advances of 10, dots 12 wide and a width of 100 at scale 1, the ninth character
        // gives 90 + 12 = 102, so eight are kept. If the first already overflows, the dots stand
        // alone.
        if ((measure.PenAfter(0, k) + ellipsis) * inverseScale > width) {
            last = last.substr(0, kept) + kEllipsis;
            return;
        }
        kept = characters[k].end;
        if (truncated && characters[k].start == lastByteStart) {
            last = last.substr(0, kept) + kEllipsis;
            return;
        }
    }
}

// The order matters: extra spacing is set before anything is measured, the line limit comes before
// elide so that it knows of cut lines, and the sort follows the line loop because it breaks up the
// per-line vertex ranges.
void EzText::layOut()
{
    charByteOffsets.clear();
    forEachCodePointAt(displayText, [&](uint32_t, size_t start, size_t) { charByteOffsets.push_back(int(start)); });
    if (!ttFont) {
        charBoxes.clear();
        layoutBoxes.clear();
        baseMesh.Resize(0);
        blockBounds = {0, 0, 0, 0};
        buildLineTables();
        return;
    }
    const double spacing = ttFont->GetExtraSpacing();
    ttFont->SetExtraSpacing(letterSpacing * scale);
    const double pitch = LineHeight();

    std::vector<std::string> working = lines;
    if (wordWrapFlag)
        wrapLines(working);
    bool truncated = false;
    if (int(working.size()) > maximumLineCount) {
        working.resize(size_t(std::max(0, maximumLineCount)));
        truncated = true;
    }
    if (elideFlag)
        elide(working, truncated);

    // Code 127 stands for the block's base colour; colour codes in the text switch away from it.
    const Color& base = overrideText.empty() ? color : overrideColor;
    ttFont->SetColorCodeColor(127, base.r, base.g, base.b);
    ttFont->SelectColorCode(127);

    std::vector<int> lineVertices(working.size()), lineCodePoints(working.size());
    int vertices = 0, laidOut = 0;
    for (size_t i = 0; i < working.size(); ++i) {
        lineVertices[i] = ttFont->CountStringVertices(working[i].c_str());
        lineCodePoints[i] = countCodePoints(working[i]);
        vertices += lineVertices[i];
        laidOut += lineCodePoints[i];
    }
    // An elided line may hold more characters than the text it replaced.
    charBoxes.assign(size_t(std::max(laidOut, int(charByteOffsets.size()))), Matrix4::Rect{0, 0, 0, 0});
    baseMesh.Resize(vertices / 3);
    std::vector<int32_t> textures(static_cast<size_t>(vertices));
    Point2d* positions = reinterpret_cast<Point2d*>(baseMesh.positions.data);
    Point2d* texCoords = reinterpret_cast<Point2d*>(baseMesh.texCoords.data);
    uint8_t* colors = reinterpret_cast<uint8_t*>(baseMesh.colors.data);

    // y grows downwards: the first baseline lies one ascent below the top, and each next one a
    // pitch lower.
    double baseline = ttFont->GetAscent() * inverseScale;
    int box = 0, vertex = 0;
    for (size_t i = 0; i < working.size(); ++i) {
        const int n = lineCodePoints[i], v = lineVertices[i];
        ttFont->BuildStringTriangles(working[i].c_str(), charBoxes.data() + box, textures.data() + vertex,
                                     texCoords + vertex, positions + vertex, colors + 4 * vertex, v);
        Matrix4::Rect* boxes = charBoxes.data() + box;
        for (int k = 0; k < n; ++k)
            boxes[k] = {boxes[k].x1 * inverseScale, boxes[k].y1 * inverseScale, boxes[k].x2 * inverseScale,
                        boxes[k].y2 * inverseScale};
        // Taken from the scaled boxes, left edge of the first to right edge of the last. In a box
        // 200 wide, a line of 80 moves by 60 when centred and by 120 when right-aligned.
        const double lineWidth = n > 0 ? boxes[n - 1].x2 - boxes[0].x1 : 0;
        double dx = 0;
        if (horizontalAlignment == hCenter)
            dx = width * 0.5 - lineWidth * 0.5;
        else if (horizontalAlignment == right)
            dx = width - lineWidth;
        for (int k = 0; k < n; ++k)
            boxes[k] = {boxes[k].x1 + dx, boxes[k].y1 + baseline, boxes[k].x2 + dx, boxes[k].y2 + baseline};
        for (int k = vertex; k < vertex + v; ++k)
            positions[k] = {positions[k].x * inverseScale + dx, positions[k].y * inverseScale + baseline};
        baseline += pitch;
        box += n;
        vertex += v;
    }

    blockBounds = {0, 0, 0, 0};
    // Only the boxes laid out count; the zero boxes that may pad charBoxes would pull the bounds
    // to the origin.
    for (int k = 0; k < laidOut; ++k) {
        const Matrix4::Rect& r = charBoxes[size_t(k)];
        blockBounds = k == 0 ? r
                             : Matrix4::Rect{std::min(blockBounds.x1, r.x1), std::min(blockBounds.y1, r.y1),
                                             std::max(blockBounds.x2, r.x2), std::max(blockBounds.y2, r.y2)};
    }
    layoutBoxes = charBoxes;
    buildLineTables();

    // Gives every vertex the base colour's alpha, so colour codes in the text do not change
    // opacity; 0.5 becomes 127.
    const uint8_t alpha = uint8_t(std::clamp(int(base.a * 255), 0, 255));
    for (int k = 0; k < vertices; ++k)
        colors[4 * k + 3] = alpha;
    const int triangles = baseMesh.TriangleCount();
    fixTriangleWinding(baseMesh.positions.data, triangles);
    fixTriangleWinding(baseMesh.texCoords.data, triangles);
    // A triangle's key is the texture of its first vertex; sorting groups triangles by texture and
    // carries their positions, texture coordinates and colours along.
    for (int t = 0; t < triangles; ++t)
        baseMesh.keys.data[t] = textures[size_t(3 * t)];
    sortByKey(triangles, false, baseMesh.keys.data, baseMesh.texCoords.data, baseMesh.positions.data,
              baseMesh.colors.data);
    ttFont->SetExtraSpacing(spacing);
}

// Finds the lines again from the boxes: a box whose top lies below that of the current line's
// first character starts a new line. Tops of 4, 4, 30, 30, 30 give first characters 0 and 2, last
// characters 1 and 4, and charLine 0, 0, 1, 1, 1.
void EzText::buildLineTables()
{
    charLine.assign(charBoxes.size(), 0);
    lineFirstChar.clear();
    lineLastChar.clear();
    if (charBoxes.empty())
        return;
    lineFirstChar.push_back(0);
    for (size_t k = 1; k < charBoxes.size(); ++k) {
        if (charBoxes[k].y1 > charBoxes[size_t(lineFirstChar.back())].y1) {
            lineLastChar.push_back(int(k) - 1);
            lineFirstChar.push_back(int(k));
        }
        charLine[k] = int(lineFirstChar.size()) - 1;
    }
    lineLastChar.push_back(int(charBoxes.size()) - 1);
}
