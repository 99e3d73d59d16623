/*
 * Ties each kind of content to one ContentDownload object and prepares its folder before a run. A
 * start passes through the checks for a running download, a server and a folder path, then repairs
 * the folder under the kind's lock and hands over to the object's own thread. The remaining
 * functions forward to these objects or build file paths.
 */
#include "contentDownloads.h"

#include "ContentDownload.h"
#include "installArchive.h"

#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/net/serviceKeys.h"

namespace {

constexpr ContentDownloadKind kMoreGames = {"MoreGames", "/moregames.tar.gz", "moreGames.lastModified", "moregames"};
constexpr ContentDownloadKind kBulletin = {"Bulletin", "/bulletin.tar.gz", "bulletin.lastModified", "bulletin"};

void start(ContentDownload& download, bool moreGames)
{
    // Start makes this check too, but a run holds the lock while it installs, and the game thread
    // would wait for it below.
    if (download.IsInProgress())
        return;
    const ServiceKeys keys = readServiceKeys();
    const std::string& server = moreGames ? keys.moreGamesServer : keys.bulletinServer;
    if (server.empty()) {
        // Like the backend's, the download servers belong to the deployment.
        cp_log("%s download: no server is set (services.cfg or KELVADOR_%s_SERVER)\n", download.Kind().logName,
               moreGames ? "MOREGAMES" : "BULLETIN");
        return;
    }
    const std::string live = cp_homePath(download.Kind().folder);
    // With an empty path the recovery would work on ".staging" and ".old" in the current
    // directory.
    if (live.empty())
        return;
    {
        std::lock_guard<std::mutex> guard(download.Lock());
        // Done before the request, so a folder left aside by an interrupted install is back even
        // if no new archive arrives. The block frees the lock before the run needs it.
        recoverContentFolder(live);
    }
    download.Start(server, live, getCommonSaveData());
}

} // namespace

ContentDownload& getMoreGamesDownload()
{
    static ContentDownload download(kMoreGames);
    return download;
}

ContentDownload& getBulletinDownload()
{
    static ContentDownload download(kBulletin);
    return download;
}

void StartMoreGamesDownload()
{
    cp_assertGameThread("StartMoreGamesDownload");
    start(getMoreGamesDownload(), true);
}

void StartBulletinDownload()
{
    cp_assertGameThread("StartBulletinDownload");
    start(getBulletinDownload(), false);
}

bool TakeMoreGamesUpdated()
{
    cp_assertGameThread("TakeMoreGamesUpdated");
    return getMoreGamesDownload().TakeUpdated();
}

bool TakeBulletinUpdated()
{
    cp_assertGameThread("TakeBulletinUpdated");
    return getBulletinDownload().TakeUpdated();
}

std::mutex& moreGamesLock()
{
    return getMoreGamesDownload().Lock();
}

std::mutex& bulletinLock()
{
    return getBulletinDownload().Lock();
}

void shutdownContentDownloads()
{
    cp_assertGameThread("shutdownContentDownloads");
    // One after the other: the second run is told to stop only when the first one's thread has
    // ended.
    getMoreGamesDownload().Shutdown();
    getBulletinDownload().Shutdown();
}

std::string downloadedContentFile(const char* folder, const char* name)
{
    // This only builds the path; whether the file exists shows when a reader opens it.
    return cp_path((cp_getSystemPath(CP_PATH_SAVE, folder) + "\\" + name).c_str());
}

std::string shippedContentFile(const char* folder, const char* name)
{
    return cp_path((cp_getSystemPath(CP_PATH_DATA, folder) + "\\" + name).c_str());
}
