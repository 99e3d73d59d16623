/*
 * Keeps a list of sounds by name that callers address by index. CacheAdd hands out the index,
 * CachePlay loads on demand and sets the countdown, and CacheExpire, called with the time passed,
 * frees what has run out. A freed entry keeps its name and place, so playing it again simply
 * reloads it.
 */
#include "SoundCache.h"

#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/audio/cp_sound.h"

#include <cstring>

namespace {

// Every caller of the platform passes this as the unused second argument of a play.
constexpr int kPlayArgument = -101;

} // namespace

SoundCache& getSoundCache()
{
    static SoundCache cache;
    return cache;
}

int SoundCache::CacheAdd(const char* name)
{
    cp_assertGameThread("SoundCache::CacheAdd");
    if (!name || !*name || std::strlen(name) > kMaxName)
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return int(i);
    entries.push_back(Entry{name});
    return int(entries.size()) - 1;
}

// The pointer holds only until the next CacheAdd, which may move the entries.
SoundCache::Entry* SoundCache::entryAt(int index)
{
    if (entries.empty())
        return nullptr;
    return index >= 0 && size_t(index) < entries.size() ? &entries[size_t(index)] : &entries[0];
}

void SoundCache::CacheLoad(int index)
{
    cp_assertGameThread("SoundCache::CacheLoad");
    Entry* entry = entryAt(index);
    if (!entry || entry->loaded)
        return;
    // Marked as loaded even when the handle is -1, so repeated calls do not retry a failed file.
    // The expire time stays as it was, so a sound loaded but never played does not run out.
    entry->handle = cp_loadWave(entry->name.c_str());
    entry->loaded = true;
}

void SoundCache::CachePlay(int index, double expireTime)
{
    cp_assertGameThread("SoundCache::CachePlay");
    Entry* entry = entryAt(index);
    if (!entry)
        return;
    if (!entry->loaded) {
        entry->handle = cp_loadWave(entry->name.c_str());
        // A failed load stays unloaded, so the next play tries again.
        entry->loaded = entry->handle != -1;
    }
    if (entry->loaded && entry->handle != -1)
        cp_playWave(entry->handle, kPlayArgument);
    else
        cp_log("Can't CachePlay() %s\n", entry->name.c_str());
    entry->expireTime = expireTime;
}

// Only resets the bookkeeping; the caller must have freed a valid handle first.
void SoundCache::unload(Entry& entry)
{
    // The handle is forgotten with the free, so a sound is never freed twice.
    entry.handle = -1;
    entry.loaded = false;
    entry.expireTime = -1;
}

void SoundCache::CacheExpire(double elapsed)
{
    cp_assertGameThread("SoundCache::CacheExpire");
    for (Entry& entry : entries) {
        if (!entry.loaded || entry.expireTime == -1)
            continue;
        // A sound played with 5 s left has 1 s after 4 s and is freed once another second passes.
        // Whatever reaches 0 or less is unloaded in this same pass, so a countdown never comes to
        // rest on the -1 that means no expiry.
        entry.expireTime -= elapsed;
        if (entry.expireTime > 0)
            continue;
        if (entry.handle != -1)
            cp_freeWave(entry.handle);
        else
            cp_log("Can't CacheExpire %s\n", entry.name.c_str());
        unload(entry);
    }
}

void SoundCache::CacheFreeAll()
{
    cp_assertGameThread("SoundCache::CacheFreeAll");
    for (Entry& entry : entries) {
        if (!entry.loaded)
            continue;
        if (entry.handle != -1)
            cp_freeWave(entry.handle);
        unload(entry);
    }
}

int SoundCache::CacheFind(const char* name) const
{
    for (size_t i = 0; name && i < entries.size(); ++i)
        if (entries[i].name == name)
            return int(i);
    return -1;
}

// Case matters and the earliest entry wins: "shot.wav" finds "sounds/shot.wav", but also an
// earlier "snapshot.wav". An empty text matches the first entry.
int SoundCache::CacheFindSuffix(const char* text) const
{
    if (!text)
        return -1;
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        if (name.size() >= n && name.compare(name.size() - n, n, text) == 0)
            return int(i);
    }
    return -1;
}
