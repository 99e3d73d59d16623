// Filling InternetMatch records from the backend's match objects (with the version rule: a
// match made by a newer game is refused) and from the short keys of a push notification.
#include "ParseOnlineService.h"

#include "backendUrl.h"

#include "platform/cp_log.h"

#include <boost/property_tree/ptree.hpp>

#include <charconv>
#include <optional>
#include <vector>

namespace {

using boost::property_tree::ptree;

// A whole decimal text with an optional sign; nothing else converts.
std::optional<int32_t> wholeNumber(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over here. "+7"
    // gives 7. In "+-7" the plus stays and the conversion fails, where skipping it would have
    // given -7; a lone "+" fails as well.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Text left over after the digits ("12a"), an empty text and a number outside 32 bits all give
    // nothing, never a partial value.
    if (first == last || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// Splits at the dots: "1.4.2" gives 1, 4, 2. A part that is no number counts as 0, so "1.x" gives
// 1, 0 and an empty text gives a single 0.
std::vector<int32_t> versionNumbers(const std::string& text)
{
    std::vector<int32_t> numbers;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        // For the last part dot is npos; the length is then far too large and substr cuts it at
        // the end of the text.
        numbers.push_back(wholeNumber(text.substr(start, dot - start)).value_or(0));
        if (dot == std::string::npos)
            return numbers;
        start = dot + 1;
    }
}

std::string textAt(const ptree& tree, const char* path)
{
    return tree.get<std::string>(path, "");
}

} // namespace

// The version test and the objectId read come first and are the two steps that throw on bad
// content, so a refused object leaves match untouched. Every later field falls back to a default
// when it is missing.
void ParseOnlineService::readMatch(const std::string& localUserId, int32_t versionMajor, int32_t versionMinor,
                                   int32_t versionPatch, const ptree& object, InternetMatch& match)
{
    const std::string version = object.get<std::string>("game_version", "0.0.0");
    std::vector<int32_t> theirs = versionNumbers(version);
    std::vector<int32_t> ours = {versionMajor, versionMinor, versionPatch};
    const size_t length = std::max(theirs.size(), ours.size());
    theirs.resize(length, 0);
    ours.resize(length, 0);
    // The first differing number decides. Our 1.5.0 against 1.4.9 differs at 5 and 4, so the loop
    // ends there and the 9 never counts.
    for (size_t i = 0; i < length; ++i) {
        if (ours[i] == theirs[i])
            continue;
        if (ours[i] < theirs[i])
            throw match_version_exception(version);
        break;
    }

    match.id = object.get<std::string>("objectId");
    match.status = matchStatusFromText(textAt(object, "gameStatus"));
    match.latestStateId = textAt(object, "latestState.objectId");
    match.turn = object.get<int32_t>("turn", -20);
    // A user who is in neither seat is treated as player 2.
    match.localIsPlayer1 = textAt(object, "player1.objectId") == localUserId;
    const char* local = match.localIsPlayer1 ? "1" : "2";
    const char* opponent = match.localIsPlayer1 ? "2" : "1";
    // Builds the paths by seat: "1" and ".objectId" give player1.objectId, "2" and "Score" give
    // player2Score.
    const auto member = [](const char* player, const char* field) { return std::string("player") + player + field; };
    match.opponentId = object.get<std::string>(member(opponent, ".objectId"), "");
    match.localMetadata() = object.get_child(member(local, "Metadata"), ptree());
    match.localScore = object.get<int32_t>(member(local, "Score"), 0);
    match.opponentMetadata() = object.get_child(member(opponent, "Metadata"), ptree());
    match.opponentScore = object.get<int32_t>(member(opponent, "Score"), 0);
    // Positive even turns belong to player 2, all others to player 1. Turn 4 is player 2's, turn 3
    // is player 1's, and so are 0 and the -20 of a missing turn.
    match.myTurn = match.localIsPlayer1 != (match.turn > 0 && match.turn % 2 == 0);
    const boost::optional<std::string> partial = object.get_optional<std::string>("partialGameState");
    // A half-played turn matters only to the player who is to move. It is stored with the id of
    // the latest state, which tells what state it was read with.
    if (match.myTurn && partial) {
        match.putLocalString("parse.partialState.data", *partial);
        match.putLocalString("parse.partialState.id", match.latestStateId);
    }
    match.winnerId = textAt(object, "winner.objectId");
    match.createdAt = textAt(object, "createdAt");
    match.lastCommittedAt = textAt(object, "lastCommittedAt.iso");
    if (match.lastCommittedAt.empty())
        match.lastCommittedAt = match.createdAt;
    // The property tree holds JSON values as text, so a JSON true arrives as "true".
    match.random = object.get<std::string>("random", "false") == "true";
}

// Never fails as a whole. Texts and ids are read first; if a number is missing or malformed, the
// fields filled up to that point are returned and the rest keep what they had.
InternetMatch ParseOnlineService::readMatchFromPush(const std::map<std::string, std::string>& payload)
{
    InternetMatch match;
    const auto text = [&](const char* key) {
        const auto found = payload.find(key);
        return found == payload.end() ? std::string() : found->second;
    };
    // A push is outside input: an id that is not the backend's form is dropped here, before
    // anything can look a match or a state up by it.
    const auto id = [&](const char* key) {
        const std::string value = text(key);
        if (value.empty() || isBackendId(value))
            return value;
        cp_log("Parse: refused the push's %s id\n", key);
        return std::string();
    };
    match.id = id("m");
    match.status = matchStatusFromText(text("gs"));
    match.latestStateId = id("ls");
    match.winnerId = text("wn");
    const auto number = [&](const char* key) {
        const std::optional<int32_t> value = wholeNumber(text(key));
        if (!value)
            throw std::invalid_argument(std::string("bad number for key ") + key);
        return *value;
    };
    try {
        match.turn = number("t");
        const int32_t player = number("pl");
        match.localIsPlayer1 = player == 1;
        // INT32_MIN marks a score that the push did not bring, since 0 is a real score.
        match.localScore = INT32_MIN;
        match.opponentScore = INT32_MIN;
        const bool first = match.localIsPlayer1;
        // s1 and s2 belong to the seats, not to local and opponent. For a local player 2, s1=10
        // and s2=7 give opponentScore 10 and localScore 7.
        if (payload.count("s1"))
            (first ? match.localScore : match.opponentScore) = number("s1");
        if (payload.count("s2"))
            (first ? match.opponentScore : match.localScore) = number("s2");
        const char* colour = first ? "c2" : "c1";
        if (payload.count(colour))
            match.putOpponentString("color", text(colour));
    } catch (const std::exception& error) {
        cp_log("Parse: failed to read match information from push: %s\n", error.what());
    }
    return match;
}
