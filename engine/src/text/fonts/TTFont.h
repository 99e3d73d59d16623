// A font rendered from a TrueType (or any FreeType-readable) face at one size, glyph by glyph
// on demand, and cached as 8-bit coverage images on a sprite sheet; it draws UTF-8 text through
// the GPU as coloured triangles. A second face can stand in for characters the first lacks;
// a character neither face has draws as the first face's missing glyph.
//
// Each font file is read once per process however many fonts and sizes use it. The glyph
// cache only grows (one entry per character met) until the font is freed. Malformed UTF-8
// reads as U+FFFD. TrueType fonts draw through the GPU only: they have no software path.
#pragma once

#include "AFont.h"

#include "core/math/Matrix4.h"
#include "core/math/shapes2d.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct FT_FaceRec_;
class GlyphAllowance;

class TTFont : public AFont {
public:
    struct Glyph {
        bool loaded = false;       // rendered from a face (or the missing glyph)
        bool fromFallback = false;
        double width = 0, height = 0, bearingX = 0, bearingY = 0, advance = 0; // whole pixels
        Image* image = nullptr;    // coverage 0..255; none for blank glyphs; owned by the font
    };
    // The bytes of one font file, shared by every face made from it: the file mapped, so that
    // only the tables a face reads take memory.
    struct FaceMemory {
        FaceMemory() = default;
        FaceMemory(const FaceMemory&) = delete;
        FaceMemory& operator=(const FaceMemory&) = delete;
        ~FaceMemory();
        const unsigned char* bytes = nullptr;
        size_t size = 0;
        int references = 0;
    };
    // Font files larger than this are refused.
    static constexpr size_t kMaxFontFileBytes = 64u << 20;
    // A glyph wider or taller than this many em squares (plus a few pixels of rounding) at
    // the face's size is refused before it is rendered: a font file may make a small size's
    // glyph thousands of pixels wide, and its image and sprite pieces grow with its area.
    static constexpr int kMaxGlyphEms = 4;
    static constexpr int kGlyphSlackPixels = 8;

    TTFont();
    ~TTFont() override;

    // Loads the face (and the fallback face, when given) at a size in points at a resolution,
    // and renders the characters of `text` (a default set when null). False, with a log line,
    // when a face cannot be made or sized; the font is then empty.
    bool Load(const char* path, int points, int dpi, const char* text, const char* fallbackPath);
    bool LoadPixelSize(const char* path, int pixelWidth, int pixelHeight, const char* text,
                       const char* fallbackPath);
    bool LoadFace(const char* path, const char* fallbackPath);
    // Renders a character set and computes the font's ascent and maxima from it. They do not
    // change afterwards: a glyph cached later that reaches higher or lower draws past the line.
    void CacheCharacters(const char* text);
    // Takes the ascent and line height of the default set's ASCII and Latin part as well,
    // from the outlines alone (nothing is rendered or cached), for a font loaded with a few
    // characters only.
    void MeasureCommonCharacters();
    // Renders the characters of the text not cached yet; with upload they go onto the sheet.
    void CacheString(const char* text, bool upload);
    // Puts every cached glyph image on the sheet, uploading each sprite when asked; glyphs
    // already on that sheet keep their sprites.
    void AttachSpriteSheet(SpriteSheet* sheet, bool upload);
    // Only records the sheet: glyphs go onto it as they are first drawn.
    void SetSpriteSheet(SpriteSheet* target);
    // The glyphs rendered from now on count against the allowance (none: no bound), and are
    // given back when the font is freed. A glyph past it is not drawn.
    void SetGlyphAllowance(GlyphAllowance* shared) { allowance = shared; }
    // Takes every glyph off the sheet it was placed on, freeing its room there.
    void ReleaseSprites();
    // y given to Draw is the top of the line instead of its baseline.
    void SetTopAligned(bool on) { topAligned = on; }
    void SetExtraSpacing(double pixels) { extraSpacing = pixels; }
    double GetExtraSpacing() const { return extraSpacing; }
    double GetAscent() const { return ascent; }
    // The cache entry of the character, rendered when it is not yet.
    const Glyph& GetGlyph(uint32_t codePoint, bool upload);
    // Six vertices per sprite piece of every glyph with an image.
    int CountStringVertices(const char* text);
    // Lays the text out along a baseline from (0, 0), in pixels with y down, glyphs scaled and
    // turned about their own centres. Per vertex: a texture, texture coordinates, a position
    // and (when colours is given) RGBA bytes of the current colour as escapes set it. boxes,
    // when given, receives one box per code point of the text. Stops before a glyph that
    // would pass `capacity` vertices; answers the vertices written.
    int BuildStringTriangles(const char* text, Matrix4::Rect* boxes, int32_t* textures, Point2d* texCoords,
                             Point2d* positions, uint8_t* colors, int capacity);
    // Each element's low 16 bits as UTF-16; false for an unpaired surrogate.
    static bool ToUtf8(const uint32_t* text, std::string& out);

    // AFont
    void Clear() override;
    void Free() override;
    void SetCharacterSpacing(int) override {}
    int GetCharacterSpacing() const override { return 0; }
    Image* GetLetterImage(int c) override;
    void ResetDrawState() override;
    ClipRect Draw(int x, int y, const char* text) override;
    ClipRect DrawW(int x, int y, const uint32_t* text) override;
    bool HasCharacter(int c) override;
    double StringWidth(const char* text) override;
    double StringHeight(const char* text) override;
    double CharacterWidth(int c) override;
    double CharacterSpaceWidth(int c) override;
    double MaxCharacterWidth(bool raw) override;
    double MaxCharacterHeight(bool raw) override;
    double StringWidthW(const uint32_t* text) override;
    double GetScale() const override { return 1; }
    bool IsSpriteSheetReady() override { return true; }
    SpriteSheet* GetSpriteSheet() override;
    bool HasBevelledLetters() const override { return false; }

protected:
    bool readsUtf8() const override { return true; }

private:
    using FaceMap = std::map<std::string, FaceMemory>;

    FT_FaceRec_* openFace(const std::string& facePath);
    void releaseFace(FT_FaceRec_*& handle, const std::string& facePath);
    bool renderGlyph(FT_FaceRec_* from, unsigned glyphIndex, bool fallback, Glyph& glyph);
    void placeOnSheet(Image* image, bool upload);
    // Adds the image to the sheet; a full sheet first gets the room of fonts no text uses.
    bool addToSheet(Image* image);
    // The entry of a character for measuring or drawing, rendered (and uploaded) when needed.
    const Glyph& lookUp(uint32_t codePoint);
    double unscaleX(double v) const;
    double unscaleY(double v) const;
    // Calls visit(codePoint, escape) for every character of the text, and once for each
    // colour escape (escape set, the code point being the code); a '^' at the end ends it.
    template <typename Visit>
    void walk(const char* text, Visit visit) const;

    std::shared_ptr<FaceMap> faceMemory;
    FT_FaceRec_* face = nullptr;
    std::string path;
    bool hasFallback = false;
    FT_FaceRec_* fallbackFace = nullptr;
    std::string fallbackPath;
    std::map<uint32_t, Glyph> cache;
    Glyph missingGlyph;
    std::vector<std::unique_ptr<Image>> images;
    SpriteSheet* sheet = nullptr;
    // Glyph images the sheet refused (too large for its pages): they draw nothing and are not
    // offered again, which would copy them once per character drawn, until the sheet changes.
    std::set<const Image*> refused;
    // Glyphs that failed to load or were too large to render, by face (0 main, 1 fallback)
    // and index: each is reported once, not loaded again at every lookup of its character.
    std::set<std::pair<int, unsigned>> unrenderable;
    GlyphAllowance* allowance = nullptr;
    uint64_t glyphPixels = 0; // taken from the allowance
    // A font past its bounds says so once, not once per glyph.
    bool reportedAllowance = false, reportedSheet = false;
    double ascent = 0;
    double maxCharacterWidth = 0;
    double maxCharacterHeight = 0;
    double extraSpacing = 0;
    bool topAligned = false;
    // Vertex arrays reused by Draw.
    std::vector<int32_t> drawTextures;
    std::vector<Point2d> drawTexCoords, drawPositions;
    std::vector<uint8_t> drawColors;
};
