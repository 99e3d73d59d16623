// The sound effects of the weapons, by file name. Each is loaded through the platform's sound
// interface when it is first played and freed again once a given time has passed since its
// last play, so a match does not keep every weapon sound in memory. Entries are never removed
// while the program runs, so an index stays valid. Game thread only.
#pragma once

#include <string>
#include <vector>

class SoundCache {
public:
    static constexpr size_t kMaxName = 255;

    // The index of the entry of exactly that name, appended when there is none; -1 for a name
    // that is empty or longer than 255 characters.
    int CacheAdd(const char* name);
    // An index outside the list selects the first entry; an empty cache does nothing.
    void CacheLoad(int index);
    // Plays the entry (loading it first when needed) and restarts its expire time in seconds
    // (-1: never).
    void CachePlay(int index, double expireTime);
    // Counts the expire times down by the elapsed seconds and frees the sounds that ran out.
    void CacheExpire(double elapsed);
    // Frees every loaded sound; the entries stay.
    void CacheFreeAll();
    // The first entry whose name is the text, or ends with it; -1 when none.
    int CacheFind(const char* name) const;
    int CacheFindSuffix(const char* text) const;

    int Count() const { return int(entries.size()); }

private:
    struct Entry {
        std::string name;
        int handle = -1;
        bool loaded = false; // a load was attempted and not yet undone
        double expireTime = -1;
    };

    Entry* entryAt(int index);
    static void unload(Entry& entry);

    std::vector<Entry> entries;
};

// The one cache of the process, empty at start.
SoundCache& getSoundCache();
