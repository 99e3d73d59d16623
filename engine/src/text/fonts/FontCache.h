// The TrueType fonts of the scripted interface's text blocks, shared by path, pixel size and
// resolution, so that every block of one font and size renders each glyph once. Fonts made by
// the cache go onto the glyph sheet in two steps: attached (their cached glyphs placed on the
// sheet's pages), then uploaded (the placed sprites sent to the page textures).
//
// Documents are downloads, so what the cache keeps is bounded: at most kMaxFonts fonts, whose
// glyph images hold at most kMaxGlyphPixels pixels together. A font no text holds any more
// stays for the next text that asks for it until room is needed; then the least recently used
// go first, their glyphs taken off the sheet. A font past the count while every kept one is in
// use is refused, and so is a glyph past the pixels; each with a log line.
#pragma once

#include "GlyphAllowance.h"
#include "platform/files/cp_file.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class SpriteSheet;
class TTFont;

class FontCache {
public:
    // Far above the fonts of every shipped screen together (one face at fifteen sizes).
    static constexpr size_t kMaxFonts = 64;
    // 8 Mi pixels of coverage, 32 MiB on the glyph sheet: thousands of glyphs of the sizes the
    // screens use, and a few of a size that fills the screen.
    static constexpr uint64_t kMaxGlyphPixels = uint64_t(8) << 20;
    // The pages of the glyph sheet the fonts are placed on: their memory and their textures.
    static constexpr uint64_t kMaxGlyphPageBytes = uint64_t(64) << 20;

    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font of that file, size and resolution, loaded (with the characters to cache and the
    // fallback face) the first time it is asked for; null, and nothing kept, when it does not
    // load or the cache holds kMaxFonts fonts that are all in use. The cache keeps a font while
    // it may; a holder keeps it alive in any case.
    std::shared_ptr<TTFont> Get(const char* path, int pixelSize, int dpi, const char* characters,
                                const char* fallbackPath);
    // Places the glyphs of every font not attached yet on the sheet.
    void AttachNewFonts(SpriteSheet* sheet);
    // Uploads the glyph sprites of every attached font not uploaded yet.
    void UploadNewFonts(SpriteSheet* sheet);
    size_t GetFontCount() const { return entries.size(); }
    const GlyphAllowance& GetGlyphAllowance() const { return allowance; }

private:
    struct Entry {
        std::shared_ptr<TTFont> font;
        bool attached = false;
        bool uploaded = false;
        uint64_t lastUse = 0;
        // The file the font was read from, when it could be told, and its size.
        bool identified = false;
        CP_FILE_IDENTITY file;
        int pixelSize = 0, dpi = 0;
    };
    // Frees the least recently used font that only the cache holds, other than `asking`;
    // false when there is none.
    bool freeLeastRecentlyUsed(const TTFont* asking);

    GlyphAllowance allowance;
    // Kept in key order, so fonts reach the sheet in the same order on every run.
    std::map<std::string, Entry> entries;
    uint64_t useClock = 0;
    bool reportedFull = false;
};
