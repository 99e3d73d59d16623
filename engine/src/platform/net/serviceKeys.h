// The keys of the online services: the backend's server address, application id, REST key and
// client key, and the social sign-ins' keys. They belong to the deployment, never to the
// source, and nothing writes them to the log. Read from "services.cfg" in the save folder
// (JSON, a file its owner alone should read) and from the environment, which wins:
//
//   {"backend": {"url": "https://host/1", "statusUrl": "https://host/status", "appId": "...",
//                "restKey": "...", "clientKey": "...", "accountUrl": "https://host/account",
//                "updateUrl": "https://host/update"},
//    "social": {"appId": "..."},
//    "microblog": {"consumerKey": "...", "consumerSecret": "..."},
//    "downloads": {"moreGames": "https://host", "bulletin": "https://host"}}
//
//   KELVADOR_BACKEND_URL, KELVADOR_BACKEND_STATUS_URL, KELVADOR_BACKEND_APP_ID, KELVADOR_BACKEND_REST_KEY,
//   KELVADOR_BACKEND_CLIENT_KEY, KELVADOR_BACKEND_ACCOUNT_URL, KELVADOR_BACKEND_UPDATE_URL, KELVADOR_SOCIAL_APP_ID,
//   KELVADOR_MICROBLOG_KEY, KELVADOR_MICROBLOG_SECRET, KELVADOR_MOREGAMES_SERVER, KELVADOR_BULLETIN_SERVER
//
// Start-up registers them with the platform (cp_setServiceKeys); the REST client takes its
// address and keys from here too. It reads the save folder, so the application has a name.
#pragma once

#include <string>

struct ServiceKeys {
    std::string backendUrl;
    std::string backendStatusUrl;
    std::string backendAppId;
    std::string backendRestKey;
    std::string backendClientKey;
    // The page on which a player deletes the account.
    std::string backendAccountUrl;
    // The page from which a player gets the version the backend asks for.
    std::string backendUpdateUrl;
    std::string socialAppId;
    std::string microblogKey;
    std::string microblogSecret;
    // The servers of the downloaded content (scheme, host and port; the paths are the game's).
    std::string moreGamesServer;
    std::string bulletinServer;
};

// Missing values are empty. A file that cannot be read, or that other users may read, is
// named in the log (never its contents); one that is no settings file (not JSON, not a regular
// file, larger than 64 KiB or nested deeper than 16 levels) is kept aside as services.cfg.bak.
ServiceKeys readServiceKeys();
