// The game's two kinds of downloaded content, the more-games catalogue and the news bulletin,
// each a ContentDownload with its own folder ("moregames", "bulletin" in the save folder),
// lock and save-data key. Their servers come from the service settings (serviceKeys.h); a
// kind without one is not downloaded. Game thread only, but for the locks.
#pragma once

#include <mutex>
#include <string>

class ContentDownload;

ContentDownload& getMoreGamesDownload();
ContentDownload& getBulletinDownload();

// Start a run of the kind unless one is in progress. The intro starts both; coming back to
// the game after a long absence starts the bulletin's again.
void StartMoreGamesDownload();
void StartBulletinDownload();
// Whether an archive of the kind was installed since the last call; clears the flag.
bool TakeMoreGamesUpdated();
bool TakeBulletinUpdated();

// The locks that guard the kinds' folders in the save folder.
std::mutex& moreGamesLock();
std::mutex& bulletinLock();

// Ends the runs in progress and waits for their threads (at quit): nothing is left half
// installed.
void shutdownContentDownloads();

// A file of the kind's folder: in the save folder (downloaded) or the resource folder (the
// copy that ships with the game), converted for the platform.
std::string downloadedContentFile(const char* folder, const char* name);
std::string shippedContentFile(const char* folder, const char* name);
