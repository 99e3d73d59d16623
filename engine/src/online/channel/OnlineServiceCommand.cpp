/*
 * Builds commands and names them for the log. A command gets either a fresh id with its payload,
 * or a given id with no payload; the type number alone decides the name.
 */
#include "OnlineServiceCommand.h"

#include <utility>

OnlineServiceCommand::OnlineServiceCommand(int32_t type, Payload payload)
    : type(type), id(newCommandId()), payload(std::move(payload))
{
}

// The payload stays in its first alternative, std::monostate, so get() answers null for each of
// the parameter types.
OnlineServiceCommand::OnlineServiceCommand(int32_t type, const CommandId& id) : type(type), id(id) {}

OnlineServiceCommand::~OnlineServiceCommand() = default;

const char* OnlineServiceCommand::name() const
{
    // The type is a plain number, so OTHER, BACKEND_COMMAND and values outside the enum all reach
    // the default.
    switch (type) {
    case OnlineServiceCommand::SHUTDOWN:
        return "Shutdown";
    case OnlineServiceCommand::LOGIN:
        return "Login";
    case OnlineServiceCommand::LOGIN_WITH_SOCIAL:
        return "Login With Social";
    case OnlineServiceCommand::LOGOUT:
        return "Logout";
    case OnlineServiceCommand::GET_PLAYER_NAME:
        return "Get Player Name";
    case OnlineServiceCommand::SET_MATCH:
        return "Set Match";
    case OnlineServiceCommand::LEAVE_MATCH:
        return "Leave Match";
    case OnlineServiceCommand::SET_MODEL:
        return "Set Model";
    case OnlineServiceCommand::START_GAME:
        return "Start Game";
    case OnlineServiceCommand::NETWORK_MESSAGE:
        return "Network Message";
    case OnlineServiceCommand::MATCHMAKER_COMMAND:
        return "Matchmaker Command";
    default:
        return "Other Command";
    }
}
