// The player's Internet matches as last received from the backend, newest first: one list for
// the whole process, shared by the online menu, its views and the match. Readers take their
// own share of the list, so a list the holder replaces stays valid for whoever still reads it.
// Game thread only; no lock.
#pragma once

#include "online/internetmatch/InternetMatchMaker.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class SharedInternetMatchList {
public:
    // What merge answers.
    enum MergeResult : int32_t { MERGE_REJECTED = 0, MERGE_REPLACED = 2, MERGE_APPENDED = 3 };
    // What applyPushedGameState answers.
    enum PushResult : int32_t { PUSH_IGNORED = 0, PUSH_STALE = 1, PUSH_APPLIED = 2, PUSH_REQUESTED = 4 };

    std::shared_ptr<InternetMatchList> get() const { return list; }
    // Shares the given list (sorted newest first when there is one).
    void set(std::shared_ptr<InternetMatchList> newList);
    void reset() { list.reset(); }
    // The first record with exactly that id; null when there is none or no list.
    InternetMatch* find(const std::string& id) const;

    // A record the backend sent: replaces the record of its id or is appended. A record
    // without an id, without the local player's metadata, or an invitation or running match
    // without an opponent is refused.
    MergeResult merge(const InternetMatch& record, bool sort);

    // A game state pushed by notification: a newer turn or status of a listed match is
    // applied in place; a match that is not listed (or not whole) is asked of the match maker
    // when there is one. nowText is the current UTC time, which becomes the record's
    // last-commit time.
    PushResult applyPushedGameState(const std::map<std::string, std::string>& payload, InternetMatchMaker* maker,
                                    bool sort, const std::string& nowText);

    // Newest last-commit time first; times that do not parse go last; stable.
    void sort();

private:
    std::shared_ptr<InternetMatchList> list;
};

// The process's one list, made on first use.
SharedInternetMatchList& sharedInternetMatchList();
void resetSharedInternetMatchList();

// A backend time ("2024-05-01T10:00:00.000Z", or the simple form "2024-May-01 10:00:00") as
// microseconds since the epoch; false when it does not parse.
bool parseBackendTime(const std::string& text, int64_t& microseconds);
// Milliseconds since the epoch in the simple form "2024-May-01 10:00:00".
std::string simpleTimeText(int64_t milliseconds);
