// Waiting for what a backend client's worker hands to the game thread, as the game polls it:
// one match-maker result or one update, by command id or kind, within a time limit. Both come
// through the service's one channel; what a wait skips is gone, as for a scene that does not
// read it.
#pragma once

#include "online/backend/ParseOnlineService.h"
#include "platform/cp_time.h"

#include <chrono>
#include <memory>
#include <vector>

// The kinds of the updates skipped on the way go into skipped, when given.
inline std::shared_ptr<InternetMatchCommandResult> waitResult(ParseOnlineService& service, Ticket ticket,
                                                              int seconds = 60,
                                                              std::vector<int32_t>* skipped = nullptr)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (auto update = service.updates.poll()) {
            const auto* answered = update->get<onlineupdate::MatchMakerResult>();
            if (answered && ticket.redeem(answered->result.commandId))
                return std::make_shared<InternetMatchCommandResult>(answered->result);
            if (skipped)
                skipped->push_back(update->getKind());
            continue;
        }
        cp_sleep(5);
    }
    return nullptr;
}

// The first update of that kind (and, when given, for that command); others are skipped.
inline std::shared_ptr<OnlineServiceUpdate> waitUpdate(ParseOnlineService& service, int32_t kind,
                                                       const CommandId* id = nullptr, int seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (auto update = service.updates.poll()) {
            if (update->getKind() == kind && (!id || update->getCommandId() == *id))
                return update;
            continue;
        }
        cp_sleep(5);
    }
    return nullptr;
}

// Runs one match-maker command and answers its result (null after the time limit).
inline std::shared_ptr<InternetMatchCommandResult>
runCommand(ParseOnlineService& service, int32_t kind, const std::map<std::string, std::string>& params = {})
{
    return waitResult(service, service.postCommandWithParams(kind, params));
}
