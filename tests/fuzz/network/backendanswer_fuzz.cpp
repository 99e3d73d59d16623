// What the backend and pushes send the backend client: match objects, push payloads, error
// answers, stored match states, and any answer as each call of the client tests whether it is
// about its request. Each input is read by every reader. Properties: the match
// reader refuses only by its two errors and reads whose turn it is by the rule; the push
// reader never throws; an answer that names nothing a call asked about is about none of them;
// an error answer that is not JSON comes back unchanged; a stored state
// never yields more than a message can carry, and any payload stored reads back the same.
// Answers are read as the client reads them, so a deeply nested one must be refused, not
// overflow the stack.
#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendCalls.h"
#include "online/backend/backendJson.h"
#include "online/backend/backendUrl.h"
#include "online/backend/matchStateText.h"
#include "online/messages/NetworkMessage.h"

#include "fuzz/fuzzing.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>

namespace {

using boost::property_tree::ptree;

void readMatchObject(const std::string& text)
{
    ptree object;
    if (!tryReadJsonText(text, object))
        return;
    InternetMatch match;
    try {
        ParseOnlineService::readMatch("me", 2, 7, 3, object, match);
    } catch (const ParseOnlineService::match_version_exception&) {
        return;
    } catch (const boost::property_tree::ptree_error&) {
        return;
    }
    fuzzRequire(match.myTurn == (match.localIsPlayer1 != (match.turn > 0 && match.turn % 2 == 0)),
                "whose turn it is follows the turn number");
    fuzzRequire(match.createdAt.empty() || !match.lastCommittedAt.empty(), "a match has a last commit time");
}

void readPush(const std::string& text)
{
    // key=value lines
    std::map<std::string, std::string> payload;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            payload[line.substr(0, equals)] = line.substr(equals + 1);
    }
    const InternetMatch match = ParseOnlineService::readMatchFromPush(payload);
    // A match id not of the backend's form is dropped, never passed on.
    const std::string pushed = payload.count("m") ? payload["m"] : "";
    fuzzRequire(match.id == (isBackendId(pushed) ? pushed : ""), "a push names its match, if in the backend's form");
    fuzzRequire(match.latestStateId.empty() || isBackendId(match.latestStateId), "a push's state id is the backend's");
}

// Every call's test of the answer, for a request of the user Zme about the match Zm1 and its
// states Zs1 and Zs2, the player Zu2 and the name Zann.
void testCalls(const std::string& text)
{
    ptree answer;
    if (!tryReadJsonText(text, answer))
        return;
    const std::string request = R"({"username":"Zann","email":"zann@example.org","game":"kelvador_hd","match":"Zm1",)"
                                R"("matchId":"Zm1","matchStateId":"Zs2","friendId":"Zu2","ignoreId":"Zu2",)"
                                R"("whitelistFriends":"true"})";
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static const char* const asked[] = {"zme", "zm1", "zs1", "zs2", "zu2", "zann", "kelvador_hd", "true"};
    const bool namesSomethingAsked = std::any_of(std::begin(asked), std::end(asked), [&](const char* value) {
        return lower.find(value) != std::string::npos;
    });
    for (const BackendCallInfo& info : backendCalls()) {
        const bool compares = std::any_of(info.checks.begin(), info.checks.end(), [](const AnswerCheck& check) {
            return check.kind == AnswerCheck::SAME_AS_REQUEST || check.kind == AnswerCheck::SAME_NAME_AS_REQUEST ||
                   check.kind == AnswerCheck::SAME_AS_SUBJECT || check.kind == AnswerCheck::SAME_AS_USER;
        });
        const bool about = answerIsAbout(info, answer, info.post ? request : "", "Zs1", "Zme");
        fuzzRequire(!about || !compares || namesSomethingAsked, "an answer about a request names what it asked");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    readMatchObject(text);
    readPush(text);
    testCalls(text);

    ptree ignored;
    const bool json = tryReadJsonText(text, ignored);
    const std::string sentence = ParseOnlineService::userErrorMessage(text);
    fuzzRequire(json || sentence == text || sentence == ParseOnlineService::INVALID_RESPONSE_MESSAGE,
                "an answer that is not JSON comes back unchanged, or as the fixed sentence when it is no sentence");
    fuzzRequire(sentence.size() <= 301, "no long body is shown to the player");

    const std::vector<uint8_t> state = matchStateBytes(text);
    fuzzRequire(state.size() <= NetworkMessage::MAX_PAYLOAD_LENGTH, "a stored state fits a message");

    const size_t length = std::min(size, NetworkMessage::MAX_PAYLOAD_LENGTH);
    const NetworkMessage message(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, length, data);
    const std::vector<uint8_t> back = matchStateBytes(matchStateText(message));
    fuzzRequire(back.size() == length && std::equal(back.begin(), back.end(), data), "a stored payload reads back");

    fuzzRequire(!isBackendId(text) || percentEncode(text) == text, "an object id needs no encoding");
    return 0;
}
