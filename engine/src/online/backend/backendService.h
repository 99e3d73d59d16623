// The process's one client of the game's backend, made on first use from the backend's
// address and keys (services.cfg in the save folder, or the environment) and kept until exit.
#pragma once

#include <memory>

class ParseOnlineService;

// Null when no backend is configured (no address or application id): the log says so once.
std::shared_ptr<ParseOnlineService> getParseOnlineService();
// Replaces the client later calls return (a test's own, or none).
void setParseOnlineService(std::shared_ptr<ParseOnlineService> service);
// At exit: the client lets its worker end.
void releaseParseOnlineService();
