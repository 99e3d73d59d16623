// Every request of the backend client cut off by the game's quit after the server took it (its
// answer comes too late): the log says that a request that changes something on the server may
// have been carried out, and says of one that only reads no more than that the quit came first.
#include "CannedBackend.h"

#include "online/backend/backendCalls.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace backend_cut_off {

class BackendCutOffTest : public CannedBackendTest {};

// Decides how the expected log line ends: Changes adds "; it may have been carried out", Reads
// ends right after the word "request".
enum class Effect { Reads, Changes };

// How to provoke one backend call and what the log must say of it. The rows are filled by
// position, so the order of the members matters, and the defaulted ones at the end may be left
// out.
struct Row {
    BackendCall call;
    Effect effect;
    // Answers the client needs on the way to the call, given at once.
    std::vector<CannedHttpServer::Answer> before;
    // Must lead to exactly one request more than there are answers in before, the last of them
    // being the call under test.
    std::function<void(ParseOnlineService&)> ask;
    bool loggedIn = true;
    const char* token = kToken;
};

using Kinds = InternetMatchMaker;

// Wraps a command as a row's ask; nothing is posted until the test runs the row.
std::function<void(ParseOnlineService&)> command(int kind, std::map<std::string, std::string> params = {})
{
    // Captured by value, since kind and params are gone by the time the test calls the closure.
    return [=](ParseOnlineService& service) { service.postCommandWithParams(kind, params); };
}

// A message of the match m1 played on the state s1.
std::function<void(ParseOnlineService&)> send(std::function<std::shared_ptr<NetworkMessage>()> make)
{
    // The match is set first, as the message is to be sent for it. The message is made only when
    // the row is run.
    return [=](ParseOnlineService& service) {
        InternetMatch match;
        match.id = "m1";
        match.latestStateId = "s1";
        service.setMatch(match);
        service.sendMessage(make());
    };
}

// The table of calls, looked up by call, so the order of its rows does not matter.
std::vector<Row> rows()
{
    // Serves both log-in rows: the name with an @ is expected to go out as the log-in by email,
    // the plain one as the ordinary log-in.
    const auto logIn = [](const char* name) {
        return [=](ParseOnlineService& service) { service.login(name, "secret"); };
    };
    const auto loadState = [](ParseOnlineService& service) {
        InternetMatch match;
        match.id = "m1";
        match.latestStateId = "s1";
        match.status = MATCH_IN_PROGRESS;
        service.setMatch(match);
        service.startGame();
    };
    // The length 4 covers the letters of "hint" without the terminating zero.
    const auto hint = [] {
        return std::make_shared<NetworkMessage>(NetworkMessage::GAME_PARTIAL_STATE_MESSAGE, 4,
                                                reinterpret_cast<const uint8_t*>("hint"));
    };
    // Shared by two rows that differ only in before: with no answer ready, the upload itself is
    // cut off; with a 201 naming s2, the upload succeeds and the commit after it is cut off.
    const auto turn = [] { return turnMessage(); };
    const Effect reads = Effect::Reads, changes = Effect::Changes;
    return {
        // A log-in the server carried out left a session there.
        {BackendCall::LOG_IN, changes, {}, logIn("Ann"), false},
        {BackendCall::LOG_IN_BY_EMAIL, changes, {}, logIn("ann@example.org"), false},
        {BackendCall::LOG_OUT, changes, {}, [](ParseOnlineService& s) { s.logout(); }},
        // The worker upgrades a legacy session before the command it starts for.
        {BackendCall::UPGRADE_SESSION, changes, {}, command(Kinds::GET_SERVER_STATUS), true, "legacy0123456789"},
        {BackendCall::SIGN_UP, changes, {},
         command(Kinds::CREATE_ACCOUNT, {{"username", "Cy"}, {"password", "secret"}, {"email", "cy@example.org"}}),
         false},
        {BackendCall::PASSWORD_RESET, changes, {}, command(Kinds::REQUEST_PASSWORD_RESET, {{"email", "a@b.org"}}),
         false},
        {BackendCall::CHANGE_USERNAME, changes, {}, command(Kinds::CHANGE_USERNAME, {{"username", "Annie"}})},
        {BackendCall::CHANGE_PASSWORD, changes, {}, command(Kinds::CHANGE_PASSWORD, {{"password", "secret2"}})},
        {BackendCall::CHANGE_EMAIL, changes, {}, command(Kinds::CHANGE_EMAIL, {{"email", "ann@example.com"}})},
        {BackendCall::OWN_RECORD, reads, {}, command(Kinds::REFRESH_ACCOUNT)},
        {BackendCall::FRIENDS, reads, {}, command(Kinds::GET_FRIENDS)},
        {BackendCall::ADD_FRIEND, changes, {}, command(Kinds::ADD_FRIEND, {{"friend", "u2"}})},
        {BackendCall::ADD_FRIEND_BY_USERNAME, changes, {},
         command(Kinds::ADD_FRIEND_BY_USERNAME, {{"username", "bob"}})},
        {BackendCall::ADD_FRIEND_BY_EMAIL, changes, {},
         command(Kinds::ADD_FRIEND_BY_USERNAME, {{"username", "bob@example.org"}})},
        {BackendCall::REMOVE_FRIEND, changes, {}, command(Kinds::REMOVE_FRIEND, {{"friend", "u2"}})},
        {BackendCall::ADD_IGNORE, changes, {}, command(Kinds::ADD_IGNORE, {{"user", "u2"}})},
        {BackendCall::REMOVE_IGNORE, changes, {}, command(Kinds::REMOVE_IGNORE, {{"user", "u2"}})},
        {BackendCall::FRIENDS_ONLY_FILTER, changes, {},
         command(Kinds::WHITELIST_FRIENDS_UNTIL, {{"date", "3000-01-01T00:00:00Z"}})},
        {BackendCall::MY_MATCHES, reads, {}, command(Kinds::GET_MY_MATCHES)},
        {BackendCall::MATCH, reads, {}, command(Kinds::GET_MATCH, {{"match", "m1"}})},
        {BackendCall::REQUEST_MATCH, changes, {}, command(Kinds::REQUEST_MATCH)},
        {BackendCall::CANCEL_REQUESTS, changes, {}, command(Kinds::CANCEL_RANDOM_MATCH_REQUEST)},
        {BackendCall::INVITE, changes, {}, command(Kinds::INVITE, {{"username", "bob"}})},
        {BackendCall::ACCEPT_INVITE, changes, {}, command(Kinds::ACCEPT_INVITE, {{"match", "m1"}})},
        {BackendCall::REJECT_INVITE, changes, {}, command(Kinds::REJECT_INVITE, {{"match", "m1"}})},
        {BackendCall::CANCEL_INVITE, changes, {}, command(Kinds::CANCEL_INVITE, {{"match", "m1"}})},
        {BackendCall::FORFEIT, changes, {}, command(Kinds::FORFEIT, {{"match", "m1"}})},
        {BackendCall::HIDE_MATCH, changes, {}, command(Kinds::HIDE_MATCH, {{"match", "m1"}})},
        {BackendCall::SERVER_STATUS, reads, {}, command(Kinds::GET_SERVER_STATUS)},
        {BackendCall::UPLOAD_STATE, changes, {}, send(turn)},
        {BackendCall::COMMIT_TURN, changes, {{201, R"({"objectId":"s2"})"}}, send(turn)},
        {BackendCall::COMMIT_FIRE_HINT, changes, {}, send(hint)},
        // The match is read before its state.
        {BackendCall::MATCH_STATE, reads, {{200, matchObject("m1", "2.7.3", "kelvador_hd", "s1")}}, loadState},
    };
}

TEST_F(BackendCutOffTest, OnlyARequestThatChangesSomethingMayHaveBeenCarriedOut)
{
    const auto table = rows();
    // Walks the client's own list rather than the table, so a call added there without a row fails
    // here.
    for (const BackendCallInfo& info : backendCalls()) {
        SCOPED_TRACE(info.name);
        const auto row =
            std::find_if(table.begin(), table.end(), [&](const Row& entry) { return entry.call == info.call; });
        ASSERT_NE(row, table.end()) << "the call \"" << info.name << "\" has no row";
        // Each row starts with an empty log and outbox. A line from an earlier row could satisfy
        // or spoil the checks below, and a turn kept from a cut-off upload or commit could be sent
        // by the next client, adding requests.
        std::remove(folders.Save("log.txt").c_str());
        std::remove(MessageStore::pathFor("parse").c_str());
        // The server takes the call at once and answers it long after the quit.
        std::vector<CannedHttpServer::Answer> canned = row->before;
        // The status is the one the call counts as done, held back for 30 seconds, so only the
        // quit can end the request early.
        canned.push_back({info.doneStatus, "{}", 30000});
        CannedHttpServer server(canned);
        auto service = client(server, row->loggedIn, row->token);
        row->ask(*service);
        // Waits up to about 10 seconds for the request after the prepared ones. For COMMIT_TURN
        // before holds one answer, so the loop goes on while there are 0 or 1 requests and ends at
        // the second.
        for (int waited = 0; server.requests().size() <= row->before.size() && waited < 10000; waited += 10)
            cp_sleep(10);
        const auto requests = server.requests();
        // Exact, so an extra request fails too; it also guarantees that back() below has an
        // element.
        ASSERT_EQ(requests.size(), row->before.size() + 1);
        const std::string& head = requests.back().head;
        // Looks only at the request line, up to the first line break, so a path in a header does
        // not count. It proves that the row provoked its own call, such as the session upgrade and
        // not the status query that started it.
        ASSERT_NE(head.substr(0, head.find("\r\n")).find(info.path), std::string::npos) << head;
        // Destroying the client stands for the quit. It has to come while the server still holds
        // its answer and before the log is read.
        service.reset();
        const std::string log = logText();
        const std::string cutOff = std::string("Parse: the game quit before the server answered the ") + info.name +
                                   " request";
        // The line break is part of the match: without it, a read wrongly logged with the longer
        // ending would pass as well.
        EXPECT_TRUE(logHas(cutOff + (row->effect == Effect::Changes ? "; it may have been carried out\n" : "\n")))
            << log;
        EXPECT_EQ(log.find(" error. Status code"), std::string::npos) << log;
    }
    // The loop has found a row for each listed call, so a larger table means a row that is left
    // over or given twice.
    EXPECT_EQ(table.size(), backendCalls().size()) << "a row for a call the client does not make";
}

} // namespace backend_cut_off
