// The TrueType fonts of the scripted interface's text blocks, shared by path, pixel size and
// resolution, so that every block of one font and size renders each glyph once. Fonts made by
// the cache go onto the glyph sheet in two steps: attached (their cached glyphs placed on the
// sheet's pages), then uploaded (the placed sprites sent to the page textures).
#pragma once

#include <map>
#include <memory>
#include <string>

class SpriteSheet;
class TTFont;

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font of that file, size and resolution, loaded (with the characters to cache and the
    // fallback face) the first time it is asked for; null, and nothing kept, when it does not
    // load. The font stays valid while the cache lives.
    TTFont* Get(const char* path, int pixelSize, int dpi, const char* characters, const char* fallbackPath);
    // Places the glyphs of every font not attached yet on the sheet.
    void AttachNewFonts(SpriteSheet* sheet);
    // Uploads the glyph sprites of every attached font not uploaded yet.
    void UploadNewFonts(SpriteSheet* sheet);

private:
    struct Entry {
        std::unique_ptr<TTFont> font;
        bool attached = false;
        bool uploaded = false;
    };
    // Kept in key order, so fonts reach the sheet in the same order on every run.
    std::map<std::string, Entry> entries;
};
