// The backend client against answers the real server does not give on demand: no server, a
// slow one, 500s, broken bodies, a match of a newer game, an ended session; and what exactly
// goes on the wire (URL, header order, body members).
#include "CannedBackend.h"

#include "platform/net/cp_http.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>

namespace {

class BackendFaultsTest : public CannedBackendTest {};

TEST_F(BackendFaultsTest, NoServerOrASlowOneIsUnreachable)
{
    // A port nobody listens on: the canned server's, once it is gone.
    std::string deadUrl;
    {
        CannedHttpServer gone({CannedHttpServer::Answer{}});
        deadUrl = gone.url();
    }
    ParseOnlineService service(deadUrl + "/parse", deadUrl + "/status", "app", "rest", "kelvador_hd", 2, 7, 3,
                               folders.Save("backend"));
    service.login("Ann", "secret");
    const auto failed = waitUpdate(service, OnlineServiceUpdate::LoginFailed);
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed->text(), ParseOnlineService::UNREACHABLE_MESSAGE);
    const auto status = runCommand(service, InternetMatchMaker::GET_SERVER_STATUS);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->success);
    EXPECT_EQ(status->message, "Request Failed");

    CannedHttpServer slow({{200, matchObject("m1", "2.7.3"), 4000}});
    auto client = this->client(slow);
    cp_httpSetTimeout(1);
    const auto result = runCommand(*client, InternetMatchMaker::GET_MATCH, {{"match", "m1"}});
    cp_httpSetTimeout(kHttpDefaultTimeoutSeconds);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->success);
    EXPECT_EQ(result->message, ParseOnlineService::UNREACHABLE_MESSAGE);
}

TEST_F(BackendFaultsTest, BrokenAnswersGiveTheirMessages)
{
    const struct {
        CannedHttpServer::Answer answer;
        const char* message;
    } cases[] = {
        {{500, R"({"error":"boom"})"}, ParseOnlineService::UNREACHABLE_MESSAGE},
        {{200, "{not json"}, ParseOnlineService::INVALID_RESPONSE_MESSAGE},
        {{200, R"({"game_version":"2.7.3"})"}, ParseOnlineService::INVALID_RESPONSE_MESSAGE},
        {{200, matchObject("m1", "2.8.0")}, ParseOnlineService::INVALID_RESPONSE_MESSAGE},
        {{400, R"({"code":209,"error":"Invalid session token"})"}, ParseOnlineService::SESSION_EXPIRED_MESSAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.body);
        CannedHttpServer server({c.answer});
        auto service = client(server);
        const auto result = runCommand(*service, InternetMatchMaker::GET_MATCH, {{"match", "m1"}});
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->success);
        EXPECT_EQ(result->message, c.message);
    }
    // The ended session logged the client out and blanked what it had stored.
    EXPECT_EQ(readTextFile(folders.Save("backend/session.json")).find(kToken), std::string::npos);
}

TEST_F(BackendFaultsTest, AnAnswerNestedTooDeeplyIsRefusedNotACrash)
{
    // Deep enough to overflow the worker's stack in a reader that recurses per level.
    const std::string deep = std::string(80000, '[') + std::string(80000, ']');
    CannedHttpServer server({{200, deep}});
    auto service = client(server);
    for (int kind : {InternetMatchMaker::GET_MY_MATCHES, InternetMatchMaker::GET_FRIENDS,
                     InternetMatchMaker::GET_SERVER_STATUS}) {
        const auto result = runCommand(*service, kind);
        ASSERT_TRUE(result) << kind;
        EXPECT_FALSE(result->success) << kind;
    }
    auto loggedOut = client(server, false);
    loggedOut->login("Ann", "secret");
    EXPECT_TRUE(waitUpdate(*loggedOut, OnlineServiceUpdate::LoginFailed));
    // Nesting as deep as a real answer goes is still read.
    EXPECT_EQ(ParseOnlineService::userErrorMessage(R"({"error":"{\"message\":\"deep\"}","x":[[[[[[[[1]]]]]]]]})"),
              "Deep.");
}

TEST_F(BackendFaultsTest, ASocialSignInThisDesktopLacksFailsWithItsName)
{
    CannedHttpServer server({CannedHttpServer::Answer{}});
    auto service = client(server, false);
    for (const char* provider : {"twitter", "facebook"}) {
        auto command = std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::LOGIN_WITH_SOCIAL,
                                                              SocialLoginParams{provider});
        const CommandId id = command->getId();
        service->enqueueCommand(command);
        const auto failed = waitUpdate(*service, OnlineServiceUpdate::LoginFailed, &id);
        ASSERT_TRUE(failed);
        std::string expected = std::string(provider) + " login unavailable.";
        expected[0] = char(std::toupper(expected[0]));
        EXPECT_EQ(*failed->text(), expected);
    }
    EXPECT_FALSE(service->isLoggedIn());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(BackendFaultsTest, MatchListRetriesOnceSkipsForeignAndNewerMatches)
{
    const std::string list = "{\"results\":[" + matchObject("good", "2.7.3") + "," + matchObject("newer", "2.7.4") +
                             "," + matchObject("other", "2.7.3", "another_game") + "," +
                             R"({"game":"kelvador_hd","gameStatus":"finished"}]})";
    CannedHttpServer server({{503, "busy"}, {200, list}});
    auto service = client(server);
    std::vector<int32_t> before;
    const auto result = waitResult(*service, service->postCommand(InternetMatchMaker::GET_MY_MATCHES), 60, &before);
    ASSERT_TRUE(result);
    // Found while the list was read: told before the list, in the one channel.
    EXPECT_EQ(before, std::vector<int32_t>{OnlineServiceUpdate::NewVersionDetected});
    ASSERT_TRUE(result->success);
    const auto matches = result->matches();
    ASSERT_EQ(matches->size(), 1u);
    EXPECT_EQ(matches->front().id, "good");
    EXPECT_EQ(service->getPlayerName("you"), "Bob");
    EXPECT_EQ(service->getPlayerName("stranger"), "Opponent");
    EXPECT_EQ(server.requests().size(), 2u);

    CannedHttpServer failing({{500, "{}"}});
    auto second = client(failing);
    const auto failed = runCommand(*second, InternetMatchMaker::GET_MY_MATCHES);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->success);
    EXPECT_EQ(failed->message, ParseOnlineService::UNREACHABLE_MESSAGE);
    EXPECT_EQ(failing.requests().size(), 2u);

    // An ended session is not asked twice.
    CannedHttpServer expired({{400, R"({"code":141,"error":"not authenticated"})"}});
    auto third = client(expired);
    const auto refused = runCommand(*third, InternetMatchMaker::GET_MY_MATCHES);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, ParseOnlineService::SESSION_EXPIRED_MESSAGE);
    EXPECT_TRUE(waitUpdate(*third, OnlineServiceUpdate::LoggedOut));
    EXPECT_EQ(expired.requests().front().head.rfind("GET ", 0), 0u);
    EXPECT_EQ(expired.requests().at(1).head.rfind("POST /parse/logout ", 0), 0u);
}

TEST_F(BackendFaultsTest, EveryCommandIsAnsweredOnceWithItsIds)
{
    CannedHttpServer server({{400, R"({"code":142,"error":"Nope"})"}});
    auto service = client(server);
    // Kinds the match maker does not have fail plainly, without a request.
    for (int kind : {25, -1}) {
        const auto result = runCommand(*service, kind);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->success);
        EXPECT_EQ(result->message, "Request Failed");
        EXPECT_TRUE(std::holds_alternative<std::monostate>(result->answer));
        EXPECT_FALSE(service->updates.poll()) << "one answer only";
    }
    EXPECT_TRUE(server.requests().empty());
    // Refused commands about one match or friend still name it.
    const struct {
        int kind;
        const char* key;
    } named[] = {{InternetMatchMaker::FORFEIT, "match"},       {InternetMatchMaker::HIDE_MATCH, "match"},
                 {InternetMatchMaker::CANCEL_INVITE, "match"}, {InternetMatchMaker::REMOVE_FRIEND, "friend"},
                 {InternetMatchMaker::REJECT_INVITE, "match"}};
    for (const auto& n : named) {
        const auto result = runCommand(*service, n.kind, {{n.key, "x1"}});
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->success) << n.kind;
        EXPECT_EQ(*result->text(), "x1") << n.kind;
    }
    // A rejection without a reason gives one.
    EXPECT_NE(server.requests().back().body.find(R"("reason":"unspecified reason")"), std::string::npos);
    // A refused sign-up carries the server's answer.
    const auto account = runCommand(*service, InternetMatchMaker::CREATE_ACCOUNT, {{"username", "a"}});
    EXPECT_EQ(account->message, R"({"code":142,"error":"Nope"})");
}

TEST_F(BackendFaultsTest, WhatGoesOnTheWire)
{
    CannedHttpServer server({{200, matchObject("m1", "2.7.3")}, {400, R"({"code":141,"error":"nope"})"}});
    auto service = client(server);
    ASSERT_TRUE(runCommand(*service, InternetMatchMaker::GET_MATCH, {{"match", "m1"}})->success);
    // An id that is no object id never reaches a URL.
    const auto refused = runCommand(*service, InternetMatchMaker::GET_MATCH, {{"match", "../users/me"}});
    EXPECT_EQ(refused->message, ParseOnlineService::INVALID_RESPONSE_MESSAGE);
    // A name with quotes stays one JSON text; metadata that is not an object is left out.
    runCommand(*service, InternetMatchMaker::INVITE, {{"username", "a\",\"game\":\"x"}, {"playerMetadata", "[1]"}});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string& head = requests[0].head;
    EXPECT_EQ(head.rfind("GET /parse/classes/Match/m1?keys=game,gameStatus,", 0), 0u) << head;
    size_t at = 0;
    for (const std::string& line : std::vector<std::string>{"X-Parse-Application-Id: app", "X-Parse-REST-API-Key: rest",
                                   "X-Parse-Revocable-Session: 1", "X-Parse-Installation-Id:",
                                   std::string("X-Parse-Session-Token: ") + kToken, "Content-Type: application/json"}) {
        const size_t found = head.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in order in\n" << head;
        at = found;
    }
    // The invitation's own request id (32 hexadecimal digits) follows the members of the game.
    const std::string body = requests[1].body;
    const std::string members = R"({"game":"kelvador_hd","username":"a\",\"game\":\"x","game_version":"2.7.3","requestId":")";
    ASSERT_EQ(body.size(), members.size() + 34) << body;
    EXPECT_EQ(body.substr(0, members.size()), members);
    EXPECT_EQ(body.find_first_not_of("0123456789abcdef", members.size()), body.size() - 2) << body;
    EXPECT_EQ(body.substr(body.size() - 2), "\"}");
    // The token went on the wire and never into the log.
    EXPECT_FALSE(logHas(kToken));
}

TEST_F(BackendFaultsTest, ATurnTheServerRefusesForNowIsSentAgain)
{
    CannedHttpServer server({{500, "{}"}, {502, "<html>"}, {201, R"({"objectId":"s2"})"}, {200, committedAt("s2")}});
    auto service = client(server);
    InternetMatch match;
    match.id = "m1";
    match.latestStateId = "s1";
    service->setMatch(match);
    auto message = std::make_shared<NetworkMessage>(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, 5,
                                                    reinterpret_cast<const uint8_t*>("model"));
    message->setScore(0, 12);
    message->setScore(1, -3);
    const CommandId id = message->getId();
    service->sendMessage(message);
    ASSERT_TRUE(waitUpdate(*service, OnlineServiceUpdate::MessageSendSuccess, &id));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].body, R"({"matchId":"m1","prevMatchStateId":"s1","matchStateId":"s2","score0":12,"score1":-3})");
    EXPECT_EQ(service->getCurrentMatch()->latestStateId, "s2");
}

} // namespace

namespace {

// This device's turn in the match m1, played on the state s1: the message's id.
CommandId playTurn(ParseOnlineService& service)
{
    InternetMatch match;
    match.id = "m1";
    match.latestStateId = "s1";
    service.setMatch(match);
    const auto message = turnMessage();
    service.sendMessage(message);
    return message->getId();
}

// The kinds of the updates up to the first of that kind (for that command, when given), that
// one included; empty when it did not come.
std::vector<int32_t> kindsUntil(ParseOnlineService& service, int32_t kind, const CommandId* id = nullptr)
{
    std::vector<int32_t> kinds;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        const auto update = service.updates.poll();
        if (!update) {
            cp_sleep(5);
            continue;
        }
        kinds.push_back(update->getKind());
        if (update->getKind() == kind && (!id || update->getCommandId() == *id))
            return kinds;
    }
    return {};
}

bool hasKind(const std::vector<int32_t>& kinds, int32_t kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Each request as "METHOD /path", without its query.
std::vector<std::string> requestLines(CannedHttpServer& server)
{
    std::vector<std::string> lines;
    for (const auto& request : server.requests()) {
        const std::string line = request.head.substr(0, request.head.find("\r\n"));
        lines.push_back(line.substr(0, std::min(line.find('?'), line.rfind(' '))));
    }
    return lines;
}

const char* const kUpload = "POST /parse/classes/MatchState";
const char* const kCommit = "POST /parse/functions/commitTurn";
const char* const kReadBack = "GET /parse/classes/Match/m1";

// Three commits in a row that meet a server down for a moment do not cost the player the turn:
// the same uploaded state is committed again a little later.
TEST_F(BackendFaultsTest, ACommitThatMeetsAnOutageIsTriedAgainNotDropped)
{
    CannedHttpServer server({{201, R"({"objectId":"s2"})"}, {503, "busy"}, {503, "busy"}, {503, "busy"},
                             {200, committedAt("s2")}});
    auto service = client(server);
    InternetMatch match;
    match.id = "m1";
    match.latestStateId = "s1";
    service->setMatch(match);
    const auto message = turnMessage();
    const CommandId id = message->getId();
    service->sendMessage(message);
    ASSERT_TRUE(waitUpdate(*service, OnlineServiceUpdate::MessageSendSuccess, &id, 30));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[4].head.rfind("POST /parse/functions/commitTurn ", 0), 0u);
    EXPECT_NE(requests[4].body.find(R"("matchStateId":"s2")"), std::string::npos);
    EXPECT_EQ(outboxRows(), 0u);
}

TEST_F(BackendFaultsTest, QuittingDoesNotWaitForATricklingServer)
{
    // A byte every 200 ms: never silent long enough for the time-out.
    CannedHttpServer server({{201, std::string(100000, ' '), 0, 200}});
    auto service = client(server);
    InternetMatch match;
    match.id = "m1";
    match.latestStateId = "s1";
    service->setMatch(match);
    service->sendMessage(turnMessage());
    for (int waited = 0; server.requests().empty() && waited < 10000; waited += 10)
        cp_sleep(10);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    service.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The turn waits for the next start.
    EXPECT_EQ(outboxRows(), 1u);
}

// A turn counts as sent only on an answer about it: this match, at the state this device
// uploaded. An upload answered with the id of the state the turn was played on (which the
// server would take as a commit already done), a commit answered with the opponent's earlier
// answer or with another match: the turn waits, the match record is read back and the commit
// tried again.
TEST_F(BackendFaultsTest, ATurnIsSentOnlyOnAnAnswerAboutIt)
{
    const std::string atOldState = matchObject("m1", "2.7.3", "kelvador_hd", "s1");
    CannedHttpServer server({{201, R"({"objectId":"s1"})"}, {201, R"({"objectId":"s2"})"}, {200, committedAt("s1")},
                             {200, atOldState}, {200, committedAt("s2", "m9")}, {200, atOldState},
                             {200, committedAt("s2")}});
    auto service = client(server);
    const CommandId id = playTurn(*service);
    const auto kinds = kindsUntil(*service, OnlineServiceUpdate::MessageSendSuccess, &id);
    ASSERT_FALSE(kinds.empty());
    EXPECT_FALSE(hasKind(kinds, OnlineServiceUpdate::MessageSendFailure));
    EXPECT_EQ(requestLines(server),
              (std::vector<std::string>{kUpload, kUpload, kCommit, kReadBack, kCommit, kReadBack, kCommit}));
    for (const auto& request : server.requests()) {
        if (request.head.rfind(kCommit, 0) == 0) {
            EXPECT_NE(request.body.find(R"("matchStateId":"s2")"), std::string::npos) << request.body;
        }
    }
    EXPECT_EQ(service->getCurrentMatch()->latestStateId, "s2");
    EXPECT_EQ(outboxRows(), 0u);
}

// The session ends between the upload and the commit: the player hears only that, the turn
// stays in the outbox, and the state already uploaded is committed once the player is back.
TEST_F(BackendFaultsTest, ATurnOutlivesAnEndedSessionAndGoesAfterTheNextLogIn)
{
    CannedHttpServer server({{201, R"({"objectId":"s2"})"},
                             {400, R"({"code":209,"error":"Invalid session token"})"},
                             {200, "{}"},
                             {200, R"({"objectId":"me","username":"Ann","sessionToken":"r:fedcba9876543210"})"},
                             {200, committedAt("s2")}});
    auto service = client(server);
    const CommandId id = playTurn(*service);
    const auto ended = kindsUntil(*service, OnlineServiceUpdate::LoggedOut);
    ASSERT_FALSE(ended.empty());
    EXPECT_FALSE(hasKind(ended, OnlineServiceUpdate::MessageSendFailure));
    EXPECT_EQ(outboxRows(), 1u);

    service->login("Ann", "secret");
    const auto sent = kindsUntil(*service, OnlineServiceUpdate::MessageSendSuccess, &id);
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(hasKind(sent, OnlineServiceUpdate::LoginComplete));
    EXPECT_FALSE(hasKind(sent, OnlineServiceUpdate::MessageSendFailure));
    // One upload: no state is left behind on the server.
    EXPECT_EQ(requestLines(server), (std::vector<std::string>{kUpload, kCommit, "POST /parse/logout",
                                                              "POST /parse/login", kCommit}));
    EXPECT_NE(server.requests().back().body.find(R"("matchStateId":"s2")"), std::string::npos);
    EXPECT_EQ(outboxRows(), 0u);
}

// An answer that is no answer of the server's (a portal's page, a redirect to elsewhere, a
// success of another kind) refuses nothing: the turn is tried again as after an outage, and
// the page is never shown to the player, nor written whole into the log.
TEST_F(BackendFaultsTest, AnAnswerTheClientCannotReadKeepsTheTurnAndIsNeverShown)
{
    const std::string page = "<html><body><form>Sign in to the hotel's network" + std::string(400, '.') +
                             "END-OF-PAGE</form></body></html>";
    CannedHttpServer elsewhere({{200, R"({"status":"ok"})"}});
    const struct {
        const char* what;
        CannedHttpServer::Answer answer;
    } cases[] = {
        {"a portal's page", {200, page}},
        {"a redirect, followed elsewhere", {302, "", 0, 0, elsewhere.url() + "/ok"}},
        {"a move, followed elsewhere", {301, "", 0, 0, elsewhere.url() + "/ok"}},
        {"no content", {204, ""}},
        {"an empty success", {200, ""}},
        {"a page that forbids", {403, page}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CannedHttpServer server({c.answer, {201, R"({"objectId":"s2"})"}, {200, committedAt("s2")}});
        auto service = client(server);
        const CommandId id = playTurn(*service);
        const auto kinds = kindsUntil(*service, OnlineServiceUpdate::MessageSendSuccess, &id);
        ASSERT_FALSE(kinds.empty());
        EXPECT_FALSE(hasKind(kinds, OnlineServiceUpdate::MessageSendFailure));
        EXPECT_EQ(requestLines(server), (std::vector<std::string>{kUpload, kUpload, kCommit}));
    }
    // A commit answered with a page: the match record (a page too) cannot say, so it goes again.
    CannedHttpServer server({{201, R"({"objectId":"s2"})"}, {200, page}, {200, page}, {200, committedAt("s2")}});
    auto service = client(server);
    const CommandId id = playTurn(*service);
    const auto kinds = kindsUntil(*service, OnlineServiceUpdate::MessageSendSuccess, &id);
    ASSERT_FALSE(kinds.empty());
    EXPECT_FALSE(hasKind(kinds, OnlineServiceUpdate::MessageSendFailure));
    EXPECT_EQ(requestLines(server), (std::vector<std::string>{kUpload, kCommit, kReadBack, kCommit}));

    EXPECT_TRUE(logHas("<html><body><form>Sign in"));
    EXPECT_FALSE(logHas("END-OF-PAGE"));
    EXPECT_EQ(ParseOnlineService::userErrorMessage(page), ParseOnlineService::INVALID_RESPONSE_MESSAGE);
}

// An invitation asked again keeps its request id until the server has answered it for certain:
// after a 502 the server may have acted on, and after an answer lost with the program.
TEST_F(BackendFaultsTest, AnInvitationAskedAgainKeepsItsRequestId)
{
    const std::string bob = invitation("i1", "bob");
    const std::string cy = invitation("i2", "cy");
    CannedHttpServer server({{502, "<html>Bad gateway</html>"}, {200, bob}, {200, bob}, {200, cy, 4000}, {200, cy}});
    {
        auto service = client(server);
        const auto failed = runCommand(*service, InternetMatchMaker::INVITE, {{"username", "bob"}});
        ASSERT_TRUE(failed);
        EXPECT_FALSE(failed->success);
        EXPECT_EQ(ParseOnlineService::userErrorMessage(failed->message), ParseOnlineService::UNREACHABLE_MESSAGE);
        EXPECT_TRUE(runCommand(*service, InternetMatchMaker::INVITE, {{"username", "bob"}})->success);
        // Once answered, the next invitation is one of its own.
        EXPECT_TRUE(runCommand(*service, InternetMatchMaker::INVITE, {{"username", "bob"}})->success);
        cp_httpSetTimeout(1);
        const auto lost = runCommand(*service, InternetMatchMaker::INVITE, {{"username", "cy"}});
        cp_httpSetTimeout(kHttpDefaultTimeoutSeconds);
        ASSERT_TRUE(lost);
        EXPECT_FALSE(lost->success);
    }
    auto restarted = client(server);
    EXPECT_TRUE(runCommand(*restarted, InternetMatchMaker::INVITE, {{"username", "cy"}})->success);

    std::vector<std::string> ids;
    for (const auto& request : server.requests()) {
        const size_t at = request.body.find(R"("requestId":")");
        ASSERT_NE(at, std::string::npos) << request.body;
        ids.push_back(request.body.substr(at + 13, 32));
    }
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids[0], ids[1]) << "after the 502";
    EXPECT_NE(ids[2], ids[1]) << "a new invitation";
    EXPECT_EQ(ids[3], ids[4]) << "after the restart";
    EXPECT_NE(ids[3], ids[2]);
}

} // namespace

// The requests a question of the online menu leads to, cut off by the game's quit after the
// server took them (its answer comes too late): the log says the game quit before the answer and
// that the request may have been carried out, never that it failed.
TEST_F(BackendFaultsTest, ARequestTheQuitCutsOffIsReportedAsNeitherFailedNorDone)
{
    const struct {
        const char* call;    // the request's name in the log
        const char* failure; // the line a failed request logs
        std::function<void(ParseOnlineService&)> ask;
    } cases[] = {
        {"forfeit", "Forfeit Error",
         [](ParseOnlineService& s) { s.postCommandWithParams(InternetMatchMaker::FORFEIT, {{"match", "m1"}}); }},
        {"reject invite", "RejectInvite Error",
         [](ParseOnlineService& s) { s.postCommandWithParams(InternetMatchMaker::REJECT_INVITE, {{"match", "m1"}}); }},
        {"cancel invite", "CancelInvite Error",
         [](ParseOnlineService& s) { s.postCommandWithParams(InternetMatchMaker::CANCEL_INVITE, {{"match", "m1"}}); }},
        {"hide match", "Error hiding match",
         [](ParseOnlineService& s) { s.postCommandWithParams(InternetMatchMaker::HIDE_MATCH, {{"match", "m1"}}); }},
        {"remove friend", "Unable to reach game service",
         [](ParseOnlineService& s) { s.postCommandWithParams(InternetMatchMaker::REMOVE_FRIEND, {{"friend", "u2"}}); }},
        {"log out", "logout failed", [](ParseOnlineService& s) { s.logout(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        std::remove(folders.Save("log.txt").c_str());
        // The server takes the request at once and answers long after the quit.
        CannedHttpServer server({{200, "{}", 30000}});
        auto service = client(server);
        c.ask(*service);
        for (int waited = 0; server.requests().empty() && waited < 10000; waited += 10)
            cp_sleep(10);
        ASSERT_EQ(server.requests().size(), 1u);
        service.reset();
        const std::string log = logText();
        EXPECT_TRUE(logHas(std::string("Parse: the game quit before the server answered the ") + c.call +
                           " request; it may have been carried out"))
            << log;
        EXPECT_EQ(log.find(c.failure), std::string::npos) << log;
        EXPECT_EQ(log.find("HTTP POST error"), std::string::npos) << log;
    }
}
