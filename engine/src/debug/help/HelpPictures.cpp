/*
 * Hands out numbers and sizes for the pictures of a help page, decoding each file on first
 * request. The number that Picture returns is an index into entries and is what TextureOf expects
 * later, so entries only grow until Clear empties them together with byPath. BeginPage has to run
 * before a new page asks for pictures, because the per-page count compares each entry's stamp with
 * the current page number.
 */
#include "HelpPictures.h"

#include "graphics/images/Image.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "graphics/images/pictureSize.h"

#include <algorithm>

void HelpPictures::Clear()
{
    images.Clear();
    byPath.clear();
    entries.clear();
    pixelsInUse = 0;
    pagePictures = 0;
    pageFull = false;
}

void HelpPictures::BeginPage()
{
    ++page;
    pagePictures = 0;
    pageFull = false;
}

HelpPictureSize HelpPictures::Placeholder()
{
    return {-1, PLACEHOLDER_SIZE, PLACEHOLDER_SIZE};
}

bool HelpPictures::Affords(const std::string& path) const
{
    // A size that cannot be read counts as 0 more pixels, so that picture still reaches the
    // decoder unless the total is already past the allowance. One picture of 4096 by 4096 fills
    // the allowance exactly.
    int64_t width = 0, height = 0;
    const uint64_t more = readPictureSize(path.c_str(), width, height)
                              ? uint64_t(std::max<int64_t>(width, 0)) * uint64_t(std::max<int64_t>(height, 0))
                              : 0;
    if (pixelsInUse + more <= PIXEL_ALLOWANCE)
        return true;
    cp_log("Help: the picture %s would take the help's pictures past %llu pixels; a placeholder is shown\n",
           path.c_str(), static_cast<unsigned long long>(PIXEL_ALLOWANCE));
    return false;
}

HelpPictureSize HelpPictures::Picture(const std::string& path)
{
    if (path.empty())
        return Placeholder();
    const auto known = byPath.find(path);
    // Answered before the page count, so a picture that failed earlier takes none of the page's
    // places.
    if (known != byPath.end() && !entries[size_t(known->second)].image)
        return Placeholder();
    const bool onThisPage = known != byPath.end() && entries[size_t(known->second)].page == page;
    // A path turned away here gets no entry, so a later page can still load it.
    if (!onThisPage && pagePictures >= MAX_PAGE_PICTURES) {
        if (!pageFull)
            cp_log("Help: the page shows more than %d pictures; the rest are drawn as placeholders\n",
                   MAX_PAGE_PICTURES);
        pageFull = true;
        return Placeholder();
    }
    int number = known != byPath.end() ? known->second : -1;
    if (number < 0) {
        // The entry exists before the checks, so every early return below leaves its null image
        // behind as the mark of failure.
        number = int(entries.size());
        byPath.emplace(path, number);
        entries.emplace_back();
        if (!Affords(path))
            return Placeholder();
        ++decodesTried;
        Image* image = images.Load(path.c_str(), cp_getPixelFormat());
        if (!image) {
            cp_log("Help: the picture %s cannot be read; a placeholder is shown\n", path.c_str());
            return Placeholder();
        }
        entries[size_t(number)].image = image;
        // Charges the decoded size, so a picture whose header told nothing counts from here on.
        pixelsInUse += uint64_t(std::max(image->width, 0)) * uint64_t(std::max(image->height, 0));
        if (sheet.GetPageSize() > 0) {
            images.AddNewToSpriteSheet(&sheet, false);
            images.UpdateSprites(&sheet);
        }
    }
    Entry& entry = entries[size_t(number)];
    if (entry.page != page) {
        entry.page = page;
        ++pagePictures;
    }
    if (sheet.GetPageSize() > 0) {
        const ClipRect r = sheet.GetSpritePieceRect(entry.image->spriteIndex, 0);
        if (r.x1 >= 0)
            return {number, float(r.x2 - r.x1 + 1), float(r.y2 - r.y1 + 1)};
    }
    return {number, float(entry.image->width), float(entry.image->height)};
}

HelpPictures::Texture HelpPictures::TextureOf(int picture)
{
    Texture texture;
    if (picture < 0 || size_t(picture) >= entries.size() || !entries[size_t(picture)].image ||
        sheet.GetPageSize() <= 0)
        return texture;
    const Image& image = *entries[size_t(picture)].image;
    const int sheetTexture = sheet.GetSpriteTexture(image.spriteIndex, 0);
    const ClipRect r = sheet.GetSpritePieceRect(image.spriteIndex, 0);
    if (sheetTexture < 0 || r.x1 < 0)
        return texture;
    const float size = float(sheet.GetPageSize());
    texture.texture = sheetTexture;
    texture.u0 = float(r.x1) / size;
    texture.v0 = float(r.y1) / size;
    texture.u1 = float(r.x2) / size;
    texture.v1 = float(r.y2) / size;
    return texture;
}
