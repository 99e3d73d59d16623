// What stands here for the backend service's client library of the handheld platform: it
// keeps the keys the game registers (in memory only; they are never logged) and the
// installation identifier that names this device to the backend. The game's own REST client
// does all the talking to the server. There is no sign-in component, so the client never
// has a current user of its own.
//
// Files, in the save folder: "defaults/QUORVANE_PARSE_APP_ID" (the application identifier
// registered last, the platform's user default of that name) and the client's local data
// folder "backend" (the installation identifier), which a change of application identifier
// deletes. Both are readable by the user alone.
#pragma once

#include <mutex>
#include <string>

class BackendClient {
public:
    // Kept for the next Initialise.
    void SetServerUrl(const std::string& url);
    // The registration of "parse": the stored identifier is compared with appId (a change
    // logs "Warning: Parse App ID changed", deletes the local data and stores appId; with none
    // stored, appId is stored unless it is the first identifier this process registered, the
    // one start-up registers), then the client takes the keys. False, changing nothing, for an
    // empty appId.
    bool Initialise(const std::string& appId, const std::string& clientKey);
    bool IsInitialised();
    std::string ServerUrl();

    // The device's identifier at the backend, made on first use and kept in the local data
    // folder; empty while the client is not initialised or the folder cannot be written.
    std::string InstallationId();

    // Forgets everything held in memory (tests).
    void Reset();

private:
    std::mutex lock;
    std::string serverUrl;
    std::string appId;
    std::string clientKey;
    std::string builtInAppId;
    bool initialised = false;
};

BackendClient& getBackendClient();
