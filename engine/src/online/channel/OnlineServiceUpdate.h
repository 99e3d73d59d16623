// A result or event that an online service hands to the game thread through its update
// channel: one typed record (the kind is the record's type) and the id of the command it
// answers (all zero when none). The records carry the kinds' names, so a reader switches on
// getKind() and takes the record of that kind, or asks for the record it wants with get().
#pragma once

#include "online/channel/CommandId.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/internetmatch/InternetMatchCommandResult.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

class NetworkMessage;

namespace onlineupdate {

struct LoginComplete {};
struct LoginFailed {
    std::string error; // the back end's
};
struct LoggedOut {};
struct Shutdown {};
struct MatchSet {
    std::shared_ptr<const InternetMatch> match; // the one the back end received
};
// The peer transport's events about one peer; the text names the peer (or the hosted address).
struct PlayerJoined {
    std::string text;
};
struct PlayerLeft {
    std::string text;
};
struct PlayerReady {
    std::string text;
};
struct PlayerNotReady {
    std::string text;
};
struct PlayerMetadata {
    std::string text;
};
struct GameStarted {};
// A match model (type 3) or partial state (type 15).
struct GameModelSyncUpdate {
    std::shared_ptr<NetworkMessage> message;
};
struct GameModelRequestFailed {
    int32_t status = 0; // the failure code
};
struct Disconnected {
    std::string text;
};
struct Connected {};
// The other device's aim or move (type 10 or 13).
struct NonSyncGameUpdate {
    std::shared_ptr<NetworkMessage> message;
};
struct MessageSendSuccess {};
struct MessageSendFailure {
    std::string notice; // the sentence for the player; empty when there is none
};
struct PushMessageReceived {
    std::map<std::string, std::string> fields;
};
struct NewVersionDetected {};
struct InternetMatchUpdated {
    InternetMatch match;
};
// The answer of a match-maker request, in order with the service's other updates.
struct MatchMakerResult {
    InternetMatchCommandResult result;
};

} // namespace onlineupdate

class OnlineServiceUpdate {
public:
    // The kinds' numbers as logs and older records know them; 5 and 12 are no longer used.
    enum Kind : int32_t {
        LoginComplete = 0,
        LoginFailed = 1,
        LoggedOut = 2,
        Shutdown = 3,
        MatchSet = 4,
        PlayerJoined = 6,
        PlayerLeft = 7,
        PlayerReady = 8,
        PlayerNotReady = 9,
        PlayerMetadata = 10,
        GameStarted = 11,
        GameModelSyncUpdate = 13,
        GameModelRequestFailed = 14,
        Disconnected = 15,
        Connected = 16,
        NonSyncGameUpdate = 17,
        MessageSendSuccess = 18,
        MessageSendFailure = 19,
        PushMessageReceived = 20,
        NewVersionDetected = 21,
        InternetMatchUpdated = 22,
        MatchMakerResult = 23,
    };

    // In the order of Kind.
    using Record = std::variant<onlineupdate::LoginComplete, onlineupdate::LoginFailed, onlineupdate::LoggedOut,
                                onlineupdate::Shutdown, onlineupdate::MatchSet, onlineupdate::PlayerJoined,
                                onlineupdate::PlayerLeft, onlineupdate::PlayerReady, onlineupdate::PlayerNotReady,
                                onlineupdate::PlayerMetadata, onlineupdate::GameStarted,
                                onlineupdate::GameModelSyncUpdate, onlineupdate::GameModelRequestFailed,
                                onlineupdate::Disconnected, onlineupdate::Connected, onlineupdate::NonSyncGameUpdate,
                                onlineupdate::MessageSendSuccess, onlineupdate::MessageSendFailure,
                                onlineupdate::PushMessageReceived, onlineupdate::NewVersionDetected,
                                onlineupdate::InternetMatchUpdated, onlineupdate::MatchMakerResult>;

    explicit OnlineServiceUpdate(Record record, const CommandId& commandId = kNoCommandId);
    // The record of one of the peer transport's text kinds (PlayerJoined, PlayerLeft,
    // PlayerReady, PlayerNotReady, PlayerMetadata, Disconnected); any other kind is a
    // programming error.
    static Record peerEvent(Kind kind, std::string text);

    Kind getKind() const;
    // The kind's name, as the log shows it.
    const char* name() const;
    const CommandId& getCommandId() const { return commandId; }
    const Record& getRecord() const { return record; }

    // The record when it is of that kind, else null.
    template <class R>
    const R* get() const
    {
        return std::get_if<R>(&record);
    }
    // What several kinds carry alike, null when this one carries none: the text of a
    // LoginFailed, a peer event or a MessageSendFailure (empty notice: null); the message of a
    // GameModelSyncUpdate or a NonSyncGameUpdate; the match of a MatchSet or an
    // InternetMatchUpdated.
    const std::string* text() const;
    std::shared_ptr<NetworkMessage> message() const;
    const InternetMatch* match() const;

private:
    Record record;
    CommandId commandId;
};
