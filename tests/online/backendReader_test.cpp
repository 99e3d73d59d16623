// The backend client's readers and writers that need no server: match objects and pushes,
// error sentences, the e-mail test, the friend order, request bodies and URL components.
#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendUrl.h"
#include "online/messages/JsonObject.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using boost::property_tree::ptree;

// Feeds hand-written input to the client's readers and writers and compares the results, mostly
// through tables of cases, with no network involved. Match tests go from JSON text through `json`
// to a property tree, then through `read` into an `InternetMatch`; push tests hand over a flat map
// of strings instead. The text tests call the sentence, e-mail, sorting, escaping and encoding
// functions directly. No state is shared between tests, so their order does not matter.
ptree json(const std::string& text)
{
    std::istringstream in(text);
    ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

// Reads as a game of version 2.7.3 that belongs to `localUser`, who decides which side's members
// become the local ones. Exceptions from `readMatch` pass through, and the tests for a refused
// version and a missing id rely on that.
InternetMatch read(const std::string& object, const std::string& localUser = "me")
{
    InternetMatch match;
    ParseOnlineService::readMatch(localUser, 2, 7, 3, json(object), match);
    return match;
}

TEST(BackendMatchReader, VersionRuleRefusesOnlyNewerGames)
{
    const struct {
        const char* version; // null: no member
        bool accepted;
    } cases[] = {
        {"2.7.3", true}, {"2.7", true},   {"2.6.9", true},  {"1.99", true},    {nullptr, true}, {"2.x.9", true},
        {"2.7.4", false}, {"2.8", false}, {"3", false},     {"2.7.3.1", false}, {"02.07.04", false},
    };
    for (const auto& c : cases) {
        const std::string object = c.version ? std::string(R"({"objectId":"m1","game_version":")") + c.version + "\"}"
                                             : std::string(R"({"objectId":"m1"})");
        SCOPED_TRACE(object);
        if (c.accepted) {
            EXPECT_EQ(read(object).id, "m1");
        } else {
            // Written out instead of using EXPECT_THROW because the exception's text matters too:
            // it must be exactly the version that was refused.
            try {
                read(object);
                ADD_FAILURE() << "accepted";
            } catch (const ParseOnlineService::match_version_exception& refused) {
                EXPECT_STREQ(refused.what(), c.version);
            }
        }
    }
}

TEST(BackendMatchReader, ReadsTheMatchFromTheLocalPlayersSide)
{
    // The local user "me" is player 2 here, so player 2's score of -15 must land in `localScore`
    // and player 1's 40 in `opponentScore`. Turn 4 is even, which makes it player 2's move.
    const std::string object = R"({"objectId":"m1","game_version":"2.7.3","gameStatus":"in_progress",
        "latestState":{"__type":"Pointer","className":"MatchState","objectId":"s9"},"turn":4,
        "player1":{"objectId":"you"},"player2":{"objectId":"me"},
        "player1Metadata":{"username":"Ann","color":"3"},"player2Metadata":{"username":"Bob"},
        "player1Score":40,"player2Score":-15,"partialGameState":"QUJD","winner":{"objectId":"you"},
        "createdAt":"2026-01-01T00:00:00.000Z","random":true})";
    const InternetMatch match = read(object);
    EXPECT_EQ(match.status, MATCH_IN_PROGRESS);
    EXPECT_EQ(match.latestStateId, "s9");
    EXPECT_FALSE(match.localIsPlayer1);
    EXPECT_EQ(match.opponentId, "you");
    EXPECT_EQ(match.localScore, -15);
    EXPECT_EQ(match.opponentScore, 40);
    EXPECT_EQ(match.getOpponentString("color", ""), "3");
    EXPECT_TRUE(match.myTurn);
    // The partial state is filed in the local metadata together with the id of the latest state it
    // came with.
    EXPECT_EQ(match.localMetadata().get<std::string>("parse.partialState.data"), "QUJD");
    EXPECT_EQ(match.localMetadata().get<std::string>("parse.partialState.id"), "s9");
    EXPECT_EQ(match.winnerId, "you");
    // The object has no `lastCommittedAt`, so the creation time takes its place.
    EXPECT_EQ(match.lastCommittedAt, match.createdAt);
    EXPECT_TRUE(match.random);

    // The partial state belongs to the player who is to move; a neither-player reads as player 2.
    const InternetMatch other = read(object, "nobody");
    EXPECT_FALSE(other.localIsPlayer1);
    const InternetMatch first = read(object, "you");
    EXPECT_FALSE(first.myTurn);
    EXPECT_FALSE(first.localMetadata().get_optional<std::string>("parse.partialState.data"));
}

TEST(BackendMatchReader, WhoseTurnAndLooseMembers)
{
    const struct {
        // Odd positive turns are player 1's and even ones player 2's, but turn 0 also belongs to
        // player 1. The negative turn checks that -3 is not taken for player 2's move.
        int turn;
        const char* localUser;
        bool myTurn;
    } turns[] = {{0, "p1", true}, {2, "p1", false}, {2, "p2", true}, {-3, "p2", false}, {3, "p1", true}};
    for (const auto& t : turns) {
        const std::string object = R"({"objectId":"m","turn":)" + std::to_string(t.turn) +
                                   R"(,"player1":{"objectId":"p1"},"player2":{"objectId":"p2"}})";
        EXPECT_EQ(read(object, t.localUser).myTurn, t.myTurn) << object << " for " << t.localUser;
    }
    // Text that is no boolean reads as false instead of failing the whole match.
    EXPECT_FALSE(read(R"({"objectId":"m","random":"yes"})").random);
    // A date may also come as an object, whose `iso` member is then the value.
    EXPECT_EQ(read(R"({"objectId":"m","lastCommittedAt":{"iso":"x"}})").lastCommittedAt, "x");
    const InternetMatch bare = read(R"({"objectId":"m","gameStatus":"dancing"})");
    EXPECT_EQ(bare.status, MATCH_STATUS_UNKNOWN);
    // -20 stands for a turn the object did not give; pushes use the same value.
    EXPECT_EQ(bare.turn, -20);
    // The id is the one member here whose absence is an error: `bare` above lacks nearly
    // everything else and is still read.
    EXPECT_THROW(read(R"({"gameStatus":"finished"})"), boost::property_tree::ptree_error);
}

TEST(BackendMatchReader, Pushes)
{
    // `pl` says which player the receiver is. With 2, `s2` is the local score and `s1` and `c1`
    // describe the opponent.
    InternetMatch match = ParseOnlineService::readMatchFromPush(
        {{"m", "m1"}, {"gs", "in_progress"}, {"t", "5"}, {"pl", "2"}, {"s1", "40"}, {"s2", "15"}, {"c1", "3"}});
    EXPECT_EQ(match.localScore, 15);
    EXPECT_EQ(match.opponentScore, 40);
    EXPECT_EQ(match.getOpponentString("color", ""), "3");
    EXPECT_EQ(match.turn, 5);

    match = ParseOnlineService::readMatchFromPush({{"m", "m1"}, {"gs", "finished"}, {"ls", "s1"}, {"wn", "w"}});
    EXPECT_EQ(match.id, "m1");
    EXPECT_EQ(match.status, MATCH_FINISHED);
    EXPECT_EQ(match.latestStateId, "s1");
    EXPECT_EQ(match.winnerId, "w");
    EXPECT_EQ(match.turn, -20);

    match = ParseOnlineService::readMatchFromPush({{"t", "1"}, {"pl", "1"}, {"s1", "x7"}});
    // A score that is no number becomes INT32_MIN, so it cannot be mistaken for a real 0.
    EXPECT_EQ(match.localScore, INT32_MIN);

    // Ids that are not the backend's form never leave the reader.
    for (const char* hostile : {"../users/me", "m1?where=x", "m1%2F", "abcdefghijklmnopqrstuvwxyz0123456", "m 1"}) {
        // The same bad text is used for both ids, and each must come back empty. The long one has
        // 33 characters, one more than `isBackendId` accepts.
        match = ParseOnlineService::readMatchFromPush({{"m", hostile}, {"ls", hostile}, {"t", "3"}, {"pl", "1"}});
        EXPECT_EQ(match.id, "") << hostile;
        EXPECT_EQ(match.latestStateId, "") << hostile;
        EXPECT_EQ(match.turn, 3) << "the rest of the push is read";
    }
}

TEST(BackendText, UserErrorMessages)
{
    // Code 101 gets a fixed sentence whatever its text says. Other error texts get a capital and a
    // closing full stop, though "error 42", ending in a digit, gets none. An error that is itself
    // JSON is unwrapped to its inner message.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"code":101,"error":"invalid login parameters"})", "Incorrect username or password."},
        {R"({"code":202,"error":"account already exists for this username"})",
         "Account already exists for this username."},
        {R"({"code":141,"error":"error 42"})", "Error 42"},
        {R"({"error":"{\"message\":\"inner text\"}"})", "Inner text."},
        {ParseOnlineService::UNREACHABLE_MESSAGE, ParseOnlineService::UNREACHABLE_MESSAGE},
        {"", ""},
        // Whatever is no error of the server's is never shown as it came.
        {"<html>Bad gateway</html>", ParseOnlineService::INVALID_RESPONSE_MESSAGE},
        {R"({"error":"{broken"})", ParseOnlineService::INVALID_RESPONSE_MESSAGE},
        {R"({"status":"ok"})", ParseOnlineService::INVALID_RESPONSE_MESSAGE},
        {R"({"error":"<b>Sign in</b>"})", ParseOnlineService::INVALID_RESPONSE_MESSAGE},
        {"{not json", ParseOnlineService::INVALID_RESPONSE_MESSAGE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseOnlineService::userErrorMessage(c.in), c.out) << c.in;
}

TEST(BackendText, EmailPattern)
{
    // The last part of the domain is bounded: one letter is too short, the six of "museum" pass
    // and seven are too many. Capitals count as letters.
    const struct {
        const char* text;
        bool email;
    } cases[] = {{"ANN@EXAMPLE.ORG", true}, {"ann@example", false}, {"ann@example.o", false},
                 {"ann@example.museum", true}, {"ann@example.museums", false}, {"ann", false},
                 {"a\"b@x.org", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseOnlineService::isEmailAddress(c.text), c.email) << c.text;
    // The domain passes elsewhere in similar form; it is the 300 characters before it that must be
    // refused.
    EXPECT_FALSE(ParseOnlineService::isEmailAddress(std::string(300, 'a') + "@x.org"));
}

TEST(BackendText, FriendOrder)
{
    InternetFriendList friends = {{"1", "bob"}, {"2", "Bob"}, {"3", "alice"}, {"4", "ann"}, {"5", "Ann"},
                                  {"6", "an"},  {"7", "Bob"}};
    ParseOnlineService::sortFriends(friends);
    // Joining ids instead of names keeps the two "Bob" entries apart, so 2 before 7 shows that the
    // sort is stable. The names come out as Ann, alice, an, ann, Bob, Bob, bob.
    std::string order;
    for (const InternetFriend& f : friends)
        order += f.id;
    // The first differing character decides: by its lower case, then by its code (so "Ann"
    // before "alice", as 'A' before 'a'); a prefix first; equal names keep their order.
    EXPECT_EQ(order, "5364271");
}

TEST(BackendText, BodiesAreEscapedAndUrlComponentsEncoded)
{
    JsonObject body;
    body.text("username", "a\"b\\c\n").number("score0", -7).boolean("read", true);
    EXPECT_EQ(body.str(), R"({"username":"a\"b\\c\n","score0":-7,"read":true})");
    // Parsing the body again shows that the escapes give back the original quote, backslash and
    // line break.
    EXPECT_EQ(json(body.str()).get<std::string>("username"), "a\"b\\c\n");
    EXPECT_EQ(JsonObject().str(), "{}");
    EXPECT_EQ(jsonPointer("_User", "x").str(), R"({"__type":"Pointer","className":"_User","objectId":"x"})");

    // Metadata is written only when it is one JSON object.
    for (const char* bad : {R"({"a":1} ,"b":2)", "[1]", "\"x\"", "{", "{}}"}) {
        // The text is inserted as it stands, so `{"a":1} ,"b":2` would add a second member to the
        // outer object and `{}}` would close it early.
        JsonObject o;
        EXPECT_FALSE(o.objectText("m", bad)) << bad;
        // A refused text must leave nothing behind, not even the member's name.
        EXPECT_EQ(o.str(), "{}");
    }
    JsonObject o;
    EXPECT_TRUE(o.objectText("m", R"({"color":"3"})"));
    EXPECT_EQ(o.str(), R"({"m":{"color":"3"}})");

    // Ids are ASCII letters and digits, from 1 to 32 of them; the longest here has exactly 32 and
    // the one refused below has 33.
    for (const char* id : {"a", "Z9", "abcdefghijABCDEFGHIJ012345678901"})
        EXPECT_TRUE(isBackendId(id)) << id;
    for (const char* id : {"", "a/b", "../x", "a?b", "abcdefghijABCDEFGHIJ0123456789012", "a b", "ä"})
        EXPECT_FALSE(isBackendId(id)) << id;
    // Encoding works on UTF-8 bytes, so é becomes the two escapes %C3%A9. A space becomes %20, not
    // a plus sign, and the percent sign is itself escaped, while ~ stays.
    EXPECT_EQ(percentEncode("a b/&=?%é~"), "a%20b%2F%26%3D%3F%25%C3%A9~");
}

} // namespace
