// The answer to one match-maker request: which request (its id and kind), whether it
// succeeded, the sentence for the player and what the backend gave back. What comes back is
// typed by the request: a reader asks for the record it expects and gets nothing when the
// answer holds another or none.
#pragma once

#include "online/channel/CommandId.h"
#include "online/internetmatch/InternetMatch.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

using InternetMatchList = std::vector<InternetMatch>;
using InternetFriendList = std::vector<InternetFriend>;
using ServerStatus = std::map<std::string, std::string>;

struct InternetMatchCommandResult {
    using Answer = std::variant<std::monostate, InternetMatchList, InternetMatch, InternetFriendList, InternetFriend,
                                ServerStatus, std::string>;

    // The message of a failure no operation explained.
    static constexpr const char* REQUEST_FAILED = "Request Failed";

    // "Success" or "Request Failed".
    InternetMatchCommandResult(const CommandId& commandId, int32_t kind, bool success, Answer answer = {});
    InternetMatchCommandResult(const CommandId& commandId, int32_t kind, bool success, std::string message,
                               Answer answer);

    // Null when the answer holds no record of that type.
    const InternetMatchList* matches() const { return std::get_if<InternetMatchList>(&answer); }
    const InternetMatch* match() const { return std::get_if<InternetMatch>(&answer); }
    const InternetFriendList* friends() const { return std::get_if<InternetFriendList>(&answer); }
    const InternetFriend* friendRecord() const { return std::get_if<InternetFriend>(&answer); }
    const ServerStatus* serverStatus() const { return std::get_if<ServerStatus>(&answer); }
    const std::string* text() const { return std::get_if<std::string>(&answer); }

    CommandId commandId;
    int32_t kind;
    bool success;
    std::string message;
    // By kind: the match list (GET_MY_MATCHES), a match (REQUEST_MATCH, INVITE, ACCEPT_INVITE,
    // GET_MATCH), the friends (GET_FRIENDS), a friend (ADD_FRIEND_BY_USERNAME), the server
    // status (GET_SERVER_STATUS), a text: the id of the match or friend the request named,
    // whatever its outcome (REJECT_INVITE, REMOVE_FRIEND, FORFEIT, HIDE_MATCH, CANCEL_INVITE),
    // or the date asked for (WHITELIST_FRIENDS_UNTIL); else none.
    Answer answer;
};
