// The caches made for one screen size each, in the temporary folder's "cache" folder: the
// sprite sheets' pages and the banks' fingerprints, every one named after the safe area's size.
// A window may take any number of sizes over time, so what all sizes' caches take together is
// bounded here, in one place: the current size keeps its caches, and the sizes used most
// recently before it keep theirs as long as all together stay within the bound; the oldest size
// goes first, and its caches are made again when it comes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every kind of file made per size, each with the ending of its name.
enum class SizeCacheKind { SpritePages, BankUuid, BankCrc };
constexpr size_t kSizeCacheKindCount = 3;
const char* sizeCacheSuffix(SizeCacheKind kind);

// "cache\<stem>_<W>x<H><suffix>" in the temporary folder, W x H the safe area's size: the one
// way a cache of a size is named, so that the bound finds its size in its name.
std::string sizeCachePath(SizeCacheKind kind, const std::string& stem);

// What the caches of all sizes may take together: 256 MiB, or less where KELVADOR_CACHE_BYTES
// says so (a test's smaller bound; a larger value is ignored). Each file counts its size rounded
// up to whole 4 KiB blocks, and at least one, so that many small files count as what they hold
// on a disk.
uint64_t sizeCacheBound();

// A cache of a size that is read again counts as a use of that size: its time of last change
// becomes now. Before the file is opened for reading, since a mapped cache is told apart from
// one written again by that time.
void noteSizeCacheUse(const std::string& path);

// Removes the caches of the sizes used longest ago until what all sizes' caches take is within
// the bound, never those of the current size (the safe area's), whatever they take. A size's
// last use is the newest change of its files; a file's size is found in its name, with its
// temporary name (".tmp", a write cut short) too. Files named otherwise are left alone.
void boundSizeCaches();
