// The shared list of the player's Internet matches: which records a merge takes, how pushed
// game states apply, and the newest-first order.
#include "online/internetmatch/SharedInternetMatchList.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

namespace {

// Builds matches by hand, feeds them to a SharedInternetMatchList and reads the outcome from the
// returned result, the order of ids and the fields of the found match. A list accepts merges and
// pushes only once set has given it something to hold, so the tests call set before expecting any
// change. The turn is fixed at 3, the number the pushed turns are measured against unless a test
// overwrites it. An empty id or opponent also leaves out that side's color, so such a record lacks
// both.
InternetMatch record(const std::string& id, int32_t status, const std::string& opponent, const std::string& time)
{
    InternetMatch match;
    match.id = id;
    match.status = status;
    match.opponentId = opponent;
    match.lastCommittedAt = time;
    match.turn = 3;
    if (!id.empty())
        match.putLocalString("color", "4");
    if (!opponent.empty())
        match.putOpponentString("color", "5");
    return match;
}

// Reads through get() without a null check, so the list must have been set first.
std::vector<std::string> ids(const SharedInternetMatchList& list)
{
    std::vector<std::string> out;
    for (const InternetMatch& match : *list.get())
        out.push_back(match.id);
    return out;
}

TEST(SharedMatchList, MergeTakesOnlyWholeRecords)
{
    SharedInternetMatchList list;
    EXPECT_EQ(list.merge(record("a", MATCH_IN_PROGRESS, "u1", ""), false), SharedInternetMatchList::MERGE_REJECTED)
        << "no list held";
    list.set(std::make_shared<InternetMatchList>());
    struct Case {
        InternetMatch match;
        SharedInternetMatchList::MergeResult expected;
    };
    // Id and opponent stay filled in, so the emptied local metadata is the only reason left for
    // the rejection.
    InternetMatch noMetadata = record("m", MATCH_IN_PROGRESS, "u1", "");
    noMetadata.localMetadata().clear();
    // The cases share one list and run in order. An empty opponent is accepted for a rejected
    // invitation or a random wait, but not for an open invitation or a running match. The second
    // "p" must be appended, not replaced, which shows that the rejected one left no entry behind.
    const Case cases[] = {
        {record("", MATCH_IN_PROGRESS, "u1", ""), SharedInternetMatchList::MERGE_REJECTED},
        {noMetadata, SharedInternetMatchList::MERGE_REJECTED},
        {record("i", MATCH_WAITING_ON_INVITE, "", ""), SharedInternetMatchList::MERGE_REJECTED},
        {record("r", MATCH_INVITE_REJECTED, "", ""), SharedInternetMatchList::MERGE_APPENDED},
        {record("w", MATCH_WAITING_ON_RANDOM, "", ""), SharedInternetMatchList::MERGE_APPENDED},
        {record("p", MATCH_IN_PROGRESS, "", ""), SharedInternetMatchList::MERGE_REJECTED},
        {record("p", MATCH_IN_PROGRESS, "u2", ""), SharedInternetMatchList::MERGE_APPENDED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.merge(c.match, false), c.expected) << c.match.id << " status " << c.match.status;
    EXPECT_EQ(ids(list), (std::vector<std::string>{"r", "w", "p"}));

    // A known id is replaced where it stands unless the merge sorts.
    InternetMatch newer = record("r", MATCH_INVITE_REJECTED, "u3", "2026-01-02T00:00:00.000Z");
    EXPECT_EQ(list.merge(newer, false), SharedInternetMatchList::MERGE_REPLACED);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"r", "w", "p"}));
    EXPECT_EQ(list.find("r")->opponentId, "u3");
    // Passing true reorders the whole list after the replacement: p at 3 January goes ahead of r
    // at 2 January, and w, whose time is empty, goes last.
    EXPECT_EQ(list.merge(record("p", MATCH_IN_PROGRESS, "u2", "2026-01-03T00:00:00.000Z"), true),
              SharedInternetMatchList::MERGE_REPLACED);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"p", "r", "w"})) << "newest first, unparsable last";
}

TEST(SharedMatchList, SortIsNewestFirstAndStable)
{
    SharedInternetMatchList list;
    auto matches = std::make_shared<InternetMatchList>();
    // Compared as plain text, "yesterday" would rank above every date here, so it reaches the end
    // only if times are parsed.
    matches->push_back(record("bad", 30, "u", "yesterday"));
    matches->push_back(record("old", 30, "u", "2025-05-01T10:00:00.000Z"));
    matches->push_back(record("same1", 30, "u", "2025-06-01T10:00:00.000Z"));
    // Written in the other time format, with a month name; both formats have to parse for July to
    // come out ahead of the June records.
    matches->push_back(record("new", 30, "u", "2025-Jul-01 10:00:00"));
    matches->push_back(record("same2", 30, "u", "2025-06-01T10:00:00.000Z"));
    // No sort is requested separately: set itself puts the list in order. same1 and same2 have
    // equal times and keep the order they were added in.
    list.set(matches);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"new", "same1", "same2", "old", "bad"}));
}

TEST(SharedMatchList, PushedStatesApplyOnlyWhenNewer)
{
    SharedInternetMatchList list;
    // The digits in s1 and c2 mean first and second player, not local and opponent. The stored
    // match has localIsPlayer1 set, so s1 gives a localScore of 7 and c2 an opponent color of 8.
    const std::map<std::string, std::string> push = {{"m", "g1"}, {"gs", "in_progress"}, {"t", "4"},  {"pl", "1"},
                                                     {"s1", "7"}, {"c2", "8"},            {"ls", "st"}};
    EXPECT_EQ(list.applyPushedGameState(push, nullptr, false, "now"), SharedInternetMatchList::PUSH_IGNORED);
    list.set(std::make_shared<InternetMatchList>());
    // Both turn 3 and the initializing status lie behind the push's turn 4 and in_progress, so the
    // unchanged push can apply later.
    InternetMatch stored = record("g1", MATCH_INITIALIZING, "u1", "2025-05-01T10:00:00.000Z");
    stored.localIsPlayer1 = true;
    stored.opponentScore = 3;
    stored.putLocalString("hidden", "true");
    list.merge(stored, false);

    EXPECT_EQ(list.applyPushedGameState({{"t", "4"}}, nullptr, false, "now"), SharedInternetMatchList::PUSH_STALE)
        << "no match id";
    // Only the turn differs from the good push: 2 is behind the stored 3, and the more advanced
    // status does not make up for it.
    auto older = push;
    older["t"] = "2";
    EXPECT_EQ(list.applyPushedGameState(older, nullptr, false, "now"), SharedInternetMatchList::PUSH_STALE);
    // Here the turn is still 4, ahead of the stored 3, so the status alone makes the push stale.
    auto lowerStatus = push;
    lowerStatus["gs"] = "waiting_on_invite";
    EXPECT_EQ(list.applyPushedGameState(lowerStatus, nullptr, false, "now"), SharedInternetMatchList::PUSH_STALE);
    EXPECT_EQ(list.find("g1")->turn, 3) << "stale pushes change nothing";

    EXPECT_EQ(list.applyPushedGameState(push, nullptr, false, "2026-Jan-01 00:00:00"),
              SharedInternetMatchList::PUSH_APPLIED);
    const InternetMatch& applied = *list.find("g1");
    EXPECT_EQ(applied.turn, 4);
    EXPECT_EQ(applied.status, MATCH_IN_PROGRESS);
    EXPECT_EQ(applied.latestStateId, "st");
    EXPECT_EQ(applied.localScore, 7);
    EXPECT_EQ(applied.opponentScore, 3) << "a score the push lacks stays";
    EXPECT_EQ(applied.getOpponentInt("color", -1), 8);
    EXPECT_FALSE(applied.getLocalBool("hidden", true)) << "a match played again shows again";
    EXPECT_FALSE(applied.myTurn) << "even turn, first player: the opponent's turn";
    // The push map holds no time; the caller's last argument becomes the commit time.
    EXPECT_EQ(applied.lastCommittedAt, "2026-Jan-01 00:00:00");

    auto unknown = push;
    unknown["m"] = "g2";
    EXPECT_EQ(list.applyPushedGameState(unknown, nullptr, false, "now"), SharedInternetMatchList::PUSH_IGNORED)
        << "not listed and no match maker to ask";
}

// The sender's listed invitation, of either open kind, takes the notice of its closing in
// every way one closes: none is older than the invitation it closes.
TEST(SharedMatchList, APushedClosingOfAnInvitationApplies)
{
    for (const int32_t open : {MATCH_WAITING_ON_INVITE, MATCH_INVITE_FILTERED}) {
        for (const MatchStatusText& closed : matchStatusTexts()) {
            // Taking the closings from the status table means that a closing status added there,
            // and recognised by isClosedInvitation, is tested here without a new case.
            if (!isClosedInvitation(closed.status))
                continue;
            SCOPED_TRACE(testing::Message() << open << " closed as " << closed.text);
            // Each pair needs a fresh list, because an applied closing overwrites the open status
            // the next pair starts from.
            SharedInternetMatchList list;
            list.set(std::make_shared<InternetMatchList>());
            InternetMatch sent = record("i1", open, "u1", "2025-05-01T10:00:00.000Z");
            // With record's turn of 3, the pushed turn 0 would be stale. At 0 against 0 the push
            // applies, so an equal turn does not count as older.
            sent.turn = 0;
            list.merge(sent, false);
            EXPECT_EQ(list.applyPushedGameState({{"m", "i1"}, {"gs", closed.text}, {"t", "0"}, {"pl", "2"}}, nullptr,
                                                false, "now"),
                      SharedInternetMatchList::PUSH_APPLIED);
            EXPECT_EQ(list.find("i1")->status, closed.status);
        }
    }
}

} // namespace
