// What an Internet match hears from the backend while it is played: a push of its next turn
// makes the client fetch that state, pushes that do not fit change nothing of the match, every
// push reaches the online menu's list, a forfeit ends the match at once or when it is entered,
// an ended session sends the player back to the online menu, a taken fire hint launches its
// shot, and a failed status check or send drops a fire that waits for the server.
#include "InternetMatchFixture.h"

#include "../online/CannedHttpServer.h"

#include "common/art/commonSpinner.h"
#include "game/match/Match.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "platform/cp_push.h"
#include "scene/SceneManager.h"

#include <map>
#include <memory>
#include <string>

namespace {

using PushFields = std::map<std::string, std::string>;

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A scene to switch to, which the match's own tests have no other of.
class OnlineMenuStandIn : public Scene {
public:
    OnlineMenuStandIn() { SetName("ONLINEMENU"); }
};

class InternetUpdatesTest : public InternetMatchTest {
protected:
    // Ann (u1) plays the match m1 against u2: turn 3, latest state s3.
    static InternetMatch Played(const std::string& id = "m1")
    {
        InternetMatch match;
        match.id = id;
        match.opponentId = "u2";
        match.turn = 3;
        match.latestStateId = "s3";
        match.status = MATCH_IN_PROGRESS;
        match.localIsPlayer1 = true;
        match.putLocalString("color", "3");
        match.putOpponentString("color", "5");
        return match;
    }
    void SetUp() override
    {
        InternetMatchTest::SetUp();
        resetSharedInternetMatchList();
    }
    void TearDown() override
    {
        resetSharedInternetMatchList();
        hideCommonSpinner();
        cp_setBadgeNumber(0);
        InternetMatchTest::TearDown();
    }
    // The match runs before the client is the service, so it hears the backend without
    // playing the network's part of the match.
    void StartPlaying()
    {
        Start();
        // Ann is player 0 on her device and has the turn.
        playerRecord(0).type = PLAYER_LOCAL;
        UseBackend();
        ASSERT_TRUE(EnterMatch(Played()));
        sharedInternetMatchList().set(std::make_shared<InternetMatchList>(InternetMatchList{Played(), Played("m2")}));
    }

    void Deliver(OnlineServiceUpdate::Record record, const CommandId& id = kNoCommandId)
    {
        backend->updates.push(std::make_shared<OnlineServiceUpdate>(std::move(record), id));
        Frame();
    }
    void Answer(InternetMatchCommandResult result)
    {
        const CommandId id = result.commandId;
        backend->updates.push(
            std::make_shared<OnlineServiceUpdate>(onlineupdate::MatchMakerResult{std::move(result)}, id));
    }
    void Push(const PushFields& fields) { Deliver(onlineupdate::PushMessageReceived{fields}); }
    static void Frame()
    {
        getCommonFrameTimer().elapsed = 8;
        getGame().Update();
    }
    // Frames until the log since start holds the text, for up to five seconds.
    bool FramesUntilLogged(const std::string& text, size_t start)
    {
        return WaitFor([&] {
            Frame();
            return MainLog().find(text, start) != std::string::npos;
        });
    }
    // A shot of this device that waits for the server to take its fire hint.
    static void WaitForTheHint(const CommandId& hint)
    {
        MatchRecords& records = getMatch().records;
        records.phase = PHASE_FIRING;
        records.fireState = FIRE_AWAITING_HINT;
        records.network.fireHint = Ticket(hint);
        records.network.fireHintAck = 0;
        showCommonSpinner(400, 300);
    }
    static const InternetMatch* Listed(const std::string& id) { return sharedInternetMatchList().find(id); }

    // Ann (u1) is player 1 on her device and waits for u2, the record's first player, to play
    // turn 1 of the match m1; the backend client asks the server at that address.
    void WaitForTheOpponent(const std::string& server)
    {
        Start();
        playerRecord(1).type = PLAYER_LOCAL;
        UseBackend("u1", server);
        InternetMatch match = Played();
        match.localIsPlayer1 = false;
        match.turn = 1;
        match.latestStateId = "";
        ASSERT_TRUE(EnterMatch(match));
        Frame();
        ASSERT_TRUE(getGame().IsWaitingForOpponent());
    }
};

CommandId someId(uint8_t last)
{
    CommandId id{};
    id[15] = last;
    return id;
}

} // namespace

TEST_F(InternetUpdatesTest, APushOfTheMatchsNextTurnFetchesItsState)
{
    StartPlaying();
    cp_setBadgeNumber(2);
    const size_t start = MainLog().size();
    Push({{"m", "m1"}, {"gs", "in_progress"}, {"t", "4"}, {"ls", "s4"}, {"pl", "1"}});
    EXPECT_EQ(cp_getBadgeNumber(), 1);
    // The client takes the newer state as the match's latest, then asks the server for it.
    EXPECT_TRUE(FramesUntilLogged("loadCurrentMatchState: s4", start)) << MainLog().substr(start);
    EXPECT_EQ(backend->getCurrentMatch()->latestStateId, "s4");
    ASSERT_TRUE(Listed("m1"));
    EXPECT_EQ(Listed("m1")->turn, 4);
    EXPECT_EQ(Listed("m1")->latestStateId, "s4");
}

TEST_F(InternetUpdatesTest, PushesThatDoNotFitChangeNothingOfTheMatchButReachTheList)
{
    StartPlaying();
    cp_setBadgeNumber(5);
    const struct {
        PushFields fields;
        const char* logged; // empty: dropped without a word
        int badge;
    } cases[] = {
        {{{"m", "m2"}, {"gs", "in_progress"}, {"t", "9"}, {"ls", "s9"}, {"pl", "1"}}, "", 5},
        {{{"t", "4"}, {"ls", "s4"}}, "", 5},
        {{{"m", "m1"}, {"t", "4"}}, "This push was missing latestState content", 4},
        {{{"m", "m1"}, {"ls", "s4"}}, "This push was missing latestState content", 3},
        {{{"m", "m1"}, {"t", "4x"}, {"ls", "s4"}}, "Received a push for match m1 with an invalid turn: 4x", 2},
        {{{"m", "m1"}, {"t", ""}, {"ls", "s4"}}, "Received a push for match m1 with an invalid turn: \n", 1},
        {{{"m", "m1"}, {"t", "99999999999"}, {"ls", "s4"}}, "with an invalid turn: 99999999999", 0},
        {{{"m", "m1"}, {"t", "4"}, {"ls", "../s4"}}, "whose latest state is not a backend id; dropped", 0},
        {{{"m", "m1"}, {"t", "4"}, {"ls", "s4?where=1"}}, "whose latest state is not a backend id; dropped", 0},
        {{{"m", "m1"}, {"t", "3"}, {"ls", "s4"}}, "", 0},
        {{{"m", "m1"}, {"t", "4"}, {"ls", "s3"}}, "", 0},
    };
    const size_t start = MainLog().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        const size_t before = MainLog().size();
        Push(c.fields);
        EXPECT_NE(MainLog().find(c.logged, before), std::string::npos) << MainLog().substr(before);
        EXPECT_EQ(cp_getBadgeNumber(), c.badge);
    }
    // The other match's push reached the list.
    ASSERT_TRUE(Listed("m2"));
    EXPECT_EQ(Listed("m2")->turn, 9);
    // A push that fits, after all of them: the client was asked for nothing before it.
    Push({{"m", "m1"}, {"t", "5"}, {"ls", "s5"}});
    ASSERT_TRUE(FramesUntilLogged("loadCurrentMatchState: s5", start));
    const std::string log = MainLog().substr(start);
    EXPECT_EQ(occurrences(log, "Parse: set current match to m1"), 1u) << log;
    EXPECT_EQ(occurrences(log, "loadCurrentMatchState"), 1u) << log;
}

TEST_F(InternetUpdatesTest, AChangedMatchRecordReplacesItsEntryInTheList)
{
    StartPlaying();
    InternetMatch changed = Played();
    changed.turn = 4;
    changed.latestStateId = "s4";
    changed.myTurn = false;
    Deliver(onlineupdate::InternetMatchUpdated{changed});
    ASSERT_TRUE(Listed("m1"));
    EXPECT_EQ(Listed("m1")->latestStateId, "s4");
    EXPECT_EQ(sharedInternetMatchList().get()->size(), 2u);
}

TEST_F(InternetUpdatesTest, TheOtherPlayersForfeitReachesTheListAndEndsTheMatchWhenItIsEntered)
{
    StartPlaying();
    const size_t start = MainLog().size();
    Push({{"m", "m1"}, {"gs", "finished"}, {"t", "3"}, {"ls", "s3"}, {"wn", "u1"}, {"pl", "1"}});
    ASSERT_TRUE(Listed("m1"));
    EXPECT_EQ(Listed("m1")->status, MATCH_FINISHED);
    EXPECT_EQ(Listed("m1")->winnerId, "u1");
    // The turn did not move: there is no newer state to fetch.
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(MainLog().find("loadCurrentMatchState", start), std::string::npos);

    // The online menu opens the match from its list.
    const InternetMatch record = *Listed("m1");
    getGame().Terminate();
    ASSERT_TRUE(EnterMatch(record));
    Start();
    EXPECT_EQ(getGame().GetWinner(), 0) << "the local player is player 0 on this device";
    Frame();
    EXPECT_NE(getGame().GetPhase(), PHASE_INTERNET_END) << "round 1 of 3";
    // The match reaches the record's turn (as a replay of the stored rounds would).
    getMatch().records.volley = 1;
    Frame();
    EXPECT_EQ(getGame().GetPhase(), PHASE_INTERNET_END);
    EXPECT_EQ(getGame().GetWinner(), 0);
}

// The opponent forfeits while this device waits for the turn: the record's status is all that
// changes, and the match ends with its result, whether a push brings it or the match's own poll
// of its record (every 15 s of match time) reads it.
TEST_F(InternetUpdatesTest, AForfeitEndsTheMatchThatWaitsForTheOpponent)
{
    const std::string forfeited = R"({"objectId":"m1","game":"kelvador","game_version":"1.0.0",)"
                                  R"("gameStatus":"finished","turn":1,"player1":{"objectId":"u2"},)"
                                  R"("player2":{"objectId":"u1"},"winner":{"objectId":"u1"}})";
    for (const bool polled : {true, false}) {
        SCOPED_TRACE(polled ? "read by the poll" : "pushed");
        CannedHttpServer server({{200, forfeited}});
        WaitForTheOpponent(server.url());
        if (polled) {
            for (int frame = 0; frame < 4; ++frame) {
                getCommonFrameTimer().elapsed = 4000;
                getGame().Update();
            }
        } else {
            Push({{"m", "m1"}, {"gs", "finished"}, {"t", "1"}, {"wn", "u1"}, {"pl", "2"}});
        }
        EXPECT_TRUE(WaitFor([] {
            Frame();
            return getGame().GetPhase() == PHASE_INTERNET_END;
        })) << MainLog();
        EXPECT_EQ(getGame().GetWinner(), 1) << "the local player, player 1 on this device";
        if (polled) {
            ASSERT_FALSE(server.requests().empty());
            EXPECT_EQ(server.requests().front().head.rfind("GET /parse/classes/Match/m1?", 0), 0u)
                << server.requests().front().head;
        }
        getGame().Terminate();
        OnlineServiceManager::instance().stopService();
        backend.reset();
        OnlineServiceManager::instance().waitForStoppedServices();
    }
}

TEST_F(InternetUpdatesTest, AFinishedRecordEndsTheMatchAtItsTurnWithItsWinner)
{
    UseBackend();
    // Ann (u1) is player 0 on her device when she is the record's first player, else player 1:
    // either way the forfeit names the same winner as on the other device.
    const struct {
        const char* winnerId;
        bool localIsPlayer1;
        int32_t winner;
    } cases[] = {{"u1", true, 0}, {"u2", true, 1}, {"", true, NO_WINNER},
                 {"u1", false, 1}, {"u2", false, 0}, {"", false, NO_WINNER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.winnerId) + (c.localIsPlayer1 ? ", first player" : ", second player"));
        InternetMatch record = Played();
        record.status = MATCH_FINISHED;
        record.turn = 1;
        record.winnerId = c.winnerId;
        record.localIsPlayer1 = c.localIsPlayer1;
        ASSERT_TRUE(EnterMatch(record));
        Start();
        Frame();
        EXPECT_EQ(getGame().GetPhase(), PHASE_INTERNET_END);
        EXPECT_EQ(getGame().GetWinner(), c.winner);
        getGame().Terminate();
    }
    // A match still being played goes on.
    ASSERT_TRUE(EnterMatch(Played()));
    Start();
    Frame();
    EXPECT_NE(getGame().GetPhase(), PHASE_INTERNET_END);
    EXPECT_EQ(getGame().GetWinner(), -1);
}

TEST_F(InternetUpdatesTest, AnEndedSessionSendsThePlayerBackToTheOnlineMenu)
{
    StartPlaying();
    const OnlineMenuStandIn onlineMenu;
    const size_t start = MainLog().size();
    Deliver(onlineupdate::LoggedOut{});
    const std::string log = MainLog().substr(start);
    EXPECT_NE(log.find("Session Expired"), std::string::npos) << log;
    EXPECT_NE(log.find("Your session has expired. Please log in again."), std::string::npos);
    EXPECT_STREQ(getSceneManager().GetNextSceneName(), "ONLINEMENU");
}

TEST_F(InternetUpdatesTest, AFailedStatusCheckEmptiesTheListAndDropsAWaitingFire)
{
    StartPlaying();
    const struct {
        bool success;
        ServerStatus answer;
        const char* logged;
    } cases[] = {
        {false, {}, "Status Check: connection timed out"},
        {true,
         {{"ver", "2.7.3"}, {"open", "0"}, {"errorMessage", "Back soon."}},
         "Status Check: Server closed (2.7.3): Back soon."},
        {true, {{"ver", "2.7.3"}, {"open", "0"}}, "undergoing maintainance, please try again later."},
        {true, {{"ver", "9.0"}, {"open", "1"}}, "Status Check: Version check failed: 9.0"},
        {true, {{"open", "1"}}, "Status Check: Invalid response: "},
        {true, {{"ver", "2.x"}, {"open", "1"}}, "Status Check: Invalid response: "},
        {true, {{"ver", "2.7.3"}, {"open", "2"}}, "Status Check: Invalid response: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        sharedInternetMatchList().set(std::make_shared<InternetMatchList>(InternetMatchList{Played()}));
        WaitForTheHint(someId(7));
        const size_t before = MainLog().size();
        Answer(InternetMatchCommandResult(someId(9), InternetMatchMaker::GET_SERVER_STATUS, c.success,
                                          c.success ? InternetMatchCommandResult::Answer(c.answer)
                                                    : InternetMatchCommandResult::Answer()));
        Frame();
        EXPECT_NE(MainLog().find(c.logged, before), std::string::npos) << MainLog().substr(before);
        EXPECT_FALSE(sharedInternetMatchList().get());
        EXPECT_EQ(getGame().GetFireState(), FIRE_NONE);
        EXPECT_EQ(getGame().GetPhase(), PHASE_TURN);
        EXPECT_FALSE(isCommonSpinnerShown());
    }
    // An open server that takes this version changes nothing; nor does another answer.
    sharedInternetMatchList().set(std::make_shared<InternetMatchList>(InternetMatchList{Played()}));
    WaitForTheHint(someId(7));
    Answer(InternetMatchCommandResult(someId(9), InternetMatchMaker::GET_SERVER_STATUS, true,
                                      ServerStatus{{"ver", "2.7.3"}, {"open", "1"}}));
    Answer(InternetMatchCommandResult(someId(10), InternetMatchMaker::GET_MATCH, false));
    Frame();
    Frame();
    EXPECT_TRUE(sharedInternetMatchList().get());
    EXPECT_EQ(getGame().GetFireState(), FIRE_AWAITING_HINT);
    EXPECT_TRUE(isCommonSpinnerShown());
}

TEST_F(InternetUpdatesTest, AHintTheServerNeverTookDropsTheFireAndTheList)
{
    StartPlaying();
    sharedInternetMatchList().set(std::make_shared<InternetMatchList>(InternetMatchList{Played()}));
    WaitForTheHint(someId(7));
    // A failure of another message leaves the fire waiting.
    Deliver(onlineupdate::MessageSendFailure{}, someId(8));
    EXPECT_EQ(getGame().GetFireState(), FIRE_AWAITING_HINT);
    EXPECT_TRUE(sharedInternetMatchList().get());

    const size_t start = MainLog().size();
    Deliver(onlineupdate::MessageSendFailure{}, someId(7));
    EXPECT_NE(MainLog().find("Unable to connect to game server.", start), std::string::npos);
    EXPECT_EQ(getGame().GetFireState(), FIRE_NONE);
    EXPECT_EQ(getGame().GetPhase(), PHASE_TURN);
    EXPECT_FALSE(isCommonSpinnerShown());
    EXPECT_FALSE(sharedInternetMatchList().get());
}

// The shot waits for the server to take its fire hint, and is launched once it has: an answer
// of another send leaves it waiting.
TEST_F(InternetUpdatesTest, AHintTheServerTookLaunchesTheShot)
{
    StartPlaying();
    WaitForTheHint(someId(7));
    Deliver(onlineupdate::MessageSendSuccess{}, someId(8));
    Frame();
    EXPECT_EQ(getGame().GetFireState(), FIRE_AWAITING_HINT);
    EXPECT_FALSE(getMatch().records.shotInProgress);

    Deliver(onlineupdate::MessageSendSuccess{}, someId(7));
    Frame();
    EXPECT_TRUE(getMatch().records.shotInProgress) << "the shot is launched";
    EXPECT_EQ(getGame().GetFireState(), FIRE_NONE);
    EXPECT_EQ(getMatch().records.network.fireHintAck, 2);
}

// A refused send opens the box of what it was, and only that: the fire that waited for its
// hint, the model update (with the server's sentence, or the connection's), a turn of another
// match kept from an earlier run (with the server's sentence; without one there is nothing to
// say), and a hint whose fire no longer waited.
TEST_F(InternetUpdatesTest, ARefusedSendOpensTheBoxOfWhatItWas)
{
    StartPlaying();
    const std::string unreachable =
        "Unable to connect to game server. Please check your internet connection and try again.";
    const struct {
        const char* what;
        uint8_t id;
        bool fireWaits;
        std::string notice;
        std::string box; // the box's log line; empty for none
    } cases[] = {
        {"the fire's hint", 7, true, "", "Box \"Kelvador\": " + unreachable},
        {"a hint no fire waits for", 7, false, "", ""},
        {"the model update", 8, false, "", "Box \"Kelvador\": " + unreachable},
        {"the model update, with a sentence", 8, false, "The match is over.", "Box \"Kelvador\": The match is over."},
        {"an earlier run's turn", 9, false, "The match was deleted.", "Box \"Turn Not Sent\": The match was deleted."},
        {"an earlier run's turn, with no sentence", 9, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRecords& records = getMatch().records;
        records.network.modelUpdate = Ticket(someId(8));
        records.network.modelUpdateAck = 1;
        if (c.fireWaits)
            WaitForTheHint(someId(7));
        else
            records.network.fireHint = Ticket(someId(7));
        const size_t start = MainLog().size();
        Deliver(onlineupdate::MessageSendFailure{c.notice}, someId(c.id));
        const std::string log = MainLog().substr(start);
        EXPECT_EQ(occurrences(log, "Box \""), c.box.empty() ? 0u : 1u) << log;
        if (!c.box.empty()) {
            EXPECT_NE(log.find(c.box), std::string::npos) << log;
        }
        EXPECT_EQ(records.network.modelUpdateAck, c.id == 8 ? 0 : 1);
        EXPECT_EQ(getGame().GetFireState(), FIRE_NONE);
    }
}

// The service answers a send once: a failure reported after the model update was acknowledged
// is no answer of it, and neither the player nor the online menu's list hears of it.
TEST_F(InternetUpdatesTest, ASendTakesOneAnswer)
{
    StartPlaying();
    MatchRecords& records = getMatch().records;
    records.network.modelUpdate = Ticket(someId(8));
    Deliver(onlineupdate::MessageSendSuccess{}, someId(8));
    EXPECT_EQ(records.network.modelUpdateAck, 2);
    const size_t start = MainLog().size();
    Deliver(onlineupdate::MessageSendFailure{}, someId(8));
    EXPECT_EQ(records.network.modelUpdateAck, 2);
    EXPECT_TRUE(sharedInternetMatchList().get());
    EXPECT_EQ(occurrences(MainLog().substr(start), "Box \""), 0u) << MainLog().substr(start);
}
