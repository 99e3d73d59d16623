/*
 * Answers questions about the account from the current online service, and loads and saves the
 * friends cache. Without a service the getters return false or an empty string. Each holds its own
 * shared pointer, so the service outlives the call even if the manager drops it.
 */
#include "OnlineAccountController.h"

#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_log.h"
#include "platform/cp_time.h"
#include "platform/files/cp_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

bool OnlineAccountController::isLoggedIn()
{
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    return service && service->isLoggedIn();
}

std::string OnlineAccountController::getUsername()
{
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    return service ? service->getUsername() : std::string();
}

std::string OnlineAccountController::getEmail()
{
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    return service ? service->getEmail() : std::string();
}

std::string OnlineAccountController::getSocialProvider()
{
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    return service ? service->getSocial() : std::string();
}

// A null result means that no list was obtained; the reason goes to the log and not to the caller.
// The time is passed in seconds, so maxAge is in seconds too.
std::shared_ptr<FriendList> OnlineAccountController::loadFriendsCache(const std::string& path, uint64_t maxAge)
{
    std::string error;
    std::shared_ptr<FriendList> list;
    struct stat info {};
    std::vector<char> bytes;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot open file";
    } else if (uint64_t(info.st_size) > kFriendsCacheMaxBytes) {
        error = "the file is larger than " + std::to_string(kFriendsCacheMaxBytes) + " bytes";
    } else if (!cp_readFile(path.c_str(), bytes)) {
        error = "cannot open file";
    } else {
        list = readFriendsCache(std::string(bytes.begin(), bytes.end()), getUsername(), cp_getTimeMs() / 1000, maxAge,
                                error);
    }
    if (!error.empty())
        cp_log("Unable to parse cached friends list: %s in %s\n", error.c_str(), path.c_str());
    return list;
}

bool OnlineAccountController::saveFriendsCache(const std::string& path)
{
    const std::shared_ptr<FriendList> friends = getFriendsList();
    // The user name and the time are given to the writer because loadFriendsCache gives the reader
    // the current ones to judge by.
    const std::string text = writeFriendsCache(*friends, getUsername(), cp_getTimeMs() / 1000);
    // Mode 0600 lets only the file's owner read or write it.
    if (!cp_writeFileAtomic(path.c_str(), text.data(), text.size(), 0600)) {
        cp_log("Unable to save friends list to cache: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}
