#include "FontCache.h"

#include "TTFont.h"

FontCache::FontCache() = default;

FontCache::~FontCache() = default;

TTFont* FontCache::Get(const char* path, int pixelSize, int dpi, const char* characters, const char* fallbackPath)
{
    if (!path)
        return nullptr;
    const std::string key = std::string(path) + "+" + std::to_string(pixelSize) + "+" + std::to_string(dpi);
    const auto it = entries.find(key);
    if (it != entries.end())
        return it->second.font.get();
    auto font = std::make_unique<TTFont>();
    if (!font->Load(path, pixelSize, dpi, characters, fallbackPath))
        return nullptr;
    return (entries[key].font = std::move(font)).get();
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
