#include "OnlineServiceUpdate.h"

#include <iterator>
#include <utility>

namespace {

const char* const kNames[] = {
    "LoginComplete",      "LoginFailed",         "LoggedOut",          "Shutdown",
    "MatchSet",           "MatchLeft",           "PlayerJoined",       "PlayerLeft",
    "PlayerReady",        "PlayerNotReady",      "PlayerMetadata",     "GameStarted",
    "GameOver",           "GameModelSyncUpdate", "GameModelRequestFailed", "Disconnected",
    "Connected",          "NonSyncGameUpdate",   "MessageSendSuccess", "MessageSendFailure",
    "PushMessageReceived", "NewVersionDetected", "InternetMatchUpdated",
};

} // namespace

OnlineServiceUpdate::OnlineServiceUpdate(int32_t kind, const CommandId& commandId, std::shared_ptr<void> payload)
    : kind(kind), payload(std::move(payload)), commandId(commandId)
{
}

OnlineServiceUpdate::OnlineServiceUpdate(int32_t kind, const CommandId& commandId) : kind(kind), commandId(commandId) {}

const char* OnlineServiceUpdate::name() const
{
    const auto index = uint32_t(kind);
    return index < std::size(kNames) ? kNames[index] : "UnknownOnlineServiceUpdate";
}
