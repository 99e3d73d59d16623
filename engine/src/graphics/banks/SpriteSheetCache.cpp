// The sprite cache files and the sprite-state restore of SpriteSheet.
#include "SpriteSheet.h"

#include "graphics/banks/BankFile.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/raster/blit8.h"
#include "graphics/banks/sizeCaches.h"
#include "core/pathnames.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_mappedFile.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMagic[12] = "spritecache";
const char kVersion[2] = {'3', 0};

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads little-endian integers and bytes, remembering whether the file ran short.
struct Reader {
    gzFile file;
    bool ok = true;

    bool Bytes(void* out, size_t n)
    {
        if (!ok)
            return false;
        const int got = cp_gzread(out, unsigned(n), file);
        ok = got == int(n);
        return ok;
    }
    int32_t Int()
    {
        uint8_t b[4] = {0, 0, 0, 0};
        Bytes(b, 4);
        return ok ? int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24) : 0;
    }
    uint8_t Byte()
    {
        uint8_t b = 0;
        Bytes(&b, 1);
        return ok ? b : 0;
    }
};

// What a restore file may hold before it is refused.
constexpr int32_t kMaxRestoredSprites = 1 << 20;
constexpr int32_t kMaxRestoredPieces = 1 << 12;
constexpr int32_t kMaxRestoredPages = 256;
constexpr size_t kMaxTreeNodes = size_t(1) << 20;
constexpr int kMaxTreeDepth = 4096;

} // namespace

void SpriteSheet::BeginRecording(const char* name)
{
    recording = 1;
    cacheName = name ? std::string(name).substr(0, 1023) : std::string();
    restoreList.clear();
}

bool SpriteSheet::RecordRestoreEntry(BankFile* bank, bool scaleToDesign)
{
    if (recording)
        restoreList.push_back({bank, uint8_t(scaleToDesign ? 1 : 0)});
    return recording != 0;
}

std::string SpriteSheet::CacheFilePath() const
{
    return sizeCachePath(SizeCacheKind::SpritePages, cacheName + "_" + std::to_string(pageSize));
}

bool SpriteSheet::BuildFromBank()
{
    if (!recording)
        return false;
    cachePath = CacheFilePath();
    const bool tempExists = fileExists(cachePath);
    bool changed = false;
    for (const RestoreEntry& entry : restoreList)
        if (entry.bank && entry.bank->HasChanged()) {
            changed = true;
            break;
        }
    // A copy shipped in the resource folder (the working folder) comes first.
    const std::string shipped = getFileName(cachePath.c_str());
    const bool shippedExists = fileExists(shipped);
    if (shippedExists || (tempExists && !changed)) {
        if (!shippedExists)
            noteSizeCacheUse(cachePath);
        layoutOnly = 1;
        for (const RestoreEntry& entry : restoreList)
            SpriteEncodeBank(entry.bank, this, entry.scaleToDesign != 0);
        if (LoadSpriteSheet(this, shippedExists ? shipped.c_str() : cachePath.c_str())) {
            layoutOnly = 0;
            recording = 0;
            boundSizeCaches();
            return true;
        }
        Free();
        nextRestoredSprite = 0;
    }
    layoutOnly = 0;
    for (const RestoreEntry& entry : restoreList)
        if (!SpriteEncodeBank(entry.bank, this, entry.scaleToDesign != 0))
            cp_log("Unable to encode a sprite bank!\n");
    // The new cache always goes to the temporary folder: the resource folder is not ours to
    // write, even when a shipped copy failed to load.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(cachePath).parent_path(), ignored);
    const bool saved = SaveCache(cachePath.c_str());
    // Mapped from the file just written, the pages a scene has not drawn yet cost nothing until
    // their first use, as in a start that reads the cache; the built pixels are given back.
    if (saved)
        mapSavedPages();
    recording = 0;
    // Whether read or made, the caches of this size are the newest: those of the sizes used
    // longest ago make room.
    boundSizeCaches();
    return saved;
}

// The cache holds the pages' pixels as they lie in memory, each page at a multiple of the
// mapping granularity, so that a warm start maps them instead of reading them: the header
// (magic, format version, application version, page size, page count, each page's pitch and
// pixel format), zeros up to the first boundary, then the pages one after the other.
namespace {

size_t cacheHeaderBytes(const std::string& appVersion, size_t pageCount)
{
    const size_t bytes = sizeof kMagic + sizeof kVersion + appVersion.size() + 1 + 8 +
                         pageCount * (4 + sizeof(PixelFormat));
    return (bytes + kMappedFileAlignment - 1) / kMappedFileAlignment * kMappedFileAlignment;
}

void putInt(std::vector<uint8_t>& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

// Reads little-endian integers and bytes of a plain file, remembering whether it ran short.
struct PlainReader {
    FILE* file;
    bool ok = true;

    bool Bytes(void* out, size_t n)
    {
        ok = ok && std::fread(out, 1, n, file) == n;
        return ok;
    }
    int32_t Int()
    {
        uint8_t b[4] = {0, 0, 0, 0};
        return Bytes(b, 4) ? int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                     uint32_t(b[3]) << 24)
                           : 0;
    }
};

// Writes the bytes at `offset`, leaving out the pieces of the mapping granularity that are all
// zeros (all of them when there are no bytes): the file keeps a hole there, which reads as zeros,
// so the empty parts of the pages cost no write. Runs of written pieces go out in one write.
bool writeUnlessZero(FILE* file, size_t offset, const uint32_t* words, size_t bytes)
{
    static const uint8_t kZeros[kMappedFileAlignment] = {};
    const uint8_t* data = reinterpret_cast<const uint8_t*>(words);
    auto isZero = [&](size_t at) {
        return std::memcmp(data + at, kZeros, std::min<size_t>(kMappedFileAlignment, bytes - at)) == 0;
    };
    size_t at = 0;
    while (data && at < bytes) {
        if (isZero(at)) {
            at += kMappedFileAlignment;
            continue;
        }
        size_t end = at + kMappedFileAlignment;
        while (end < bytes && !isZero(end))
            end += kMappedFileAlignment;
        end = std::min(end, bytes);
        if (fseeko(file, off_t(offset + at), SEEK_SET) != 0 || std::fwrite(data + at, 1, end - at, file) != end - at)
            return false;
        at = end;
    }
    return true;
}

} // namespace

void PagePixelsRelease::operator()(uint32_t* pixels) const
{
    if (mappedBytes)
        cp_unmapFile(pixels, mappedBytes);
    else
        delete[] pixels;
}

bool SpriteSheet::SaveCache(const char* path) const
{
    const std::string target = cp_path(path);
    const std::string temp = target + ".tmp";
    cp_deleteFile(target.c_str());
    FILE* file = cp_fopenForWriting(temp.c_str(), "wb");
    if (!file) {
        cp_log("WARNING: the sprite cache %s cannot be written (%s); its pages stay in memory\n", target.c_str(),
               std::strerror(errno));
        return false;
    }
    std::vector<uint8_t> header(kMagic, kMagic + sizeof kMagic);
    header.insert(header.end(), kVersion, kVersion + sizeof kVersion);
    header.insert(header.end(), appVersion.c_str(), appVersion.c_str() + appVersion.size() + 1);
    putInt(header, pageSize);
    putInt(header, int32_t(pages.size()));
    for (const SpritePage& page : pages) {
        putInt(header, page.pitch);
        const uint8_t* format = reinterpret_cast<const uint8_t*>(&page.format);
        header.insert(header.end(), format, format + sizeof page.format);
    }
    header.resize(cacheHeaderBytes(appVersion, pages.size()), 0);
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    const size_t pageBytes = size_t(pageSize) * size_t(pageSize) * 4;
    for (size_t i = 0; i < pages.size() && ok; ++i)
        ok = writeUnlessZero(file, header.size() + i * pageBytes, pages[i].pixels.get(), pageBytes);
    // Zeros left unwritten at the end still count in the file's size, which the reader checks.
    ok = ok && std::fflush(file) == 0 &&
         ::ftruncate(fileno(file), off_t(header.size() + pages.size() * pageBytes)) == 0;
    // A full disk: what the file got is thrown away, so no start finds a cache cut short.
    int why = errno;
    if (std::fclose(file) != 0 && ok) {
        why = errno;
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    if (ok)
        why = errno;
    cp_deleteFile(temp.c_str());
    cp_log("WARNING: the sprite cache %s cannot be written (%s); its pages stay in memory\n", target.c_str(),
           std::strerror(why));
    return false;
}

namespace {

// Reads a cache file's header and checks that it holds `pageCount` pages of the sheet's size,
// this application's version and the display's pixel format: null when it does, else the
// message that says why not.
const char* checkCacheHeader(FILE* file, const std::string& appVersion, int32_t pageSize, size_t pageCount)
{
    PlainReader in{file};
    char magic[12] = {}, version[2] = {};
    in.Bytes(magic, sizeof magic);
    in.Bytes(version, sizeof version);
    if (!in.ok || std::memcmp(magic, kMagic, sizeof magic) != 0 || std::memcmp(version, kVersion, 2) != 0)
        return "WARNING: Detected sprite cache internal version mismatch\n";
    std::vector<char> app(appVersion.size() + 1);
    in.Bytes(app.data(), app.size());
    if (!in.ok || std::memcmp(app.data(), appVersion.c_str(), app.size()) != 0)
        return "WARNING: Detected sprite cache app version mismatch\n";
    const int32_t filePageSize = in.Int();
    const int32_t filePageCount = in.Int();
    // A cache of another layout, or one cut short or grown, is never mapped: a page beyond the
    // file's end could not be read.
    const size_t pageBytes = size_t(pageSize) * size_t(pageSize) * 4;
    if (!in.ok || filePageSize != pageSize || filePageCount != int32_t(pageCount) ||
        uint64_t(cp_getFileSize(file)) != cacheHeaderBytes(appVersion, pageCount) + pageCount * pageBytes)
        return "LoadSpriteSheet(): read failed, recreating cache.\n";
    for (size_t i = 0; i < pageCount; ++i) {
        const int32_t pitch = in.Int();
        PixelFormat format{};
        in.Bytes(&format, sizeof format);
        if (!in.ok || pitch != pageSize * 4)
            return "LoadSpriteSheet(): read failed, recreating cache.\n";
        if (!PixelFormat::Equals(format, *cp_getPixelFormat()))
            return "LoadSpriteSheet(): TCF differs, recreating.\n";
    }
    return nullptr;
}

CacheFileStamp stampOf(FILE* file, const std::string& path, size_t pageCount)
{
    CacheFileStamp stamp;
    struct stat st;
    if (::fstat(fileno(file), &st) != 0)
        return stamp;
    stamp.path = path;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = uint64_t(st.st_size);
    stamp.modifiedSeconds = int64_t(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = int64_t(st.st_mtim.tv_nsec);
    stamp.pageCount = pageCount;
    return stamp;
}

} // namespace

bool LoadSpriteSheet(SpriteSheet* sheet, const char* path)
{
    if (!sheet || !path)
        return false;
    FILE* file = cp_openRegularFile(cp_path(path).c_str(), SIZE_MAX);
    if (!file)
        return false;
    auto fail = [&](const char* message) {
        if (message)
            cp_log("%s", message);
        std::fclose(file);
        return false;
    };
    if (const char* fault = checkCacheHeader(file, sheet->appVersion, sheet->pageSize, sheet->pages.size()))
        return fail(fault);
    for (const SpritePage& page : sheet->pages)
        if (!page.pixels)
            return fail("LoadSpriteSheet(): read failed, recreating cache.\n");
    if (!sheet->mapPagesFrom(file, path))
        return fail("LoadSpriteSheet(): read failed, recreating cache.\n");
    for (SpritePage& page : sheet->pages)
        page.format = *cp_getPixelFormat();
    std::fclose(file);
    return true;
}

bool SpriteSheet::mapPagesFrom(FILE* file, const std::string& path)
{
    const size_t pageBytes = size_t(pageSize) * size_t(pageSize) * 4;
    const size_t headerBytes = cacheHeaderBytes(appVersion, pages.size());
    mappedCache = {};
    for (size_t i = 0; i < pages.size(); ++i) {
        uint32_t* mapped = cp_mapFilePrivate(file, headerBytes + i * pageBytes, pageBytes);
        if (!mapped)
            return false;
        SpritePage& page = pages[i];
        page.pixels = PagePixels(mapped, PagePixelsRelease{pageBytes});
        page.pitch = pageSize * 4;
        page.asInCache = 1;
    }
    mappedCache = stampOf(file, path, pages.size());
    return true;
}

void SpriteSheet::mapSavedPages()
{
    FILE* file = cp_openRegularFile(cp_path(cachePath.c_str()).c_str(), SIZE_MAX);
    if (!file)
        return;
    // A page the file could not give keeps the pixels it was built with: both hold the same bytes.
    if (!mapPagesFrom(file, cachePath))
        cp_log("WARNING: the sprite cache %s could not be mapped; its pages stay in memory\n", cachePath.c_str());
    std::fclose(file);
}

void SpriteSheet::noteWrite(SpritePage& page, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    if (!page.asInCache)
        return;
    PagePatch patch;
    patch.x = std::max(x, 0);
    patch.y = std::max(y, 0);
    patch.width = std::min(x + w, pageSize) - patch.x;
    patch.height = std::min(y + h, pageSize) - patch.y;
    if (patch.width > 0 && patch.height > 0)
        page.added.push_back(std::move(patch));
}

void SpriteSheet::dropPixels(SpritePage& page) const
{
    if (page.pixels)
        for (PagePatch& patch : page.added) {
            if (!patch.pixels.empty())
                continue;
            patch.pixels.resize(size_t(patch.width) * size_t(patch.height));
            blitBytes8(reinterpret_cast<uint8_t*>(patch.pixels.data()), patch.width * 4, 0, 0,
                       reinterpret_cast<const uint8_t*>(page.pixels.get()), page.pitch, patch.x * 4, patch.y,
                       patch.width * 4, patch.height);
        }
    page.pixels.reset();
}

bool SpriteSheet::recoverLostPages()
{
    std::vector<size_t> lost;
    for (size_t i = 0; i < pages.size(); ++i)
        if (!pages[i].pixels && !cp_3d_isLiveTexture(pages[i].texture))
            lost.push_back(i);
    if (lost.empty())
        return true;
    // The stale indices are never handed out again, but a page must not pass for one with a texture.
    for (size_t i : lost)
        pages[i].texture = -1;
    FILE* file = mappedCache.path.empty() ? nullptr : cp_openRegularFile(cp_path(mappedCache.path.c_str()).c_str(), SIZE_MAX);
    const char* fault = nullptr;
    if (!file)
        fault = "no sprite cache to read them from";
    else if (!(stampOf(file, mappedCache.path, mappedCache.pageCount) == mappedCache))
        fault = "the sprite cache was written again since";
    else if (checkCacheHeader(file, appVersion, pageSize, mappedCache.pageCount))
        fault = "the sprite cache no longer fits the sheet";
    size_t recovered = 0;
    const size_t pageBytes = size_t(pageSize) * size_t(pageSize) * 4;
    const size_t headerBytes = cacheHeaderBytes(appVersion, mappedCache.pageCount);
    for (size_t i : lost) {
        SpritePage& page = pages[i];
        const bool patchesKept = std::all_of(page.added.begin(), page.added.end(), [](const PagePatch& patch) {
            return patch.pixels.size() == size_t(patch.width) * size_t(patch.height);
        });
        if (fault || i >= mappedCache.pageCount || !page.asInCache || !patchesKept)
            continue;
        uint32_t* mapped = cp_mapFilePrivate(file, headerBytes + i * pageBytes, pageBytes);
        if (!mapped)
            continue;
        for (const PagePatch& patch : page.added)
            blitBytes8(reinterpret_cast<uint8_t*>(mapped), pageSize * 4, patch.x * 4, patch.y,
                       reinterpret_cast<const uint8_t*>(patch.pixels.data()), patch.width * 4, 0, 0, patch.width * 4,
                       patch.height);
        page.pixels = PagePixels(mapped, PagePixelsRelease{pageBytes});
        page.pitch = pageSize * 4;
        page.format = *cp_getPixelFormat();
        page.uploadOnUse = 1;
        ++recovered;
    }
    if (file)
        std::fclose(file);
    if (recovered == lost.size())
        return true;
    cp_log("WARNING: %zu pages of a sprite sheet lost their textures with the graphics and cannot be made again "
           "(%s)\n",
           lost.size() - recovered, fault ? fault : "their pixels were not read from the sprite cache");
    return false;
}

// The tree of one page in pre-order, without recursion; every node must lie on the page. The
// packer splits a node into two children, never one: a node with a single child is refused, as
// packing into it would drop the child it has.
static bool readPackTree(Reader& in, PackNode& root, int32_t pageSize)
{
    struct Pending {
        PackNode* node;
        bool secondRead;
    };
    std::vector<Pending> stack;
    size_t nodes = 0;
    // The node's fields; whether it has children in `split`.
    auto readNode = [&](PackNode& node, bool& split) {
        node.x1 = in.Int();
        node.y1 = in.Int();
        node.x2 = in.Int();
        node.y2 = in.Int();
        node.used = in.Byte() ? 1 : 0;
        const bool hasFirst = in.Byte() != 0;
        const bool hasSecond = in.Byte() != 0;
        split = hasFirst;
        ++nodes;
        return in.ok && hasFirst == hasSecond && node.x1 >= 0 && node.y1 >= 0 && node.x2 < pageSize &&
               node.y2 < pageSize && node.x1 <= node.x2 + 1 && node.y1 <= node.y2 + 1 && nodes <= kMaxTreeNodes;
    };
    bool split;
    if (!readNode(root, split))
        return false;
    PackNode* current = &root;
    for (;;) {
        if (split) {
            if (int(stack.size()) >= kMaxTreeDepth)
                return false;
            stack.push_back({current, false});
            current->first = new PackNode;
            current = current->first;
            if (!readNode(*current, split))
                return false;
            continue;
        }
        // A leaf: climb to the next parent whose second child is still to read.
        for (;;) {
            if (stack.empty())
                return true;
            Pending& top = stack.back();
            if (!top.secondRead) {
                top.secondRead = true;
                top.node->second = new PackNode;
                current = top.node->second;
                if (!readNode(*current, split))
                    return false;
                break;
            }
            stack.pop_back();
        }
    }
}

bool SpriteSheet::restoreFrom(gzFile file, bool keepPixels)
{
    Reader in{file};
    const int32_t filePageSize = in.Int();
    const int32_t fileDesignWidth = in.Int();
    const int32_t fileDesignHeight = in.Int();
    const int32_t targetWidth = in.Int();
    const int32_t targetHeight = in.Int();
    in.Int(); // the dirty count of the sheet that was saved
    const int32_t fileTransform = in.Int();
    if (!in.ok || filePageSize < kMinPageSize || filePageSize > kMaxPageSize ||
        (filePageSize & (filePageSize - 1)) != 0 || fileDesignWidth < 1 || fileDesignHeight < 1 ||
        fileDesignWidth > kMaxSpriteSide || fileDesignHeight > kMaxSpriteSide || targetWidth < 1 ||
        targetHeight < 1)
        return false;
    pageSize = filePageSize;
    designWidth = fileDesignWidth;
    designHeight = fileDesignHeight;
    designAspect = double(designWidth) / designHeight;
    availWidth = targetWidth;
    availHeight = targetHeight;
    ComputeTransform(targetWidth, targetHeight);
    packedScaleX = scaleX;
    packedScaleY = scaleY;
    transformEnabled = fileTransform ? 1 : 0;

    const int32_t spriteCount = in.Int();
    if (!in.ok || spriteCount < 0 || spriteCount > kMaxRestoredSprites)
        return false;
    for (int32_t i = 0; i < spriteCount; ++i) {
        SpriteEntry e;
        e.valid = in.Int() ? 1 : 0;
        e.scaled = in.Int() ? 1 : 0;
        e.width = in.Int();
        e.height = in.Int();
        e.sourceWidth = in.Int();
        e.sourceHeight = in.Int();
        e.pieceWidth = in.Int();
        e.pieceHeight = in.Int();
        e.pieceCount = in.Int();
        if (!in.ok || e.pieceCount < 1 || e.pieceCount > kMaxRestoredPieces || e.width < 1 || e.height < 1 ||
            e.pieceWidth < 1 || e.pieceHeight < 1 || e.width > kMaxSpriteSide || e.height > kMaxSpriteSide)
            return false;
        for (int32_t k = 0; k < e.pieceCount; ++k) {
            SpritePiece p;
            p.page = in.Int();
            p.x1 = in.Int();
            p.y1 = in.Int();
            p.x2 = in.Int();
            p.y2 = in.Int();
            p.offsetX = uint16_t(in.Int());
            p.offsetY = uint16_t(in.Int());
            if (!in.ok || p.x1 < 1 || p.y1 < 1 || p.x2 < p.x1 || p.y2 < p.y1 || p.x2 > pageSize - 3 ||
                p.y2 > pageSize - 3)
                return false;
            e.pieces.push_back(p);
        }
        sprites.push_back(std::move(e));
    }
    const int32_t pageCount = in.Int();
    if (!in.ok || pageCount < 0 || pageCount > kMaxRestoredPages)
        return false;
    for (const SpriteEntry& e : sprites)
        for (const SpritePiece& p : e.pieces)
            if (p.page < 0 || p.page >= pageCount)
                return false;
    const size_t pageWords = size_t(pageSize) * size_t(pageSize);
    for (int32_t i = 0; i < pageCount; ++i) {
        pages.emplace_back();
        SpritePage& page = pages.back();
        page.pitch = pageSize * 4;
        page.format = *cp_getPixelFormat();
        if (!readPackTree(in, page.root, pageSize))
            return false;
        page.pixels.reset(new (std::nothrow) uint32_t[pageWords]);
        if (!page.pixels || !in.Bytes(page.pixels.get(), pageWords * 4))
            return false;
        if (!keepPixels) {
            page.texture = cp_3d_createTexture(page.pixels.get(), pageSize);
            if (page.texture < 0) {
                cp_log("Error: Failed to create texture during sprite restore state.\n");
                return false;
            }
            page.pixels.reset();
        }
    }
    batchTexture = -1;
    return true;
}

bool RestoreState(SpriteSheet* sheet, const char* name, bool keepPixels)
{
    if (!sheet || !name)
        return false;
    char path[2048];
    std::snprintf(path, sizeof path, "%s-%ix%i.bin.gz", name, cp_getScreenWidth(), cp_getScreenHeight());
    gzFile file = cp_gzopen(cp_path(path).c_str(), "rb");
    if (!file) {
        std::snprintf(path, sizeof path, "%s-%ix%i.bin", name, cp_getScreenWidth(), cp_getScreenHeight());
        file = cp_gzopen(cp_path(path).c_str(), "rb");
    }
    if (!file)
        return false;
    sheet->Free();
    const bool read = sheet->restoreFrom(file, keepPixels);
    cp_gzclose(file);
    if (!read) {
        cp_log("RestoreState: %s does not hold a sprite sheet this program can use\n", path);
        sheet->Free();
        return false;
    }
    sheet->layoutOnly = 1;
    sheet->restoring = 1;
    sheet->nextRestoredSprite = 0;
    for (const RestoreEntry& entry : sheet->restoreList)
        SpriteEncodeBank(entry.bank, sheet, entry.scaleToDesign != 0);
    sheet->layoutOnly = 0;
    sheet->restoring = 0;
    sheet->dirtyCount = 0;
    sheet->batchTexture = -1;
    return true;
}
