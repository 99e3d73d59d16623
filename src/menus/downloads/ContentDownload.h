// One kind of downloaded content (the more-games catalogue, the bulletin): a run asks the
// server for the kind's gzip-compressed tar archive with a conditional request, and on a
// successful answer installs it into the kind's folder of the save folder (installArchive.h).
// The date of the installed archive is kept in the save data, so the same archive is not
// fetched again until the server's date changes.
//
// A run is one thread of its own that waits for the answer without polling and is joined: at
// the start of the next run, and by Shutdown, which also cuts a run in progress short (its
// request is cancelled and an install under way abandoned, leaving the folder as it was).
// Start, TakeUpdated and Shutdown belong to the game thread; the lock guards the folder: the
// run holds it while it installs, readers of the folder while they read.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class Preferences;

struct ContentDownloadKind {
    const char* logName;         // "MoreGames", "Bulletin"
    const char* archivePath;     // the path on the server, "/moregames.tar.gz"
    const char* lastModifiedKey; // the save data's key of the installed archive's date line
    const char* folder;          // the folder in the save folder, "moregames"
};

class ContentDownload {
public:
    explicit ContentDownload(const ContentDownloadKind& kind) : kind(kind) {}
    ~ContentDownload() { Shutdown(); }
    ContentDownload(const ContentDownload&) = delete;
    ContentDownload& operator=(const ContentDownload&) = delete;

    // Starts a run unless one is in progress: the archive at server + the kind's path, into
    // liveFolder (the kind's folder of the save folder), its date kept in the store.
    void Start(const std::string& server, const std::string& liveFolder, Preferences& store);
    // Whether an archive was installed since the last call; clears the flag.
    bool TakeUpdated();
    bool IsInProgress() const { return inProgress.load(); }
    // Waits for a run in progress to end by itself (tests).
    void Join();
    // Cuts a run in progress short and waits for its thread.
    void Shutdown();
    std::mutex& Lock() { return lock; }
    const ContentDownloadKind& Kind() const { return kind; }

private:
    void Run(std::string url, std::string liveFolder, Preferences* store);
    bool Fetch(const std::string& url, Preferences& store, std::string& body, std::string& lastModified);

    const ContentDownloadKind kind;
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> inProgress{false};
    std::atomic<bool> updated{false};
    std::atomic<bool> stopping{false};
};
