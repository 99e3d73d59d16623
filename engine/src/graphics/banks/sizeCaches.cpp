#include "sizeCaches.h"

#include "graphics/banks/safeArea.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <map>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kSizeCacheSuffixes[] = {".spritecache", "_id", "_crc"};
static_assert(std::size(kSizeCacheSuffixes) == kSizeCacheKindCount, "every kind of size cache has its ending");

// The name a write gives its file until the file is whole (SpriteSheet::SaveCache,
// cp_writeFileAtomic): one left by a write cut short belongs to its size too.
const char kWriteInProgress[] = ".tmp";

constexpr uint64_t kSizeCacheBytes = uint64_t(256) << 20;
constexpr uint64_t kDiskBlock = 4096;

struct ScreenSize {
    int width = 0, height = 0;
    auto operator<=>(const ScreenSize&) const = default;
};

bool parseSide(std::string_view text, int& side)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
    return error == std::errc() && end == text.data() + text.size() && side > 0;
}

// The size a cache file's name carries: "<stem>_<W>x<H><suffix>", perhaps with the ending of a
// write in progress; false for a name of no size's cache.
bool sizeInCacheName(std::string_view name, ScreenSize& size)
{
    if (name.ends_with(kWriteInProgress))
        name.remove_suffix(std::size(kWriteInProgress) - 1);
    for (const char* suffix : kSizeCacheSuffixes) {
        if (!name.ends_with(suffix))
            continue;
        name.remove_suffix(std::strlen(suffix));
        const size_t underscore = name.rfind('_');
        const size_t times = name.rfind('x');
        if (underscore == std::string_view::npos || times == std::string_view::npos || times < underscore)
            return false;
        return parseSide(name.substr(underscore + 1, times - underscore - 1), size.width) &&
               parseSide(name.substr(times + 1), size.height);
    }
    return false;
}

// What a file takes on a disk at least: whole blocks, and one for an empty file's entry.
uint64_t diskBytes(uint64_t size)
{
    return std::max<uint64_t>(1, (size + kDiskBlock - 1) / kDiskBlock) * kDiskBlock;
}

// The files of one size's caches.
struct SizeCaches {
    uint64_t bytes = 0;
    fs::file_time_type lastUse = fs::file_time_type::min();
    std::vector<fs::path> files;
};

std::map<ScreenSize, SizeCaches> listSizeCaches(const std::string& folder)
{
    std::map<ScreenSize, SizeCaches> sizes;
    std::error_code error;
    // Links are neither followed nor counted: the folder is the game's own.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code unread;
        if (!fs::is_regular_file(walk->symlink_status(unread)) || unread)
            continue;
        ScreenSize size;
        if (!sizeInCacheName(walk->path().filename().string(), size))
            continue;
        const uint64_t bytes = walk->file_size(unread);
        const fs::file_time_type changed = walk->last_write_time(unread);
        if (unread)
            continue;
        SizeCaches& caches = sizes[size];
        caches.bytes += diskBytes(bytes);
        caches.lastUse = std::max(caches.lastUse, changed);
        caches.files.push_back(walk->path());
    }
    return sizes;
}

} // namespace

const char* sizeCacheSuffix(SizeCacheKind kind)
{
    return kSizeCacheSuffixes[size_t(kind)];
}

std::string sizeCachePath(SizeCacheKind kind, const std::string& stem)
{
    char name[2048];
    std::snprintf(name, sizeof name, "%s\\%s_%dx%d%s", "cache", stem.c_str(), getSafeAreaWidth(), getSafeAreaHeight(),
                  sizeCacheSuffix(kind));
    const std::string converted = cp_path(name);
    return cp_tempPath(converted.c_str());
}

uint64_t sizeCacheBound()
{
    const char* asked = std::getenv("KELVADOR_CACHE_BYTES");
    uint64_t bytes = 0;
    if (asked && std::from_chars(asked, asked + std::strlen(asked), bytes).ec == std::errc())
        return std::min(bytes, kSizeCacheBytes);
    return kSizeCacheBytes;
}

void noteSizeCacheUse(const std::string& path)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    // Unmarked (a folder it may not change), the size only goes sooner than it would.
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void boundSizeCaches()
{
    const std::string folder = cp_tempPath("cache");
    std::map<ScreenSize, SizeCaches> sizes = listSizeCaches(folder);
    const ScreenSize current{getSafeAreaWidth(), getSafeAreaHeight()};
    uint64_t kept = 0;
    std::vector<std::pair<ScreenSize, const SizeCaches*>> others;
    for (const auto& [size, caches] : sizes) {
        if (size == current)
            kept += caches.bytes;
        else
            others.push_back({size, &caches});
    }
    // The newest first; sizes last used at the same time in the order of their sizes, so the
    // same folder is always bounded the same way.
    std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        return a.second->lastUse != b.second->lastUse ? a.second->lastUse > b.second->lastUse : a.first < b.first;
    });
    const uint64_t bound = sizeCacheBound();
    bool full = false;
    for (const auto& [size, caches] : others) {
        if (!full && kept + caches->bytes <= bound) {
            kept += caches->bytes;
            continue;
        }
        // Once one size is past the bound, every size used before it goes too: the oldest go first.
        full = true;
        for (const fs::path& file : caches->files) {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
        cp_log("Caches: those of the %i x %i screen (%llu KiB) are removed, keeping all sizes' within %llu KiB\n",
               size.width, size.height, (unsigned long long)(caches->bytes >> 10), (unsigned long long)(bound >> 10));
    }
}
