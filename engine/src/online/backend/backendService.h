// The process's one client of the game's backend, made on first use from the backend's
// address and keys (services.cfg in the save folder, or the environment) and kept until exit.
#pragma once

#include <memory>
#include <string>

class ParseOnlineService;

// Null when no backend is configured (no address or application id): the log says so once.
std::shared_ptr<ParseOnlineService> getParseOnlineService();
// A client of another REST root and application, with the configured status service and REST
// key and this game's identity; the developers' match viewer points the game at it.
std::shared_ptr<ParseOnlineService> makeParseOnlineService(const std::string& backendUrl, const std::string& appId);
// Replaces the client later calls return (a test's own, or none).
void setParseOnlineService(std::shared_ptr<ParseOnlineService> service);
// At exit: the client lets its worker end.
void releaseParseOnlineService();
