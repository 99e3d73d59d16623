/*
 * Keeps one shared client behind a lock, with a flag that remembers when there is none to give.
 * The first request reads the keys and builds the client; later ones get the stored pointer, or
 * null while the flag is set. Replacing the client sets the flag to match, and a release clears
 * both, so a request after it reads the keys again.
 */
#include "backendService.h"

#include "ParseOnlineService.h"
#include "platform/cp_log.h"
#include "platform/net/serviceKeys.h"

#include <mutex>

namespace {

// This game among the games that share the backend, and the version it plays.
const char* const kGameId = "kelvador_hd";
constexpr int32_t kVersion[3] = {2, 7, 3};

std::mutex g_holderLock;
std::shared_ptr<ParseOnlineService> g_service;
bool g_refused = false;

} // namespace

std::shared_ptr<ParseOnlineService> getParseOnlineService()
{
    std::lock_guard<std::mutex> guard(g_holderLock);
    if (g_service || g_refused)
        return g_service;
    const ServiceKeys keys = readServiceKeys();
    if (keys.backendUrl.empty() || keys.backendAppId.empty()) {
        cp_log("Online: no backend is configured (services.cfg or KELVADOR_BACKEND_URL and KELVADOR_BACKEND_APP_ID)\n");
        // Later calls then return null at once, without reading the keys or logging again.
        g_refused = true;
        return nullptr;
    }
    g_service = std::make_shared<ParseOnlineService>(keys.backendUrl, keys.backendStatusUrl, keys.backendAppId,
                                                     keys.backendRestKey, kGameId, kVersion[0], kVersion[1],
                                                     kVersion[2]);
    return g_service;
}

std::shared_ptr<ParseOnlineService> makeParseOnlineService(const std::string& backendUrl, const std::string& appId)
{
    const ServiceKeys keys = readServiceKeys();
    return std::make_shared<ParseOnlineService>(backendUrl, keys.backendStatusUrl, appId, keys.backendRestKey, kGameId,
                                                kVersion[0], kVersion[1], kVersion[2]);
}

void setParseOnlineService(std::shared_ptr<ParseOnlineService> service)
{
    std::lock_guard<std::mutex> guard(g_holderLock);
    g_service = std::move(service);
    // Null counts as a refusal: the next get returns null instead of building a client from the
    // keys.
    g_refused = !g_service;
}

void releaseParseOnlineService()
{
    // Declared outside the locked block, so that if this is the last reference, the client is
    // destroyed with the lock already free.
    std::shared_ptr<ParseOnlineService> service;
    {
        std::lock_guard<std::mutex> guard(g_holderLock);
        service.swap(g_service);
        g_refused = false;
    }
}
