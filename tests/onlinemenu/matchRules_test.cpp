// What the online menu reads from the server and says about matches: the status answer and
// the version gate, the invite filter's date, the game list's kinds, ages and volleys, names
// with outer spaces, and the metadata sent with a challenge.
#include "onlinemenu/matchDetails.h"
#include "onlinemenu/onlineViewCommon.h"
#include "onlinemenu/playerMetadata.h"
#include "game/match/serverAnswers.h"
#include "online/internetmatch/SharedInternetMatchList.h"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace {

constexpr int64_t kNow = 1767225600000; // 2026-01-01 00:00:00 UTC

// The answer is a map of texts in which ver and open are required, while errorMessage and incTData
// may be absent. Without errorMessage, a closed server gets the built-in sentence.
TEST(ServerStatus, AnswersAndTheirFaults)
{
    ServerStatusAnswer status = readServerStatus({{"ver", "2.7.3"}, {"open", "1"}});
    EXPECT_TRUE(status.open);
    EXPECT_FALSE(isGameTooOld(status.lowestVersion));
    EXPECT_FALSE(status.includeTerrainData);

    // A server asking for 2.8 finds this game too old; 2.7.3 and the shorter 2.7 let it in. Flags
    // are read by value, so +01 counts as 1, and 00 further down as 0.
    EXPECT_TRUE(isGameTooOld(readServerStatus({{"ver", "2.8"}, {"open", "1"}}).lowestVersion));
    EXPECT_FALSE(isGameTooOld(readServerStatus({{"ver", "2.7"}, {"open", "+01"}}).lowestVersion));

    status = readServerStatus({{"ver", "2.7.3"}, {"open", "0"}});
    EXPECT_FALSE(status.open);
    EXPECT_EQ(status.closedMessage,
              "The game server is temporarily undergoing maintainance, please try again later.");
    EXPECT_EQ(readServerStatus({{"ver", "1"}, {"open", "00"}, {"errorMessage", "Back soon."}}).closedMessage,
              "Back soon.");
    EXPECT_TRUE(readServerStatus({{"ver", "1"}, {"open", "1"}, {"incTData", "1"}}).includeTerrainData);

    // One fault in each: ver missing, open missing, open not a number, a version part not a
    // number, open neither 0 nor 1, and an optional incTData that can't be read.
    const std::map<std::string, std::string> malformed[] = {
        {{"open", "1"}},
        {{"ver", "2.7.3"}},
        {{"ver", "2.7.3"}, {"open", "yes"}},
        {{"ver", "2.x.3"}, {"open", "1"}},
        {{"ver", "2.7.3"}, {"open", "2"}},
        {{"ver", "2.7.3"}, {"open", "1"}, {"incTData", "x"}},
    };
    for (const auto& answer : malformed)
        EXPECT_THROW(readServerStatus(answer), std::runtime_error);
}

// The date must be strictly later than now: one second ahead counts, the same moment does not.
// Text that is no date counts as not ahead.
TEST(ServerStatus, InviteFilterDate)
{
    EXPECT_TRUE(isInviteFilterDateAhead("3000-01-01T00:00:00Z", kNow));
    EXPECT_TRUE(isInviteFilterDateAhead("2026-01-01T00:00:01.000Z", kNow));
    EXPECT_FALSE(isInviteFilterDateAhead("2026-01-01T00:00:00.000Z", kNow));
    EXPECT_FALSE(isInviteFilterDateAhead("0", kNow));
    EXPECT_FALSE(isInviteFilterDateAhead("", kNow));
}

// Builds a match as the local player sees it. The opponent's id is them, so that id as winner
// means a loss. By default it is turn 3, the score is 1 to 2 and nobody has won.
InternetMatch match(int32_t status, bool first, bool myTurn, int32_t turn = 3, int32_t mine = 1, int32_t theirs = 2,
                    const std::string& winner = "")
{
    InternetMatch m;
    m.id = "m";
    m.opponentId = "them";
    m.status = status;
    m.localIsPlayer1 = first;
    m.myTurn = myTurn;
    m.turn = turn;
    m.localScore = mine;
    m.opponentScore = theirs;
    m.winnerId = winner;
    return m;
}

// Buttons form a bit set, 1 shifted by the button's number, and are compared as a whole, so an
// extra button fails just as a missing one does.
TEST(GameList, KindsIconsAndButtons)
{
    struct Case {
        InternetMatch match;
        MatchDetailKind kind;
        const char* icon;
        unsigned buttons;
    };
    const unsigned cancel = 1u << BUTTON_CANCEL_INVITE, del = 1u << BUTTON_DELETE, replay = 1u << BUTTON_WATCH_REPLAY;
    // In the rows of status 100 the turn matters as well as the winner: at 0 to 0 with winner
    // them, turn 20 is a tie but turn 19 a loss. The unknown status 55 gets no buttons.
    const Case cases[] = {
        {match(0, false, false), DETAIL_LOOKING, "automatch", cancel},
        {match(10, true, true), DETAIL_INVITED, "waitoninvite",
         (1u << BUTTON_TANK_COLOUR) | (1u << BUTTON_ACCEPT) | (1u << BUTTON_NO_THANKS)},
        {match(14, false, false), DETAIL_INVITE_SENT, "invitesent", cancel},
        {match(11, true, false), DETAIL_CANCELED, "gamecanceled", del},
        {match(12, false, false), DETAIL_DECLINED, "invitereject", del},
        {match(15, false, false), DETAIL_DROPPED, "invitereject", del},
        {match(20, true, true), DETAIL_YOUR_TURN, "yourturn", (1u << BUTTON_PLAY_TURN) | (1u << BUTTON_FORFEIT)},
        {match(30, false, false), DETAIL_THEIR_TURN, "theirturn", replay | (1u << BUTTON_FORFEIT)},
        {match(100, true, false, 20, 0, 0, "them"), DETAIL_TIE, "gameover-tie", replay | del},
        {match(100, true, false, 19, 0, 0, "them"), DETAIL_LOST, "gameover-lose", replay | del},
        {match(100, true, false, 19, 0, 0, "me"), DETAIL_WON, "gameover-win", replay | del},
        {match(55, true, false), DETAIL_UNKNOWN, "invitereject", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.match.status << " turn " << c.match.turn);
        EXPECT_EQ(matchDetailKind(c.match), c.kind);
        EXPECT_STREQ(matchStatusIcon(c.match), c.icon);
        EXPECT_EQ(matchButtonsOf(c.kind), c.buttons);
    }
    EXPECT_STREQ(matchDetailTitle(DETAIL_INVITED), "New Game Invitation");
}

// What the sender of a match's invitation reads in its panel, for every status the backend
// writes: a status the list gains without a row here fails.
TEST(GameList, EveryStatusReadsAsItsSenderShouldReadIt)
{
    // The lines field holds both invitation lines joined by one space, so a lone space stands for
    // two empty lines.
    struct Row {
        MatchDetailKind kind;
        const char* title;
        const char* lines;
    };
    const std::map<std::string, Row> rows = {
        {"waiting_on_random", {DETAIL_LOOKING, "Looking for Game", " "}},
        {"waiting_on_invite", {DETAIL_INVITE_SENT, "Invitation Sent", " "}},
        {"invite_filtered", {DETAIL_INVITE_SENT, "Invitation Sent", " "}},
        {"invite_rejected", {DETAIL_DECLINED, "Invitation Declined", "doesn't want to play a game with you right now."}},
        {"invite_cancelled", {DETAIL_DECLINED, "Invitation Declined", "doesn't want to play a game with you right now."}},
        {"invite_dropped",
         {DETAIL_DROPPED, "Invitation Dropped", "had too many invitations waiting, so the server dropped yours."}},
        {"initializing", {DETAIL_THEIR_TURN, "Opponent's Turn", " "}},
        {"in_progress", {DETAIL_THEIR_TURN, "Opponent's Turn", " "}},
        {"finished", {DETAIL_WON, "Game Over", " "}},
    };
    // The loop runs over the program's own list, not over the rows, which is how a new status
    // comes to light. A missing row must end the test at the assertion, because row is
    // dereferenced after it.
    for (const MatchStatusText& status : matchStatusTexts()) {
        SCOPED_TRACE(status.text);
        const auto row = rows.find(status.text);
        ASSERT_NE(row, rows.end()) << "a status without a row";
        // The local player is second, not on turn, and ahead 1 to 0 with winner me, so in_progress
        // reads as the opponent's turn and finished as won.
        const MatchDetailKind kind = matchDetailKind(match(status.status, false, false, 3, 1, 0, "me"));
        EXPECT_EQ(kind, row->second.kind);
        EXPECT_STREQ(matchDetailTitle(kind), row->second.title);
        const InvitationLines lines = invitationLines(kind);
        EXPECT_EQ(std::string(lines.first) + " " + lines.second, row->second.lines);
        // An invitation that ended is the sender's to delete, never to cancel or play.
        if (isClosedInvitation(status.status)) {
            EXPECT_EQ(matchButtonsOf(kind), 1u << BUTTON_DELETE);
        }
    }
}

TEST(GameList, AgesAndVolleys)
{
    // A time in the future, such as -600, still reads as seconds. 121 seconds give 0h 2m, and
    // 90060 = 86400 + 3600 + 60 give 1d 1h 1m.
    const struct {
        int64_t secondsAgo;
        const char* text;
    } ages[] = {{30, "seconds"}, {-600, "seconds"}, {90, "a minute"}, {121, "0h 2m"}, {25 * 3600 + 60, "1d 1h 1m"}};
    for (const auto& age : ages) {
        const std::string then = simpleTimeText(kNow - age.secondsAgo * 1000);
        EXPECT_EQ(formatTimeAgo(then, kNow), age.text) << then;
    }
    EXPECT_EQ(formatTimeAgo("2025-12-31T23:57:59.000Z", kNow), "0h 2m");
    EXPECT_EQ(formatTimeAgo("not a time", kNow), "");
    // The turns checked from 1 to 18 fit (turn + 1) / 2 in whole numbers: 4 gives 2, 18 gives 9.
    // Turns 0 and 19 have words of their own.
    EXPECT_EQ(volleyText(0), "Picking Weapons");
    EXPECT_EQ(volleyText(1), "Volley 1");
    EXPECT_EQ(volleyText(4), "Volley 2");
    EXPECT_EQ(volleyText(18), "Volley 9");
    EXPECT_EQ(volleyText(19), "Final Volley");
}

// The first line is player 1's, so localFirst decides where ann goes. While the match waits for a
// random opponent, bob is not shown although his name is passed in; in progress, a random
// opponent's name gets the mark ^z* in front.
TEST(GameList, RowNamesPutEachPlayerOnHisLine)
{
    struct Case {
        int32_t status;
        bool random, localFirst;
        std::string first, second;
    };
    const Case cases[] = {
        {MATCH_WAITING_ON_RANDOM, true, true, "^1ann", "^1Random Opponent"},
        {MATCH_WAITING_ON_RANDOM, true, false, "^1Random Opponent", "^1ann"},
        {MATCH_IN_PROGRESS, true, true, "^1ann", "^z*^1bob"},
        {MATCH_IN_PROGRESS, false, false, "^1bob", "^1ann"},
    };
    for (const Case& c : cases) {
        InternetMatch m = match(c.status, c.localFirst, false);
        m.random = c.random;
        const MatchRowNames names = matchRowNames(m, "ann", "bob");
        EXPECT_EQ(names.first, c.first) << c.status << c.random << c.localFirst;
        EXPECT_EQ(names.second, c.second) << c.status << c.random << c.localFirst;
    }
}

TEST(GameList, NamesShowTheirOuterSpaces)
{
    // Each outer space becomes a middle dot, the UTF-8 bytes C2 B7. The literal is split because
    // the hex escape would otherwise take the a of ann as a further digit.
    EXPECT_EQ(markNameSpaces("  ann "), "\xC2\xB7\xC2\xB7" "ann" "\xC2\xB7");
    EXPECT_EQ(markNameSpaces("ann lee"), "ann lee");
    EXPECT_EQ(markNameSpaces(""), "");
    // Colours out of range move to the nearest bound: tank colours to 2 or 9, a record colour of 0
    // up to 1.
    EXPECT_EQ(clampTankColour(-1), 2);
    EXPECT_EQ(clampTankColour(12), 9);
    EXPECT_EQ(clampRecordColour(0), 1);
}

// Numbers are written as quoted texts, so the searches include the quotes; a bare 3 in the list
// would not be found.
TEST(GameList, PlayerMetadataIsTextOnly)
{
    const std::string text = buildPlayerMetadata(5, {0, 1, 3});
    EXPECT_NE(text.find("\"color\": \"5\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"availableWeapons\": ["), std::string::npos) << text;
    for (const char* weapon : {"\"0\"", "\"1\"", "\"3\""})
        EXPECT_NE(text.find(weapon), std::string::npos) << text;
    EXPECT_LT(text.find("color"), text.find("availableWeapons")) << "colour first";
}

} // namespace
