#include "FontCache.h"

#include "TTFont.h"

#include "core/pathnames.h"
#include "platform/cp_log.h"

#include <algorithm>

FontCache::FontCache()
    : allowance(kMaxGlyphPixels, [this](const TTFont* asking) { return freeLeastRecentlyUsed(asking); })
{
}

FontCache::~FontCache()
{
    // A font a text still holds outlives the cache, and its allowance with it.
    for (auto& [key, entry] : entries)
        entry.font->SetGlyphAllowance(nullptr);
}

std::shared_ptr<TTFont> FontCache::Get(const char* path, int pixelSize, int dpi, const char* characters,
                                       const char* fallbackPath)
{
    if (!path)
        return nullptr;
    // A document names its font as it likes: every spelling of the name, and every link to the
    // file, is one font.
    const std::string key = normalizePath(path) + "+" + std::to_string(pixelSize) + "+" + std::to_string(dpi);
    auto it = entries.find(key);
    CP_FILE_IDENTITY file;
    const bool identified = it == entries.end() && cp_fileIdentity(path, &file);
    if (identified)
        it = std::find_if(entries.begin(), entries.end(), [&](const auto& kept) {
            const Entry& entry = kept.second;
            return entry.identified && entry.file == file && entry.pixelSize == pixelSize && entry.dpi == dpi;
        });
    if (it != entries.end()) {
        it->second.lastUse = ++useClock;
        return it->second.font;
    }
    if (entries.size() >= kMaxFonts && !freeLeastRecentlyUsed(nullptr)) {
        if (!reportedFull)
            cp_log("FontCache: the %zu fonts kept are all in use; %s at %d pixels is not loaded\n", entries.size(),
                   path, pixelSize);
        reportedFull = true;
        return nullptr;
    }
    auto font = std::make_shared<TTFont>();
    font->SetGlyphAllowance(&allowance);
    if (!font->Load(path, pixelSize, dpi, characters, fallbackPath))
        return nullptr;
    font->MeasureCommonCharacters();
    Entry& entry = entries[key];
    entry.font = font;
    entry.identified = identified;
    entry.file = file;
    entry.pixelSize = pixelSize;
    entry.dpi = dpi;
    entry.lastUse = ++useClock;
    return font;
}

bool FontCache::freeLeastRecentlyUsed(const TTFont* asking)
{
    auto oldest = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const Entry& entry = it->second;
        if (entry.font.use_count() == 1 && entry.font.get() != asking &&
            (oldest == entries.end() || entry.lastUse < oldest->second.lastUse))
            oldest = it;
    }
    if (oldest == entries.end())
        return false;
    oldest->second.font->ReleaseSprites();
    entries.erase(oldest);
    reportedFull = false;
    return true;
}

void FontCache::AttachNewFonts(SpriteSheet* sheet)
{
    for (auto& [key, entry] : entries) {
        if (entry.attached)
            continue;
        entry.font->AttachSpriteSheet(sheet, false);
        entry.attached = true;
    }
}

void FontCache::UploadNewFonts(SpriteSheet* sheet)
{
    for (auto& [key, entry] : entries) {
        if (!entry.attached || entry.uploaded)
            continue;
        entry.font->AttachSpriteSheet(sheet, true);
        entry.uploaded = true;
    }
}
