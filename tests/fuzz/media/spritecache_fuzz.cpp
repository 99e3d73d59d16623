// Sprite sheet files: the ".spritecache" pages of a sheet laid out from its banks, and the
// restore file of a whole sheet ("<name>-<W>x<H>.bin[.gz]" in the resource folder, plain or
// gzip-compressed). Every input is read as both. Properties: a cache that loads leaves the
// layout as it was; a restored sheet keeps every piece and every node of its packing trees on
// its pages, takes a new sprite onto those pages, and frees everything it made.
#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_app.h"
#include "platform/display/cp_screen.h"

#include "fuzz/fuzzing.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPageSize = 64;

// The display layout the pages take, without a window or a drawing context.
const CP_DISPLAY_BACKEND kRgbaDisplay = {
    [](int, int, int) { return true; },
    [] {},
    [] { return PixelFormat::Make(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000); },
};

std::vector<uint32_t> spritePixels(int32_t w, int32_t h)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) | 0xFF000000u;
    return pixels;
}

int32_t addSprite(SpriteSheet& sheet, int32_t w, int32_t h)
{
    const std::vector<uint32_t> pixels = spritePixels(w, h);
    return sheet.AddSprite(pixels.data(), w * 4, 0, 0, w - 1, h - 1, false);
}

bool pieceOnItsPage(const SpriteSheet& sheet, const SpritePiece& piece)
{
    const int32_t page = sheet.GetPageSize();
    return piece.page >= 0 && piece.page < sheet.GetPageCount() && piece.x1 >= 1 && piece.y1 >= 1 &&
           piece.x2 >= piece.x1 && piece.y2 >= piece.y1 && piece.x2 <= page - 3 && piece.y2 <= page - 3;
}

bool treeOnPage(const PackNode& root, int32_t pageSize)
{
    std::vector<const PackNode*> pending{&root};
    while (!pending.empty()) {
        const PackNode* node = pending.back();
        pending.pop_back();
        if (node->x1 < 0 || node->y1 < 0 || node->x2 >= pageSize || node->y2 >= pageSize)
            return false;
        for (const PackNode* child : {node->first, node->second})
            if (child)
                pending.push_back(child);
    }
    return true;
}

void checkCache(const uint8_t* data, size_t size)
{
    const std::string path = fuzzFolders().Temp("fuzz.spritecache");
    writeFuzzFile(path, data, size);
    // The layout a cache is read into: a sprite on a page, one split over pages.
    SpriteSheet sheet;
    fuzzRequire(sheet.Create(320, 480, kPageSize, 0, 0, "1.0"), "the sheet is made");
    addSprite(sheet, 20, 12);
    addSprite(sheet, 70, 9);
    const int32_t sprites = sheet.GetSpriteCount(), pages = sheet.GetPageCount();
    if (LoadSpriteSheet(&sheet, path.c_str()))
        fuzzRequire(sheet.GetSpriteCount() == sprites && sheet.GetPageCount() == pages,
                    "a cache fills the pages and changes no layout");
}

void checkRestore(const uint8_t* data, size_t size)
{
    const std::string name =
        "fuzz-" + std::to_string(cp_getScreenWidth()) + "x" + std::to_string(cp_getScreenHeight()) + ".bin";
    writeFuzzFile(fuzzFolders().Data(name), data, size);
    SpriteSheet sheet;
    fuzzRequire(sheet.Create(320, 480, kPageSize), "the sheet is made");
    if (!RestoreState(&sheet, "fuzz", true)) {
        fuzzRequire(sheet.GetSpriteCount() == 0 && sheet.GetPageCount() == 0, "a refused file leaves the sheet empty");
        return;
    }
    for (int32_t i = 0; i < sheet.GetSpriteCount(); ++i)
        for (const SpritePiece& piece : sheet.GetSprite(i)->pieces)
            fuzzRequire(pieceOnItsPage(sheet, piece), "restored pieces lie on their pages");
    for (int32_t i = 0; i < sheet.GetPageCount(); ++i)
        fuzzRequire(sheet.GetPage(i).pixels && treeOnPage(sheet.GetPage(i).root, sheet.GetPageSize()),
                    "restored pages hold their pixels and their trees lie on them");
    // The packing trees are used again for sprites added later.
    const int32_t added = addSprite(sheet, 9, 7);
    if (added >= 0)
        for (const SpritePiece& piece : sheet.GetSprite(added)->pieces)
            fuzzRequire(pieceOnItsPage(sheet, piece), "a sprite added to a restored sheet lies on its page");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Restore files are found in the resource folder, the working folder.
    std::filesystem::current_path(fuzzFolders().Data());
    cp_setDisplayBackend(&kRgbaDisplay);
    cp_switchGraphicsMode(CP_GRAPHICS_OPENGL);
    cp_switchGraphicsMode(CP_GRAPHICS_NONE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkCache(data, size);
    checkRestore(data, size);
    return 0;
}
