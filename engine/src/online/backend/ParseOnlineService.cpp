// The backend client's frame: construction from the configured endpoints and keys, the
// command handler, the simple operations and the player's error sentences.
#include "ParseOnlineService.h"

#include "backendJson.h"
#include "platform/cp_assert.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <cctype>
#include <regex>

const char* const ParseOnlineService::UNREACHABLE_MESSAGE =
    "Unable to reach game service. Please check your connection or try again later.";
const char* const ParseOnlineService::INVALID_RESPONSE_MESSAGE =
    "Unable to communicate with game service (invalid response). Please try again later.";
const char* const ParseOnlineService::BAD_LOGIN_MESSAGE = "Incorrect username or password.";
const char* const ParseOnlineService::SESSION_EXPIRED_MESSAGE = "Your session has expired. Please log in again.";
const char* const ParseOnlineService::TOO_MANY_REQUESTS_MESSAGE =
    "Too many requests to the game service. Please wait a few minutes and try again.";
const char* const ParseOnlineService::TURN_REFUSED_MESSAGE = "A turn you played could not be sent to the game server.";
const char* const ParseOnlineService::QUIT_BEFORE_ANSWER_MESSAGE =
    "The game quit before the game service answered: the request may have been carried out.";

namespace {

std::string sessionFolderOr(const std::string& folder)
{
    return folder.empty() ? cp_homePath("backend") : folder;
}

} // namespace

// Restores a stored session before anything else can use the object. The endpoint prefixes get
// their closing slash here, so paths are appended without a leading one.
ParseOnlineService::ParseOnlineService(const std::string& backendUrl, const std::string& statusEndpoint,
                                       const std::string& appId, const std::string& restKey,
                                       const std::string& gameId, int32_t versionMajor, int32_t versionMinor,
                                       int32_t versionPatch, const std::string& sessionFolder)
    : OnlineService(versionMajor, versionMinor, versionPatch, 2), statusPrefix(statusEndpoint + "/" + gameId + "/"),
      baseUrl(backendUrl + "/"), appId(appId), restKey(restKey), gameId(gameId),
      sessionFile(sessionFolderOr(sessionFolder) + "/session.json")
{
    CP_ASSERT(versionMinor < 10);
    CP_ASSERT(versionPatch < 10);
    restoreSession();
    bool restored = false;
    {
        std::lock_guard<std::mutex> guard(serviceMutex);
        // A session counts as restored only with both a token and a user id. The flag carries this
        // out of the locked block, so saveSession is called without serviceMutex held.
        restored = !sessionToken.empty() && !userId.empty();
        if (restored)
            cp_log("Restored parse session for user: %s\n", userId.c_str());
    }
    if (restored)
        saveSession(true);
}

ParseOnlineService::~ParseOnlineService()
{
    // The worker runs this object's operations: it ends while they still exist.
    shutdownWorker();
}

// Never returns an empty name: an id without a known name shows as "Opponent".
std::string ParseOnlineService::getPlayerName(const std::string& playerId)
{
    const std::string known = lookupPlayerName(playerId);
    return known.empty() ? "Opponent" : known;
}

std::shared_ptr<InternetMatch> ParseOnlineService::getCurrentMatch()
{
    // A copy: the worker changes the record afterwards.
    std::lock_guard<std::mutex> guard(serviceMutex);
    return std::make_shared<InternetMatch>(currentMatch);
}

std::string ParseOnlineService::getCurrentMatchId()
{
    std::lock_guard<std::mutex> guard(serviceMutex);
    return currentMatch.id;
}

// Unlike getUserId, this still names an account when userId is empty, by falling back to
// endedUserId. Use getUserId to find out who is logged in now.
std::string ParseOnlineService::accountId()
{
    std::lock_guard<std::mutex> guard(serviceMutex);
    return userId.empty() ? endedUserId : userId;
}

// This backend offers no metadata by player id: the answer is null for any id, so callers have to
// handle that.
std::shared_ptr<const boost::property_tree::ptree> ParseOnlineService::getPlayerMetadata(const std::string&)
{
    return nullptr;
}

std::string ParseOnlineService::getUserId()
{
    std::lock_guard<std::mutex> guard(serviceMutex);
    return userId;
}

std::string ParseOnlineService::whitelistedFriendsUntil()
{
    std::lock_guard<std::mutex> guard(serviceMutex);
    return whitelistDate;
}

// Gives "1.4.2" for 1, 4 and 2. The same form goes out as game_version and is split at its dots
// again by readMatch, so the separator must stay.
std::string ParseOnlineService::versionText() const
{
    return std::to_string(versionMajor) + "." + std::to_string(versionMinor) + "." + std::to_string(versionPatch);
}

// A STOP command is dropped here and never enters the queue.
void ParseOnlineService::submitCommand(std::shared_ptr<InternetMatchCommand> command)
{
    if (command->kind == STOP)
        return;
    enqueueCommand(std::move(command));
}

void ParseOnlineService::postResult(InternetMatchCommandResult result)
{
    // Copied out first: the next line moves result away, and the order in which call arguments are
    // evaluated is not fixed, so reading the id there could find a moved-from record.
    const CommandId id = result.commandId;
    pushUpdate(onlineupdate::MatchMakerResult{std::move(result)}, id);
}

// The return value tells whether the command's type was known, not whether the operation
// succeeded: an unknown internal task is logged and still returns true.
bool ParseOnlineService::doCommand(std::shared_ptr<OnlineServiceCommand> command)
{
    switch (command->getType()) {
    case OnlineServiceCommand::BACKEND_COMMAND: {
        const auto* task = command->get<BackendTask>();
        if (task && task->kind == INTERNAL_UPGRADE_SESSION)
            upgradeToRevocableSession();
        else
            cp_log("ParseOnlineService: ERROR: Unknown internal command sent\n");
        return true;
    }
    case OnlineServiceCommand::MATCHMAKER_COMMAND:
        // The cast is unchecked and relies on the type tag: whatever reports MATCHMAKER_COMMAND
        // has to be an InternetMatchCommand.
        executeCommand(std::static_pointer_cast<InternetMatchCommand>(command));
        return true;
    default:
        cp_log("ParseOnlineService: ERROR: Unknown command sent\n");
        return false;
    }
}

namespace {

// The longest text that passes to the player as it is: the game's own sentences and the
// server's error texts are shorter by far.
constexpr size_t kLongestSentence = 300;

// Whether a text that is no JSON error reads as a sentence rather than as a body someone
// answered in the server's place (a page, a broken JSON text, a portal's form).
bool readsAsSentence(const std::string& text)
{
    if (text.size() > kLongestSentence || text.find_first_of("<>{}[]") != std::string::npos)
        return false;
    // The cast to unsigned matters: where char is signed, the bytes of accented letters in UTF-8
    // are negative and would be taken for control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

// Turns a server answer, or one of the game's own sentences, into text for the player.
// {"code":141,"error":"match not found"} becomes "Match not found."; a page or broken JSON becomes
// the invalid response sentence.
std::string ParseOnlineService::userErrorMessage(const std::string& text)
{
    using boost::property_tree::ptree;
    ptree answer;
    // Text that isn't JSON passes unchanged when it reads as a sentence, which lets the game's own
    // messages through. An empty text stays empty.
    if (!tryReadJsonText(text, answer))
        return text.empty() || readsAsSentence(text) ? text : INVALID_RESPONSE_MESSAGE;
    const boost::optional<std::string> error = answer.get_optional<std::string>("error");
    if (!error || error->empty())
        return INVALID_RESPONSE_MESSAGE;
    std::string message = *error;
    const int code = answer.get<int>("code", 0);
    // Both the code and the text must match; any other error with code 101 keeps the server's
    // words.
    if (code == 101 && message == "invalid login parameters")
        message = BAD_LOGIN_MESSAGE;
    // The error text may itself be a JSON object, whose "message" is then the sentence to show.
    // Indexing the first character is valid because an empty error has already returned.
    if (message[0] == '{') {
        ptree inner;
        if (!tryReadJsonText(message, inner))
            return INVALID_RESPONSE_MESSAGE;
        message = inner.get<std::string>("message", "");
    }
    // Also catches an inner object without a message. It must stay ahead of the edits below, which
    // use the first and last characters and need a text that isn't empty.
    if (!readsAsSentence(message) || message.empty())
        return INVALID_RESPONSE_MESSAGE;
    if (std::islower(static_cast<unsigned char>(message[0])))
        message[0] = char(std::toupper(static_cast<unsigned char>(message[0])));
    // A full stop is added only after a letter, so "Failed!" stays as it is, and so does a text
    // that ends in a digit.
    if (std::isalpha(static_cast<unsigned char>(message.back())))
        message += '.';
    return message;
}

bool ParseOnlineService::isEmailAddress(const std::string& text)
{
    // Compiled once, at the first call. icase lets the A-Z ranges match small letters too. The
    // last label must have two to six letters, so an address under a longer ending is refused. The
    // length test comes first in the condition below, so an overlong text never reaches the
    // pattern.
    static const std::regex pattern("^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,6}$",
                                    std::regex::ECMAScript | std::regex::icase);
    // The pattern backtracks; an address is never longer than this.
    return text.size() <= 254 && std::regex_match(text, pattern);
}
