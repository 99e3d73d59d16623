/*
 * Turns requests for server-side play into queued commands and, on the worker, runs each one and
 * posts its outcome. The posting methods wrap a kind and its text parameters in a command, and
 * submit hands it to the derived class under a mutex and returns a ticket with the command's id.
 * Later executeCommand picks the virtual operation for the kind, gathers success, message and
 * answer in locals, and posts a single result under that same id. The ticket is thus what ties a
 * result to its request.
 */
#include "InternetMatchMaker.h"

#include "platform/cp_log.h"

#include <utility>

InternetMatchCommand::InternetMatchCommand(int32_t kind)
    : OnlineServiceCommand(OnlineServiceCommand::MATCHMAKER_COMMAND), kind(kind),
      nameText("Matchmaker Command " + std::to_string(kind))
{
}

const char* InternetMatchCommand::name() const
{
    // The text is a member so that this pointer stays valid as long as the command does.
    return nameText.c_str();
}

std::string InternetMatchCommand::param(const std::string& key) const
{
    // A missing key and an empty value look alike to the operations, and the lookup adds nothing
    // to the map.
    const auto found = params.find(key);
    return found == params.end() ? "" : found->second;
}

InternetMatchCommandResult::InternetMatchCommandResult(const CommandId& commandId, int32_t kind, bool success,
                                                       Answer answer)
    : InternetMatchCommandResult(commandId, kind, success, success ? "Success" : REQUEST_FAILED, std::move(answer))
{
}

InternetMatchCommandResult::InternetMatchCommandResult(const CommandId& commandId, int32_t kind, bool success,
                                                       std::string message, Answer answer)
    : commandId(commandId), kind(kind), success(success), message(std::move(message)), answer(std::move(answer))
{
}

InternetMatchMaker::~InternetMatchMaker() = default;

Ticket InternetMatchMaker::postCommand(int32_t kind)
{
    return submit(std::make_shared<InternetMatchCommand>(kind));
}

Ticket InternetMatchMaker::postCommandWithParam(int32_t kind, const std::string& key, const std::string& value)
{
    auto command = std::make_shared<InternetMatchCommand>(kind);
    command->params[key] = value;
    return submit(std::move(command));
}

Ticket InternetMatchMaker::postCommandWithParams(int32_t kind, const std::map<std::string, std::string>& params)
{
    auto command = std::make_shared<InternetMatchCommand>(kind);
    command->params = params;
    return submit(std::move(command));
}

Ticket InternetMatchMaker::submit(std::shared_ptr<InternetMatchCommand> command)
{
    // The id is taken before the move below empties the pointer.
    const Ticket ticket(command->getId());
    // The mutex is not recursive, so a submitCommand override that posts another command from
    // within the call would lock it twice.
    std::lock_guard<std::mutex> guard(queueMutex);
    submitCommand(std::move(command));
    return ticket;
}

void InternetMatchMaker::executeCommand(const std::shared_ptr<InternetMatchCommand>& command)
{
    if (!command)
        return;
    const int32_t kind = command->kind;
    if (kind == STOP)
        return;
    // This text doubles as the mark for "no operation explained the failure", which is tested
    // after the switch.
    std::string message = InternetMatchCommandResult::REQUEST_FAILED;
    bool success = false;
    InternetMatchCommandResult::Answer answer;
    const auto p = [&](const char* key) { return command->param(key); };
    // A null result leaves the answer empty. Otherwise the record is moved out of the shared
    // object, so an operation must not return a list it goes on using: its contents would be gone.
    const auto shared = [&](auto result) {
        success = result != nullptr;
        if (result)
            answer = std::move(*result);
    };
    // The id an answer about one match or friend carries, whatever the outcome.
    const auto named = [&](const char* key, bool result) {
        success = result;
        answer = p(key);
    };
    switch (kind) {
    case GET_MY_MATCHES:
        shared(getMyMatches(message));
        break;
    case REQUEST_MATCH:
        shared(requestMatch(p("playerMetadata"), message));
        break;
    case CANCEL_RANDOM_MATCH_REQUEST:
        success = cancelRandomMatchRequest(message);
        break;
    case INVITE:
        shared(invite(p("username"), p("playerMetadata"), message));
        break;
    case CREATE_ACCOUNT: {
        // Here the returned text decides: empty means success, anything else is the failure
        // message.
        const std::string error = createAccount(p("username"), p("password"), p("email"));
        success = error.empty();
        if (!success)
            message = error;
        break;
    }
    case CHANGE_USERNAME:
        success = changeUsername(p("username"), message);
        break;
    case CHANGE_PASSWORD:
        success = changePassword(p("password"), message);
        break;
    case CHANGE_EMAIL:
        success = changeEmail(p("email"), message);
        break;
    case REFRESH_ACCOUNT:
        // This operation has no way to report an error text, so its failure keeps the preset
        // message and may get the ended session's text below.
        success = refreshAccount();
        break;
    case REQUEST_PASSWORD_RESET:
        success = requestPasswordReset(p("email"), message);
        break;
    case ACCEPT_INVITE:
        shared(acceptInvite(p("match"), p("playerMetadata"), message));
        break;
    case REJECT_INVITE: {
        std::string reason = p("reason");
        if (reason.empty())
            reason = "unspecified reason";
        named("match", rejectInvite(p("match"), reason, message));
        break;
    }
    case GET_MATCH:
        shared(getMatch(p("match"), message));
        break;
    case GET_FRIENDS:
        shared(getFriends(message));
        break;
    case ADD_FRIEND:
        success = addFriend(p("friend"), message);
        break;
    case ADD_FRIEND_BY_USERNAME:
        shared(addInternetFriendByUsername(p("username"), message));
        break;
    case REMOVE_FRIEND:
        named("friend", removeFriend(p("friend"), message));
        break;
    case ADD_IGNORE:
        success = addIgnore(p("user"));
        break;
    case REMOVE_IGNORE:
        success = removeIgnore(p("user"));
        break;
    case FORFEIT:
        named("match", forfeit(p("match"), message));
        break;
    case HIDE_MATCH:
        named("match", hideMatch(p("match"), message));
        break;
    case CANCEL_INVITE:
        named("match", cancelInvite(p("match"), message));
        break;
    case GET_SERVER_STATUS:
        shared(getServerStatus(p("extra")));
        break;
    case WHITELIST_FRIENDS_UNTIL:
        // Set apart from the outcome, so a failed request still carries the date it asked for.
        answer = p("date");
        success = whitelistFriendsUntil(p("date"));
        break;
    default:
        // The kind is only logged here; control still reaches the end, so the poster gets a failed
        // result for its ticket.
        cp_log("InternetMatchMaker: unknown command kind %d\n", int(kind));
        break;
    }
    // Only an unexplained failure takes the session's text; a precise message from the operation
    // wins. A forfeit of "m1" that fails without a text while the session has ended posts that
    // session text, with "m1" still as its answer.
    if (!success && message == InternetMatchCommandResult::REQUEST_FAILED) {
        const std::string ended = endedSessionText();
        if (!ended.empty())
            message = ended;
    }
    const CommandId& id = command->getId();
    // On success the local message is dropped and the result says "Success", even if an operation
    // wrote to it.
    if (success)
        postResult(InternetMatchCommandResult(id, kind, true, std::move(answer)));
    else
        postResult(InternetMatchCommandResult(id, kind, false, message, std::move(answer)));
}
