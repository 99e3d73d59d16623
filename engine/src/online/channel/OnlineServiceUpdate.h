// A result or event that an online service hands to the game thread through its update
// channel: the kind, the id of the command it answers (all zero when none) and a payload whose
// concrete type the kind fixes.
#pragma once

#include "online/channel/CommandId.h"

#include <cstdint>
#include <memory>

class OnlineServiceUpdate {
public:
    enum Kind : int32_t {
        LoginComplete = 0,
        LoginFailed = 1,         // payload: std::string, the back end's error
        LoggedOut = 2,
        Shutdown = 3,
        MatchSet = 4,            // payload: InternetMatch, the one the back end received
        MatchLeft = 5,
        PlayerJoined = 6,        // payload: std::string
        PlayerLeft = 7,          // payload: std::string
        PlayerReady = 8,         // payload: std::string
        PlayerNotReady = 9,      // payload: std::string
        PlayerMetadata = 10,     // payload: std::string
        GameStarted = 11,
        GameOver = 12,
        GameModelSyncUpdate = 13, // payload: NetworkMessage of type 3 or 15
        GameModelRequestFailed = 14, // payload: int, the failure code
        Disconnected = 15,       // payload: std::string
        Connected = 16,
        NonSyncGameUpdate = 17,  // payload: NetworkMessage of type 10 or 13
        MessageSendSuccess = 18,
        MessageSendFailure = 19,
        PushMessageReceived = 20, // payload: std::map<std::string, std::string>
        NewVersionDetected = 21,
        InternetMatchUpdated = 22, // payload: InternetMatch
    };

    OnlineServiceUpdate(int32_t kind, const CommandId& commandId, std::shared_ptr<void> payload);
    OnlineServiceUpdate(int32_t kind, const CommandId& commandId);

    // The kind's name; "UnknownOnlineServiceUpdate" outside 0..22.
    const char* name() const;

    int32_t getKind() const { return kind; }
    const CommandId& getCommandId() const { return commandId; }
    std::shared_ptr<void> getPayload() const { return payload; }
    template <class T>
    std::shared_ptr<T> getPayloadAs() const
    {
        return std::static_pointer_cast<T>(payload);
    }

private:
    int32_t kind;
    std::shared_ptr<void> payload;
    CommandId commandId;
};
