/*
 * Renders glyphs of a TrueType face, and of an optional fallback face, through FreeType into
 * coverage images, places those on a sprite sheet and turns UTF-8 text into tinted triangles.
 * Loading opens the faces, sets their size and then runs CacheCharacters, which renders the
 * starting characters and fixes ascent and line height. Later text reaches its glyphs through
 * lookUp, which renders and places what is absent, so measuring a text can add glyphs just as
 * drawing it can. Mapped font files are shared between fonts by path, and the pixels charged to
 * the shared allowance are given back in Free.
 */
#include "TTFont.h"

#include "GlyphAllowance.h"

#include "core/utf8Text.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/display/Palette.h"
#include "platform/cp_log.h"
#include "platform/files/cp_contentFault.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_mappedFile.h"
#include "platform/files/cp_path.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// The larger side of a glyph's em square, in pixels, beyond which a size is refused: the
// glyph images of bigger sizes would not fit a sprite sheet.
constexpr double kMaxFontPixelSize = 2048;

// Printable ASCII, then a few currency and punctuation signs the interface shows.
const char* const kDefaultCharacters =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
    "\u00B0\u20AC\u00A5\u00A3\u00A2\u20A8\u20B9\u20A9\uFFE6\u00A4\u00B7";

// Initialises the library on the first call and does not try again after a failure; callers then
// get null, which LoadFace checks before it opens a face.
FT_Library freeType()
{
    static FT_Library library = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    return library;
}

// Every glyph image reads its coverage through this palette: opaque white, so that glyphs
// are tinted by the vertex colour when drawn.
Palette& whitePalette()
{
    static Palette palette = [] {
        Palette p;
        for (PaletteColor& c : p.colors)
            c = {255, 255, 255, 0};
        return p;
    }();
    return palette;
}

// The face files of the process, by path; alive while any font holds it.
std::weak_ptr<std::map<std::string, TTFont::FaceMemory>> g_faceMemory;

// FreeType measures in 64ths of a pixel. Halves round up: 96 is 1.5 pixels and gives 2, while -96
// gives -1.
double wholePixels(FT_Pos value)
{
    return std::floor(double(value) / 64 + 0.5);
}

// Maps the whole file; false, leaving the memory empty, for a file that cannot be opened or
// mapped, an empty one, one over the size limit and anything but a regular file (a document
// may name a device or a pipe as its font).
bool mapFontFile(const char* path, TTFont::FaceMemory& memory)
{
    int64_t size = 0;
    // The reason for a refusal is read from errno, so nothing that may change errno can come
    // between this call and the tests below.
    FILE* file = cp_openRegularFile(cp_path(path).c_str(), TTFont::kMaxFontFileBytes, &size);
    if (!file) {
        if (errno == EFBIG)
            cp_log("TrueType: %s is larger than a font file may be\n", path);
        else if (errno == EINVAL)
            cp_log("TrueType: %s is no regular file\n", path);
        return false;
    }
    if (size > 0) {
        memory.bytes = reinterpret_cast<const unsigned char*>(cp_mapFilePrivate(file, 0, size_t(size)));
        // The size stays 0 when mapping fails, so that an entry without bytes never claims a
        // length.
        memory.size = memory.bytes ? size_t(size) : 0;
    }
    std::fclose(file);
    return memory.bytes != nullptr;
}

// The rendered bitmap as an 8-bit coverage image; null for an empty or unknown kind.
Image* coverageImage(const FT_Bitmap& bitmap)
{
    const int w = int(bitmap.width), h = int(bitmap.rows);
    if (w <= 0 || h <= 0 || !bitmap.buffer)
        return nullptr;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return nullptr;
    static const PixelFormat kCoverage = PixelFormat::Make(8, 0, 0, 0, 0xFF);
    auto image = std::make_unique<Image>();
    if (!image->Create(w, h, &kCoverage))
        return nullptr;
    // The pitch is negative for bitmaps stored bottom row first.
    const unsigned char* top = bitmap.buffer + (bitmap.pitch < 0 ? -bitmap.pitch * (h - 1) : 0);
    for (int y = 0; y < h; ++y) {
        // With 10 rows and a pitch of -16, the top row lies 144 bytes into the buffer and each
        // following row 16 bytes before the last.
        const unsigned char* row = top + y * bitmap.pitch;
        uint8_t* out = image->pixels + y * image->pitch;
        // Monochrome rows hold eight pixels a byte, leftmost in the high bit: pixel 10 is bit 5 of
        // byte 1, and becomes 0 or 255.
        for (int x = 0; x < w; ++x)
            out[x] = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255;
    }
    // The caller takes ownership; renderGlyph puts the image into images.
    return image.release();
}

// A face file that is there but cannot be opened is broken content; a missing one is the
// caller's to handle.
void reportFaceFault(const std::string& facePath)
{
    if (cp_contentFileExists(cp_path(facePath.c_str()).c_str()) || cp_contentFileExists(facePath.c_str()))
        cp_contentFault(facePath.c_str(), "Unable to load font face %s\n", facePath.c_str());
    else
        cp_log("Unable to load font face %s\n", facePath.c_str());
}

} // namespace

// Runs when the entry leaves the face map or the map itself goes. FreeType reads these bytes in
// place, so every face opened on them must be closed by then.
TTFont::FaceMemory::~FaceMemory()
{
    cp_unmapFile(const_cast<unsigned char*>(bytes), size);
}

// Passes each code point on with a flag telling whether it is a colour code. With colour codes on,
// "^1A" visits '1' as an escape and 'A' as a character; with them off, all three are characters.
template <typename Visit>
void TTFont::walk(const char* text, Visit visit) const
{
    bool escape = false;
    forEachCodePoint(text, [&](uint32_t c) {
        if (escape) {
            escape = false;
            visit(c, true);
        } else if (colorCodes && c == '^') {
            escape = true; // a '^' at the end is never visited: it ends the text
        } else {
            visit(c, false);
        }
    });
}

TTFont::TTFont()
{
    // Builds the shared palette before this constructor ends, so a font with static storage is
    // destroyed before the palette its images use.
    whitePalette();
    Clear();
}

TTFont::~TTFont()
{
    Free();
}

// Resets the bookkeeping only: it closes no face, frees no image and returns no pixels. The cached
// glyphs hold plain pointers into images, so whoever empties one must empty the other, as Free
// does.
void TTFont::Clear()
{
    AFont::Clear();
    path.clear();
    hasFallback = false;
    fallbackPath.clear();
    cache.clear();
    missingGlyph = Glyph();
    sheet = nullptr;
    refused.clear();
    unrenderable.clear();
    reportedAllowance = reportedSheet = false;
    ascent = maxCharacterWidth = maxCharacterHeight = extraSpacing = 0;
    topAligned = false;
}

// The order matters: releaseFace looks the files up by path, so both faces go before the map is
// let go and before Clear empties the paths. A second call does no harm, since null handles are
// skipped and glyphPixels is 0 by then.
void TTFont::Free()
{
    releaseFace(face, path);
    releaseFace(fallbackFace, fallbackPath);
    faceMemory.reset();
    images.clear();
    if (allowance)
        allowance->Give(glyphPixels);
    glyphPixels = 0;
    Clear();
}

// Opens a FreeType face over the shared mapping of the file, mapping it if no font has it yet.
// Each open face counts as one reference, so a font whose fallback is its own main file holds two.
FT_FaceRec_* TTFont::openFace(const std::string& facePath)
{
    FaceMemory& memory = (*faceMemory)[facePath];
    if (!memory.bytes) {
        if (!mapFontFile(facePath.c_str(), memory)) {
            faceMemory->erase(facePath);
            return nullptr;
        }
    }
    FT_Face handle = nullptr;
    if (FT_New_Memory_Face(freeType(), memory.bytes, FT_Long(memory.size), 0, &handle) != 0) {
        // A count of 0 means this call made the mapping, so it is dropped again; otherwise other
        // faces still read from it.
        if (memory.references == 0)
            faceMemory->erase(facePath);
        return nullptr;
    }
    ++memory.references;
    return handle;
}

// Closes the face before its count is lowered, because the last reference unmaps the bytes the
// face reads. The early return also covers a font that never loaded, whose faceMemory is null.
void TTFont::releaseFace(FT_FaceRec_*& handle, const std::string& facePath)
{
    if (!handle)
        return;
    FT_Done_Face(handle);
    handle = nullptr;
    const auto it = faceMemory->find(facePath);
    if (it != faceMemory->end() && --it->second.references <= 0)
        faceMemory->erase(it);
}

// Drops whatever the font held and opens the face files, without setting a size. On a failure
// after the path is stored, the font keeps what it opened so far until the next load or Free.
bool TTFont::LoadFace(const char* facePath, const char* fallback)
{
    Free();
    setDefaultDrawState();
    if (!freeType()) {
        cp_log("Unable to init FreeType\n");
        return false;
    }
    if (!facePath) {
        cp_log("Unable to load font face %s\n", "(none)");
        return false;
    }
    path = facePath;
    if (fallback) {
        hasFallback = true;
        fallbackPath = fallback;
    }
    // The global pointer is weak, so the map lives as long as some font holds it; the first font
    // after that starts a new one.
    faceMemory = g_faceMemory.lock();
    if (!faceMemory) {
        faceMemory = std::make_shared<FaceMap>();
        g_faceMemory = faceMemory;
    }
    face = openFace(path);
    if (!face) {
        reportFaceFault(path);
        return false;
    }
    if (hasFallback) {
        fallbackFace = openFace(fallbackPath);
        // A named fallback that does not open fails the load although the main face is open;
        // GetGlyph then renders nothing for this font either.
        if (!fallbackFace) {
            reportFaceFault(fallbackPath);
            return false;
        }
    }
    return true;
}

bool TTFont::Load(const char* facePath, int points, int dpi, const char* text, const char* fallback)
{
    if (!LoadFace(facePath, fallback))
        return false;
    // The size in pixels, for the limit only: 12 points at 144 dpi are 24 pixels. A dpi of 0
    // counts as 72, as it does in FreeType.
    const double pixels = double(points) * (dpi > 0 ? dpi : 72) / 72;
    auto setSize = [&](FT_Face f) {
        // The range tests come first and stop the chain, so FreeType is not handed a size that is
        // out of range. It takes points in 64ths, hence the factor.
        return points > 0 && dpi >= 0 && pixels <= kMaxFontPixelSize &&
               FT_Set_Char_Size(f, FT_F26Dot6(points) * 64, FT_F26Dot6(points) * 64, FT_UInt(dpi), FT_UInt(dpi)) == 0;
    };
    if (!setSize(face)) {
        cp_log("Unable to set DPI\n");
        return false;
    }
    if (fallbackFace && !setSize(fallbackFace)) {
        cp_log("Unable to set fallback font DPI\n");
        return false;
    }
    // Rendering uses the size set on the face, so this has to follow setSize for both faces.
    CacheCharacters(text);
    return true;
}

bool TTFont::LoadPixelSize(const char* facePath, int pixelWidth, int pixelHeight, const char* text,
                           const char* fallback)
{
    if (!LoadFace(facePath, fallback))
        return false;
    auto setSize = [&](FT_Face f) {
        // A single 0 is let through: FreeType then takes that side as equal to the other.
        return pixelWidth >= 0 && pixelHeight >= 0 && pixelWidth <= kMaxFontPixelSize &&
               pixelHeight <= kMaxFontPixelSize && FT_Set_Pixel_Sizes(f, FT_UInt(pixelWidth), FT_UInt(pixelHeight)) == 0;
    };
    if (!setSize(face) || (fallbackFace && !setSize(fallbackFace))) {
        cp_log("TrueType: Unable to set pixel sizes\n");
        return false;
    }
    CacheCharacters(text);
    return true;
}

// Renders one glyph of the given face into `glyph` and charges its pixels to the allowance. On
// false the glyph is left as it came and nothing stays charged. Each failure is remembered in
// unrenderable until Clear, so that text laid out over and over neither repeats the work nor logs
// it again.
bool TTFont::renderGlyph(FT_FaceRec_* from, unsigned glyphIndex, bool fallback, Glyph& glyph)
{
    // Glyph indices belong to a face: index 5 of the main face and index 5 of the fallback are
    // different glyphs, so the key names the face too.
    const std::pair<int, unsigned> key{fallback ? 1 : 0, glyphIndex};
    if (unrenderable.count(key))
        return false;
    // Loaded first and rendered once its size is known to be sane: the rendering allocates
    // the whole bitmap.
    if (FT_Load_Glyph(from, glyphIndex, FT_LOAD_DEFAULT) != 0) {
        unrenderable.insert(key);
        cp_log("error loading charIndex %li\n", long(glyphIndex));
        return false;
    }
    const FT_GlyphSlot slot = from->glyph;
    // The limit follows the larger side of the em square, so a face set to unequal width and
    // height is judged by the bigger one.
    const int em = std::max<int>(from->size->metrics.x_ppem, from->size->metrics.y_ppem);
    const double limit = double(kMaxGlyphEms) * em + kGlyphSlackPixels;
    const double width = std::ceil(double(slot->metrics.width) / 64);
    const double height = std::ceil(double(slot->metrics.height) / 64);
    if (width > limit || height > limit) {
        unrenderable.insert(key);
        cp_log("TrueType: glyph %u of %s is %.0f x %.0f pixels at a size of %d, more than %.0f a side; it is not drawn\n",
               glyphIndex, fallback ? fallbackPath.c_str() : path.c_str(), width, height, em, limit);
        return false;
    }
    // The bitmap may pass the outline's box by a pixel on each side.
    const uint64_t pixels = uint64_t(std::max(width, 0.0) + 2) * uint64_t(std::max(height, 0.0) + 2);
    // Passing this font keeps it from being freed to make room for its own glyph. The charge comes
    // before rendering, so a refused glyph costs no bitmap.
    if (allowance && !allowance->Take(pixels, this)) {
        unrenderable.insert(key);
        if (!reportedAllowance)
            cp_log("TrueType: the glyphs of the interface's fonts would pass %llu pixels; %s at a size of %d draws "
                   "no more of them\n",
                   static_cast<unsigned long long>(allowance->GetLimit()), path.c_str(), em);
        reportedAllowance = true;
        return false;
    }
    // A glyph that the face stores as a bitmap is ready after loading and needs no rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        // These pixels are not in glyphPixels yet, so Free would not return them; they have to go
        // back here.
        if (allowance)
            allowance->Give(pixels);
        unrenderable.insert(key);
        cp_log("error loading charIndex %li\n", long(glyphIndex));
        return false;
    }
    // Keeps the sum of this font's charges, which Free gives back in one go.
    if (allowance)
        glyphPixels += pixels;
    // Set for a glyph without an image as well, such as a space; otherwise lookUp would render it
    // again on each use.
    glyph.loaded = true;
    glyph.fromFallback = fallback;
    glyph.width = wholePixels(slot->metrics.width);
    glyph.height = wholePixels(slot->metrics.height);
    glyph.bearingX = wholePixels(slot->metrics.horiBearingX);
    glyph.bearingY = wholePixels(slot->metrics.horiBearingY);
    glyph.advance = wholePixels(slot->metrics.horiAdvance);
    glyph.image = coverageImage(slot->bitmap);
    if (glyph.image) {
        images.emplace_back(glyph.image);
        glyph.image->SetPalette(&whitePalette());
    } else if (glyph.width == 0) {
        glyph.width = glyph.advance; // a space measures as its advance
    }
    return true;
}

// Gives the image a sprite on the current sheet if it has none there, and uploads it when asked.
// Without an image or a sheet it does nothing. An image that found no room goes into refused and
// is not tried again until the sheet is set anew or the sprites are released.
void TTFont::placeOnSheet(Image* image, bool upload)
{
    if (!image || !sheet || refused.count(image))
        return;
    // A glyph already placed on this sheet keeps its sprite; attaching again only uploads it.
    const bool placed = image->sheet == sheet && image->spriteIndex >= 0;
    image->SetPalette(&whitePalette());
    // A successful placement goes on to the upload test below, so a new sprite and one already
    // placed are uploaded alike.
    if (!placed && !addToSheet(image))
        refused.insert(image);
    else if (upload)
        sheet->UpdateSprite(image->spriteIndex);
}

// Tries again after each font freed, since one font's sprites may not make enough room. It ends
// when the image fits, when no unused font is left, or when the failure is not the page limit,
// which freeing fonts would not cure.
bool TTFont::addToSheet(Image* image)
{
    while (!image->AddToSpriteSheet(sheet, false)) {
        if (!sheet->IsAtPageLimit())
            return false;
        if (allowance && allowance->FreeOne(this))
            continue;
        if (!reportedSheet)
            cp_log("TrueType: the glyph sheet is full; a glyph of %s at a size of %d is not drawn\n", path.c_str(),
                   face ? int(face->size->metrics.y_ppem) : 0);
        reportedSheet = true;
        return false;
    }
    return true;
}

// Takes the glyphs off their sheets but keeps the images, so they can be placed again without
// rendering. The sprite is removed while the image still knows its sheet and index.
void TTFont::ReleaseSprites()
{
    for (const std::unique_ptr<Image>& image : images) {
        if (image->sheet && image->spriteIndex >= 0)
            image->sheet->RemoveSprite(image->spriteIndex);
        image->sheet = nullptr;
        image->spriteIndex = -1;
    }
    refused.clear();
}

// Renders the glyph anew, even if one is cached. On failure the entry stays in the cache with
// loaded false, so a later lookUp comes back here and unrenderable ends the attempt early. The
// returned reference holds while other glyphs are added, because map nodes do not move.
const TTFont::Glyph& TTFont::GetGlyph(uint32_t codePoint, bool upload)
{
    Glyph& entry = cache[codePoint];
    entry = Glyph();
    if (!face || (hasFallback && !fallbackFace))
        return entry;
    const unsigned index = FT_Get_Char_Index(face, codePoint);
    // FreeType answers index 0 for a character the face does not have.
    if (index == 0) {
        if (fallbackFace && FT_Get_Char_Index(fallbackFace, codePoint) != 0) {
            if (!renderGlyph(fallbackFace, FT_Get_Char_Index(fallbackFace, codePoint), true, entry))
                return entry;
        } else {
            // Neither face has it: it shows the missing glyph and counts as present.
            entry = missingGlyph;
            // The copy shares the missing glyph's image pointer, so many characters may point at
            // one image and one sprite.
            return entry;
        }
    } else if (!renderGlyph(face, index, false, entry)) {
        return entry;
    }
    // The ascent and line height stay as the font's load measured them: a taller letter met
    // later stands above the line instead of moving the baseline of every text laid out after
    // it, which would make a text's place depend on the texts laid out before it.
    if (upload)
        placeOnSheet(entry.image, true);
    return entry;
}

// The way to a glyph for measuring and drawing. It renders a character on first use and places an
// image that has no sprite yet, so its callers need not cache a text beforehand.
const TTFont::Glyph& TTFont::lookUp(uint32_t codePoint)
{
    const auto it = cache.find(codePoint);
    if (it == cache.end() || !it->second.loaded)
        return GetGlyph(codePoint, true);
    // A glyph rendered before the font had a sheet goes onto it when first needed.
    if (it->second.image && it->second.image->spriteIndex < 0)
        placeOnSheet(it->second.image, true);
    return it->second;
}

void TTFont::CacheCharacters(const char* text)
{
    if (face) {
        // Index 0 of the main face is its picture for missing characters. It comes first because
        // GetGlyph copies it for every character that neither face has.
        missingGlyph = Glyph();
        renderGlyph(face, 0, false, missingGlyph);
    }
    const bool defaultSet = !text;
    // The set removes repeats, so each character is rendered and charged once. Code 0 is added so
    // that, where no face maps it, the missing glyph stands in the cache and takes part in the
    // measuring and offsets below.
    std::set<uint32_t> codePoints{0};
    forEachCodePoint(defaultSet ? kDefaultCharacters : text, [&](uint32_t c) { codePoints.insert(c); });
    // Nothing is uploaded here; the images wait for AttachSpriteSheet or for lookUp to place them.
    for (uint32_t c : codePoints)
        GetGlyph(c, false);

    ascent = maxCharacterWidth = maxCharacterHeight = extraSpacing = 0;
    double descent = 0;
    for (const auto& [c, glyph] : cache) {
        // In the default set, signs beyond code 255, such as the euro at 0x20AC, are rendered but
        // do not stretch the line.
        if (defaultSet && c > 255)
            continue;
        ascent = std::max(ascent, glyph.bearingY);
        // The part below the baseline: a glyph 20 high with a bearing of 15 reaches 5 below.
        descent = std::max(descent, glyph.height - glyph.bearingY);
        maxCharacterWidth = std::max(maxCharacterWidth, glyph.width + glyph.bearingX);
    }
    maxCharacterHeight = descent + ascent;
    // Images drawn at a line's top then sit on one baseline.
    for (auto& [c, glyph] : cache) {
        if (glyph.image) {
            glyph.image->xOffset = int(glyph.bearingX);
            // With an ascent of 18, a glyph whose bearing is 15 is moved 3 pixels down from the
            // line's top.
            glyph.image->yOffset = int(ascent - glyph.bearingY);
        }
    }
    // Code 0 ends a text and is not a character of it, so its entry is emptied once the measuring
    // is done.
    cache[0] = Glyph();
}

// Raises the ascent and line height to fit the default characters up to code 255, for a font that
// was loaded with a smaller set. It reads metrics alone, so no image is made and nothing is
// charged to the allowance. Neither value is ever lowered: an ascent of 8 becomes 12 if a capital
// reaches 12.
void TTFont::MeasureCommonCharacters()
{
    double top = 0, below = 0;
    forEachCodePoint(kDefaultCharacters, [&](uint32_t c) {
        if (c > 255 || !face)
            return;
        FT_Face from = face;
        unsigned index = FT_Get_Char_Index(face, c);
        if (index == 0 && fallbackFace) {
            from = fallbackFace;
            index = FT_Get_Char_Index(fallbackFace, c);
        }
        if (index == 0 || FT_Load_Glyph(from, index, FT_LOAD_DEFAULT) != 0)
            return;
        const double bearingY = wholePixels(from->glyph->metrics.horiBearingY);
        top = std::max(top, bearingY);
        below = std::max(below, wholePixels(from->glyph->metrics.height) - bearingY);
    });
    ascent = std::max(ascent, top);
    maxCharacterHeight = std::max(maxCharacterHeight, top + below);
}

// Goes over every code point and not through walk, so a '^' and the code after it are cached as
// characters too. Glyphs already loaded are left alone.
void TTFont::CacheString(const char* text, bool upload)
{
    forEachCodePoint(text, [&](uint32_t c) {
        const auto it = cache.find(c);
        if (it == cache.end() || !it->second.loaded)
            GetGlyph(c, upload);
    });
}

void TTFont::SetSpriteSheet(SpriteSheet* target)
{
    sheet = target;
    // Refusals were about room on the former sheet, so each image may be tried again on this one.
    refused.clear();
}

void TTFont::AttachSpriteSheet(SpriteSheet* target, bool upload)
{
    SetSpriteSheet(target);
    // Placed once on its own, since every character without a glyph shares this image; the loop
    // passes those entries by.
    placeOnSheet(missingGlyph.image, upload);
    for (auto& [c, glyph] : cache)
        if (glyph.image != missingGlyph.image)
            placeOnSheet(glyph.image, upload);
}

// Tells how many vertices BuildStringTriangles would write, so that a caller can size its arrays.
// Both skip the same codes, and the glyphs get rendered and placed here by lookUp, so the two
// counts agree.
int TTFont::CountStringVertices(const char* text)
{
    int count = 0;
    walk(text, [&](uint32_t c, bool escape) {
        if (escape || c == 3 || c == 10)
            return;
        const Glyph& glyph = lookUp(c);
        if (glyph.image && glyph.image->sheet)
            count += std::max(0, glyph.image->sheet->GetSpriteVertexCount(glyph.image->spriteIndex));
    });
    return count;
}

// Writes the triangles of the text with the pen starting at 0 on the baseline and y growing
// downwards, and answers the number of vertices. capacity bounds the vertex arrays only; boxes
// needs one slot for each code point, with two for a colour escape. Thus "^1A" fills boxes 0 and 1
// for the escape and 2 for the letter. boxes and colors may be null.
int TTFont::BuildStringTriangles(const char* text, Matrix4::Rect* boxes, int32_t* textures, Point2d* texCoords,
                                 Point2d* positions, uint8_t* colors, int capacity)
{
    const bool transformed = !(angle == 0 && xScale == 1 && yScale == 1);
    Matrix4 m;
    if (transformed) {
        m.Scale(xScale, yScale, 1);
        m.RotateZ(angle * M_PI / 180);
    }
    double pen = 0;
    int written = 0;
    int index = 0;
    bool full = false;
    walk(text, [&](uint32_t c, bool escape) {
        if (full)
            return;
        if (boxes) {
            const double top = -ascent * yScale;
            boxes[index] = {pen * xScale, top, pen * xScale, top + MaxCharacterHeight(false)};
        }
        if (escape) {
            // Without a colour array the escapes are passed over, so asking for positions alone
            // does not change the current colour.
            if (colors)
                SelectColorCode(int(c & 0xFF));
            if (boxes)
                boxes[index + 1] = boxes[index];
            index += 2;
            return;
        }
        if (c == 3 || c == 10) {
            ++index;
            return;
        }
        const Glyph& glyph = lookUp(c);
        const Image* image = glyph.image;
        if (image && image->sheet && image->spriteIndex >= 0) {
            const SpriteSheet& on = *image->sheet;
            const int n = on.GetSpriteVertexCount(image->spriteIndex);
            // A glyph goes in whole or not at all. The walk cannot be left early, so the flag
            // makes it skip the rest of the text.
            if (written + n > capacity) {
                full = true;
                return;
            }
            on.GetSpriteTriangles(image->spriteIndex, textures + written, texCoords + written, positions + written, n,
                                  0);
            const double cx = on.GetSpriteWidth(image->spriteIndex) / 2.0;
            const double cy = on.GetSpriteHeight(image->spriteIndex) / 2.0;
            const double dx = pen + glyph.bearingX, dy = -glyph.bearingY;
            // Worked out for each glyph, as an escape may have changed the colour since the last.
            // Values are cut, not rounded: 0.5 gives 127.
            const uint8_t rgba[4] = {uint8_t(std::clamp(red, 0.0, 1.0) * 255), uint8_t(std::clamp(green, 0.0, 1.0) * 255),
                                     uint8_t(std::clamp(blue, 0.0, 1.0) * 255), uint8_t(std::clamp(alpha, 0.0, 1.0) * 255)};
            for (int v = written; v < written + n; ++v) {
                Point2d& p = positions[v];
                if (transformed) {
                    Matrix4::Point q{p.x - cx, p.y - cy};
                    m.TransformPoint(q);
                    // The glyph is transformed about its own centre and then moved to its place.
                    // At scale 2 and no angle, a corner at x 0 of a sprite 10 wide goes to -5,
                    // then -10, and adding 2 x 5 brings it back to 0 before the pen offset.
                    p = {q.x + xScale * cx + xScale * dx, q.y + yScale * cy + yScale * dy};
                } else {
                    p = {p.x + dx, p.y + dy};
                }
                if (colors)
                    std::memcpy(colors + 4 * v, rgba, 4);
            }
            written += n;
        }
        // The pen moves on even where nothing was drawn, which is how a space takes up room.
        pen += glyph.advance + extraSpacing;
        if (boxes)
            boxes[index].x2 = pen * xScale;
        ++index;
    });
    return written;
}

ClipRect TTFont::Draw(int x, int y, const char* text)
{
    if (!sheet || !text)
        return kNoArea;
    double left = x, top = y;
    // StringWidth answers in design units when coordinates are virtual, so it is subtracted before
    // the conversion to the screen.
    if (justification == 1)
        left -= StringWidth(text);
    else if (justification == 2)
        left -= StringWidth(text) / 2;
    const bool virtualSpace = virtualCoordinates == 1;
    if (virtualSpace) {
        left = sheet->ToScreenX(left);
        top = sheet->ToScreenY(top);
    }
    // The triangles are built around a baseline, so a y that means the line's top is moved down by
    // the ascent. That is in screen pixels, hence after the conversion.
    if (topAligned)
        top += ascent;
    if (clipping) {
        cp_3d_enableClipping(true);
        const ClipRect r = virtualSpace ? sheet->ToScreenRect(clipRect) : clipRect;
        cp_3d_setClipRect(r.x1, r.y1, r.x2, r.y2);
    }
    // Room for two triangles for each byte; a code point takes at least one byte of UTF-8, so
    // there are never more characters than bytes.
    const size_t capacity = 6 * std::strlen(text);
    drawTextures.resize(capacity);
    drawTexCoords.resize(capacity);
    drawPositions.resize(capacity);
    drawColors.resize(4 * capacity);
    const int count = BuildStringTriangles(text, nullptr, drawTextures.data(), drawTexCoords.data(),
                                           drawPositions.data(), drawColors.data(), int(capacity));
    // The area starts as the single point where the text begins, so it contains that point even if
    // no glyph is drawn.
    double x1 = left, y1 = top, x2 = left, y2 = top;
    for (int v = 0; v < count; ++v) {
        Point2d& p = drawPositions[size_t(v)];
        // Vertices snap to whole pixels with halves going up: 10.5 becomes 11 and -0.5 becomes 0.
        p = {std::floor(p.x + left + 0.5), std::floor(p.y + top + 0.5)};
        x1 = std::min(x1, p.x), y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    }
    // Sends each run of vertices on one texture as one call. Runs are not merged across a change
    // of texture, so glyphs on pages 1, 1, 2, 1 take three calls and keep their order.
    for (int start = 0; start < count;) {
        int end = start + 1;
        while (end < count && drawTextures[size_t(end)] == drawTextures[size_t(start)])
            ++end;
        cp_3d_drawTrianglesColored(drawTextures[size_t(start)], &drawTexCoords[size_t(start)].x,
                                   &drawPositions[size_t(start)].x, &drawColors[size_t(4 * start)], end - start);
        start = end;
    }
    ClipRect area = {int(std::floor(x1)), int(std::floor(y1)), int(std::floor(x2)), int(std::floor(y2))};
    if (virtualSpace)
        area = sheet->ToDesignRect(area);
    if (clipping)
        cp_3d_enableClipping(false);
    return area;
}

ClipRect TTFont::DrawW(int x, int y, const uint32_t* text)
{
    std::string utf8;
    // A failed conversion leaves the part before the fault in the string; it is cleared so that no
    // half text is drawn.
    if (!ToUtf8(text, utf8))
        utf8.clear();
    return Draw(x, y, utf8.c_str());
}

// Each element carries one UTF-16 unit in its low 16 bits, and surrogate pairs are joined: 0xD83D
// followed by 0xDE00 gives 0x1F600. False for a surrogate without its partner. A null text gives
// an empty string and true.
bool TTFont::ToUtf8(const uint32_t* text, std::string& out)
{
    out.clear();
    for (const uint32_t* p = text; p && *p; ++p) {
        const uint32_t unit = *p & 0xFFFF;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const uint32_t next = p[1] & 0xFFFF;
            // An ending zero is caught here, so the extra step below cannot carry p past the end
            // of the text.
            if (!p[1] || next < 0xDC00 || next > 0xDFFF)
                return false;
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++p;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        } else {
            appendUtf8(out, unit);
        }
    }
    return true;
}

// Turns screen pixels into design units when coordinates are virtual; without a sheet there is no
// scale to apply and the value stays as it is.
double TTFont::unscaleX(double v) const
{
    return virtualCoordinates == 1 && sheet ? sheet->UnscaleX(v) : v;
}

double TTFont::unscaleY(double v) const
{
    return virtualCoordinates == 1 && sheet ? sheet->UnscaleY(v) : v;
}

double TTFont::StringWidth(const char* text)
{
    double width = 0;
    const Glyph* last = nullptr;
    walk(text, [&](uint32_t c, bool escape) {
        if (escape || c == 3 || c == 10)
            return;
        // An advance is added only once another glyph follows. Three glyphs that advance by 10,
        // the last with a width of 7 and a bearing of 1, measure 10 + 10 + 8 = 28 without extra
        // spacing.
        if (last)
            width += last->advance + extraSpacing;
        // Keeping the address is sound because later insertions into the map do not move its
        // entries.
        last = &lookUp(c);
    });
    // The width ends at the last glyph's ink.
    if (last)
        width += last->width + last->bearingX;
    return unscaleX(width * xScale);
}

double TTFont::StringWidthW(const uint32_t* text)
{
    std::string utf8;
    return ToUtf8(text, utf8) ? StringWidth(utf8.c_str()) : 0;
}

double TTFont::StringHeight(const char* text)
{
    double height = 0;
    walk(text, [&](uint32_t c, bool escape) {
        if (!escape && c != 3 && c != 10)
            height = std::max(height, lookUp(c).height);
    });
    return unscaleY(height);
}

double TTFont::CharacterWidth(int c)
{
    // With virtual coordinates only the cache is asked, so a character not met yet measures 0 and
    // is not rendered; otherwise lookUp renders it.
    if (virtualCoordinates == 1) {
        const auto it = cache.find(uint32_t(c));
        return unscaleX(it == cache.end() ? 0 : it->second.width);
    }
    return lookUp(uint32_t(c)).width;
}

double TTFont::CharacterSpaceWidth(int c)
{
    if (virtualCoordinates == 1) {
        const auto it = cache.find(uint32_t(c));
        return unscaleX(it == cache.end() ? 0 : it->second.advance);
    }
    return lookUp(uint32_t(c)).advance;
}

double TTFont::MaxCharacterWidth(bool raw)
{
    return raw ? maxCharacterWidth : unscaleX(maxCharacterWidth);
}

double TTFont::MaxCharacterHeight(bool raw)
{
    return raw ? maxCharacterHeight : unscaleY(maxCharacterHeight);
}

// True also for a character that is shown by the missing glyph, because it copies that glyph's
// loaded flag. Asking may render the character.
bool TTFont::HasCharacter(int c)
{
    return lookUp(uint32_t(c)).loaded;
}

Image* TTFont::GetLetterImage(int c)
{
    return lookUp(uint32_t(c)).image;
}

SpriteSheet* TTFont::GetSpriteSheet()
{
    for (const auto& [c, glyph] : cache) {
        // The map is in code order, so no smaller code can follow and the search can stop.
        if (c > 254)
            break;
        if (glyph.image)
            return glyph.image->sheet;
    }
    return nullptr;
}

// Restores the drawing options, with virtual coordinates on. The measures, extraSpacing and
// topAligned are left as they are.
void TTFont::ResetDrawState()
{
    clipping = false;
    colorCodes = false;
    textureDrawing = true;
    red = green = blue = 1;
    angle = 0;
    xScale = yScale = 1;
    alpha = 1;
    justification = 0;
    virtualCoordinates = 1;
}
