// Every call of the backend client, from the client's own list of calls, answered in four ways:
// with the server's own answer about it, with the server's answer about another request of the
// same kind, with a captive portal's page and with the server's limit on requests. Only the
// first may count as done; for each, what the player is shown (or what the client keeps) is
// checked.
#include "CannedBackend.h"

#include "online/backend/backendCalls.h"
#include "online/backend/matchStateText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>

namespace {

// What the player is shown after a call: whether it counts as done, and the sentence (with what
// the client kept, where the call changes what it keeps).
struct View {
    bool done = false;
    std::string shown;
    // Compares both fields, so a call that fails as expected but shows another sentence, or kept
    // something else, still fails the test.
    bool operator==(const View&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of View;
// without it a mismatch would be printed as raw bytes.
void PrintTo(const View& view, std::ostream* out)
{
    *out << (view.done ? "done" : "not done") << ", \"" << view.shown << "\"";
}

// Sent with status 200, so a client that went by the status alone would take the page for success.
const char* const kPortal = "<html><body><form action=\"/login\">Welcome to the hotel's network</form></body></html>";
const char* const kLimited = R"({"code":100,"error":"Too many attempts. Please wait a few minutes and try again."})";
// Strings rather than plain character pointers, so that the rows can append what the client kept,
// as in kInvalid + " | Ann".
const std::string kInvalid = ParseOnlineService::INVALID_RESPONSE_MESSAGE;
const std::string kTooMany = ParseOnlineService::TOO_MANY_REQUESTS_MESSAGE;

// Wraps an object the way many of the calls are answered. Rows that do not use it, such as LOG_IN,
// expect the bare object, so the wrapper is part of what tells a right answer from a wrong one:
// for LOG_OUT it is the only difference.
std::string result(const std::string& object)
{
    return "{\"result\":" + object + "}";
}

// The canned server plays the answers in before, then the one under test, then those in after. For
// COMMIT_TURN that means the upload is answered with s2 first and the commit gets the answer under
// test.
struct Row {
    BackendCall call;
    // Answers the client needs on the way to the call.
    std::vector<CannedHttpServer::Answer> before;
    // This answer and the one about another request are sent with the same status, the one the
    // call's entry names for success, so the client can tell them apart only by their content.
    std::string ownAnswer;
    std::string aboutAnother;
    // What the player is shown after an answer that is not about the call, and after a 429.
    View outage, busy;
    // Answers the rest of the client's work needs after the call's own answer.
    std::vector<CannedHttpServer::Answer> after = {};
};

// Each Make drives one call with a client of its own against the server it is given and boils the
// outcome down to a View. rows() pairs these with the answers to play, and the test runs each pair
// once for each kind of answer.
class BackendAnswersTest : public CannedBackendTest {
protected:
    using Make = std::function<View(CannedHttpServer&)>;

    // One command of the match maker, for a logged-in player unless told; after tells what
    // the client kept.
    Make command(int kind, std::map<std::string, std::string> params = {},
                 std::function<std::string(ParseOnlineService&)> after = {}, bool loggedIn = true)
    {
        // The parameters are captured by copy because the function is called long after command()
        // has returned. The fixture is captured by pointer, so the result must not outlive the
        // test.
        return [=, this](CannedHttpServer& server) {
            auto service = client(server, loggedIn);
            const auto answer = runCommand(*service, kind, params);
            // A command that never answers gets a text no row expects, so a time-out cannot pass
            // for a proper refusal.
            if (!answer)
                return View{false, "no result"};
            // Success returns before what the client kept is looked at, which is why the expected
            // view of a done call is the same for every row: done, with no text.
            if (answer->success)
                return View{true, ""};
            View view{false, ParseOnlineService::userErrorMessage(answer->message)};
            // The kept value follows the sentence after a bar: a refused change of name to Annie
            // must read kInvalid + " | Ann", showing that the old name still stands.
            if (after)
                view.shown += " | " + after(*service);
            return view;
        };
    }

    // A log-in with that name.
    Make logIn(const std::string& name)
    {
        return [=, this](CannedHttpServer& server) {
            // Starts with the stored session removed, so the login cannot succeed on what an
            // earlier run left on disk.
            auto service = client(server, false);
            service->login(name, "secret");
            std::shared_ptr<OnlineServiceUpdate> update;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!update && std::chrono::steady_clock::now() < end) {
                update = service->updates.poll();
                // Other updates may come first; dropping them here keeps the loop going until the
                // login is settled or the time is up.
                if (update && update->getKind() != OnlineServiceUpdate::LoginComplete &&
                    update->getKind() != OnlineServiceUpdate::LoginFailed)
                    update.reset();
                cp_sleep(5);
            }
            if (!update)
                return View{false, "no answer"};
            const bool complete = update->getKind() == OnlineServiceUpdate::LoginComplete;
            // The text is read only for a failure, which has to carry one; a completed login
            // leaves the sentence empty.
            return View{complete, complete ? "" : ParseOnlineService::userErrorMessage(*update->text())};
        };
    }

    // A message of the match m1 played on the state s1, sent until the sender has settled it or
    // tried it again (the server has seen that many requests): done when sent, "kept" while it
    // waits in the outbox.
    Make send(std::function<std::shared_ptr<NetworkMessage>()> make, size_t requestsOfASecondTry)
    {
        return [=, this](CannedHttpServer& server) {
            auto service = client(server);
            InternetMatch match;
            match.id = "m1";
            match.latestStateId = "s1";
            // The match has to be set before the message is sent, as it names the match and the
            // state s1 that the turn builds on.
            service->setMatch(match);
            const auto message = make();
            // Taken before sending, so that the updates below can be matched to this message and
            // others passed over.
            const CommandId id = message->getId();
            service->sendMessage(message);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // A message that stays in the outbox need not bring an update that ends the loop, so
            // the count of requests ends it. The count must be high enough to take in the second
            // try, or a wrong commit made there would go unseen.
            while (std::chrono::steady_clock::now() < end && server.requests().size() < requestsOfASecondTry) {
                if (const auto update = service->updates.poll()) {
                    if (update->getCommandId() == id && update->getKind() == OnlineServiceUpdate::MessageSendSuccess)
                        return View{true, ""};
                    if (update->getCommandId() == id && update->getKind() == OnlineServiceUpdate::MessageSendFailure)
                        return View{false, "not sent: " + (update->text() ? *update->text() : std::string())};
                }
                cp_sleep(5);
            }
            // The client goes before the requests and the outbox are examined, so both are looked
            // at once it has finished with them.
            service.reset();
            // The server would take a commit of the state the turn was played on as done.
            bool committedOldState = false;
            for (const auto& request : server.requests())
                committedOldState = committedOldState || request.body.find(R"("matchStateId":"s1")") != std::string::npos;
            // Exactly one row counts as kept; none, or a duplicate, reads as lost. The added words
            // about the old state make the view differ from a plain "kept", so such a commit fails
            // the row even when the message is still stored.
            return View{false, std::string(outboxRows() == 1 ? "kept" : "lost") +
                                   (committedOldState ? " after a commit of the old state" : "")};
        };
    }

    // Built within a running test, because several of the functions read files in the fixture's
    // folders. The order of the rows does not matter: the test looks each one up by its call.
    std::vector<std::pair<Row, Make>> rows()
    {
        const auto email = [](ParseOnlineService& s) { return s.getEmail(); };
        const auto name = [](ParseOnlineService& s) { return s.getUsername(); };
        const auto filter = [](ParseOnlineService& s) { return "until " + s.whitelistedFriendsUntil(); };
        // Looks in the stored file for the name as the INVITE row sends it, in lower case and in
        // quotes. The answers spell it "Bob", so a stored answer would not be mistaken for the
        // pending request.
        const auto pendingInvitation = [this](ParseOnlineService&) {
            return readTextFile(folders.Save("backend/invitations.json")).find("\"bob\"") != std::string::npos
                       ? "kept"
                       : "dropped";
        };
        // The upgrade has no result of its own to wait for, so its outcome is read from the
        // session file. The result of the status command is ignored; it serves only to mark that
        // the worker has got past the upgrade.
        const auto legacyToken = [this](CannedHttpServer& server) {
            auto service = client(server, true, "legacy0123456789");
            // The worker runs one thing at a time: the upgrade is over once a later command is.
            runCommand(*service, InternetMatchMaker::GET_SERVER_STATUS);
            // Both the right answer and the one for another user carry this token, so finding it
            // in the file after the latter would show that the client had not checked whose
            // session it was.
            const bool upgraded = readTextFile(folders.Save("backend/session.json")).find("r:new") != std::string::npos;
            return View{upgraded, upgraded ? "" : "legacy token kept"};
        };
        const auto logOut = [this](CannedHttpServer& server) {
            auto service = client(server);
            // All runs of the test share one log, so earlier failures are still in it; only a
            // count that grows during this run tells of a failure here.
            const size_t failedBefore = logCount("Parse: logout failed");
            service->logout();
            waitUpdate(*service, OnlineServiceUpdate::LoggedOut);
            // The player is logged out here whatever the server says; the log tells.
            const bool done = logCount("Parse: logout failed") == failedBefore;
            // The text stays empty as long as the player ends up logged out, so the row checks
            // that separately from whether the server agreed.
            return View{done, service->isLoggedIn() ? "still logged in" : ""};
        };
        // The state is fetched as part of starting the game on a match in progress. A sync update
        // means it was accepted; a failure carries the status, which the row expects to be 0 for
        // an answer that was not about the state and 429 for the limit.
        const auto loadState = [this](CannedHttpServer& server) {
            auto service = client(server);
            InternetMatch match;
            match.id = "m1";
            match.latestStateId = "s1";
            match.status = MATCH_IN_PROGRESS;
            service->setMatch(match);
            service->startGame();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (std::chrono::steady_clock::now() < end) {
                if (const auto update = service->updates.poll()) {
                    if (update->getKind() == OnlineServiceUpdate::GameModelSyncUpdate)
                        return View{true, ""};
                    if (const auto* failed = update->get<onlineupdate::GameModelRequestFailed>())
                        return View{false, "no state: status " + std::to_string(failed->status)};
                }
                cp_sleep(5);
            }
            return View{false, "no answer"};
        };
        // Made by the client's own encoder, so the right answer holds a state it can read. The
        // text is placed between JSON quotes as it is, so it must contain nothing that JSON would
        // need escaped.
        const std::string stateText = matchStateText(*turnMessage());
        // Ann plays in this match too, and it differs from m1 only in its id. A client that
        // checked just the players or the game would accept it for a request about m1.
        const std::string otherMatch = result(matchObject("m2", "2.7.3"));
        // The general sentence, for calls whose refusal is not told in more detail: here a limit
        // on requests reads the same as a wrong answer.
        const View notDone{false, "Request Failed"};
        const View kept{false, "kept"};
        using Kinds = InternetMatchMaker;

        return {
            {{BackendCall::LOG_IN, {}, R"({"objectId":"me","username":"Ann","sessionToken":"r:a"})",
              R"({"objectId":"u2","username":"Bob","sessionToken":"r:b"})", {false, kInvalid}, {false, kTooMany}},
             logIn("Ann")},
            {{BackendCall::LOG_IN_BY_EMAIL, {},
              result(R"({"objectId":"me","username":"Ann","email":"ann@example.org","sessionToken":"r:a"})"),
              result(R"({"objectId":"u2","username":"Bob","email":"bob@example.org","sessionToken":"r:b"})"),
              {false, kInvalid}, {false, kTooMany}},
             logIn("ann@example.org")},
            {{BackendCall::LOG_OUT, {}, "{}", result("{}"), {false, ""}, {false, ""}}, logOut},
            {{BackendCall::UPGRADE_SESSION, {},
              R"({"objectId":"x1","sessionToken":"r:new","user":{"__type":"Pointer","className":"_User","objectId":"me"}})",
              R"({"objectId":"x2","sessionToken":"r:new","user":{"__type":"Pointer","className":"_User","objectId":"u2"}})",
              {false, "legacy token kept"}, {false, "legacy token kept"}},
             legacyToken},
            {{BackendCall::SIGN_UP, {}, R"({"username":"Cy","sessionToken":"r:c","objectId":"u3"})",
              R"({"username":"Dee","sessionToken":"r:d","objectId":"u4"})", {false, kInvalid + " | "},
              {false, kTooMany + " | "}},
             command(Kinds::CREATE_ACCOUNT, {{"username", "Cy"}, {"password", "secret"}, {"email", "cy@example.org"}},
                     name, false)},
            {{BackendCall::PASSWORD_RESET, {}, "{}", result(R"({"email":"bob@example.org"})"), {false, kInvalid},
              {false, kTooMany}},
             command(Kinds::REQUEST_PASSWORD_RESET, {{"email", "ann@example.org"}}, {}, false)},
            {{BackendCall::CHANGE_USERNAME, {}, result(R"({"username":"Annie"})"), result(R"({"username":"Bob"})"),
              {false, kInvalid + " | Ann"}, {false, kTooMany + " | Ann"}},
             command(Kinds::CHANGE_USERNAME, {{"username", "Annie"}}, name)},
            {{BackendCall::CHANGE_PASSWORD, {}, result(R"({"objectId":"me"})"), result(R"({"objectId":"u2"})"),
              {false, kInvalid}, {false, kTooMany}},
             command(Kinds::CHANGE_PASSWORD, {{"password", "secret2"}})},
            {{BackendCall::CHANGE_EMAIL, {}, result(R"({"email":"ann@example.com"})"),
              result(R"({"email":"bob@example.org"})"), {false, kInvalid + " | ann@example.org"},
              {false, kTooMany + " | ann@example.org"}},
             command(Kinds::CHANGE_EMAIL, {{"email", "ann@example.com"}}, email)},
            {{BackendCall::OWN_RECORD, {}, R"({"objectId":"me","username":"Ann","email":"ann@example.org"})",
              R"({"objectId":"u2","username":"Bob","email":"bob@example.org"})", {false, "Request Failed | Ann"},
              {false, "Request Failed | Ann"}},
             command(Kinds::REFRESH_ACCOUNT, {}, name)},
            {{BackendCall::FRIENDS, {}, result(R"([{"id":"u2","username":"Bob"}])"),
              result(R"([{"id":"me","username":"Ann"},{"id":"u3","username":"Cy"}])"), {false, kInvalid},
              {false, kTooMany}},
             command(Kinds::GET_FRIENDS)},
            {{BackendCall::ADD_FRIEND, {}, R"({"objectId":"f1","ACL":{"me":{"read":true}}})",
              R"({"objectId":"f2","ACL":{"u2":{"read":true}}})", {false, kInvalid}, {false, kTooMany}},
             command(Kinds::ADD_FRIEND, {{"friend", "u2"}})},
            {{BackendCall::ADD_FRIEND_BY_USERNAME, {}, result(R"({"id":"u2","username":"Bob"})"),
              result(R"({"id":"u3","username":"Cy"})"), {false, kInvalid}, {false, kTooMany}},
             command(Kinds::ADD_FRIEND_BY_USERNAME, {{"username", "bob"}})},
            {{BackendCall::ADD_FRIEND_BY_EMAIL, {}, result(R"({"id":"u2","username":"Bob","email":"bob@example.org"})"),
              result(R"({"id":"u3","username":"Cy","email":"cy@example.org"})"), {false, kInvalid},
              {false, kTooMany}},
             command(Kinds::ADD_FRIEND_BY_USERNAME, {{"username", "bob@example.org"}})},
            {{BackendCall::REMOVE_FRIEND, {}, result(R"({"friendId":"u2"})"), result(R"({"friendId":"u3"})"),
              {false, kInvalid}, {false, kTooMany}},
             command(Kinds::REMOVE_FRIEND, {{"friend", "u2"}})},
            {{BackendCall::ADD_IGNORE, {}, R"({"objectId":"i1","ACL":{"me":{"read":true}}})",
              R"({"objectId":"i2","ACL":{"u2":{"read":true}}})", notDone, notDone},
             command(Kinds::ADD_IGNORE, {{"user", "u2"}})},
            {{BackendCall::REMOVE_IGNORE, {}, result(R"({"ignoreId":"u2"})"), result(R"({"ignoreId":"u3"})"), notDone,
              notDone},
             command(Kinds::REMOVE_IGNORE, {{"user", "u2"}})},
            {{BackendCall::FRIENDS_ONLY_FILTER, {},
              result(R"({"whitelistFriends":"true","whitelistFriendsUntil":"3000-01-01T00:00:00Z"})"),
              result(R"({"whitelistFriends":"false","whitelistFriendsUntil":"0"})"), {false, "Request Failed | until "},
              {false, "Request Failed | until "}},
             command(Kinds::WHITELIST_FRIENDS_UNTIL, {{"date", "3000-01-01T00:00:00Z"}}, filter)},
            // Bob's list, in which Ann plays no match.
            {{BackendCall::MY_MATCHES, {}, "{\"results\":[" + matchObject("m1", "2.7.3") + "]}",
              "{\"results\":[" + matchObject("m2", "2.7.3", "kelvador_hd", "", "u2", "u3") + "]}", {false, kInvalid},
              {false, kTooMany}},
             command(Kinds::GET_MY_MATCHES)},
            {{BackendCall::MATCH, {}, matchObject("m1", "2.7.3"), matchObject("m2", "2.7.3"), {false, kInvalid},
              {false, kTooMany}},
             command(Kinds::GET_MATCH, {{"match", "m1"}})},
            {{BackendCall::REQUEST_MATCH, {}, result(matchObject("m1", "2.7.3")),
              result(matchObject("m2", "2.7.3", "kelvador_hd", "", "u2", "u3")), {false, kInvalid}, {false, kTooMany}},
             command(Kinds::REQUEST_MATCH)},
            {{BackendCall::CANCEL_REQUESTS, {}, result(R"({"game":"kelvador_hd","cancelled":1})"),
              result(R"({"game":"another_game","cancelled":1})"), {false, kInvalid}, {false, kTooMany}},
             command(Kinds::CANCEL_RANDOM_MATCH_REQUEST)},
            // The answer about Ann's invitation of Cy; the server may hold Bob's, whose request
            // id is kept for the next try.
            {{BackendCall::INVITE, {}, invitation("m1", "Bob"), invitation("m2", "Cy"), {false, kInvalid + " | kept"},
              {false, kTooMany + " | kept"}},
             command(Kinds::INVITE, {{"username", "bob"}}, pendingInvitation)},
            {{BackendCall::ACCEPT_INVITE, {}, result(matchObject("m1", "2.7.3")), otherMatch, {false, kInvalid},
              {false, kTooMany}},
             command(Kinds::ACCEPT_INVITE, {{"match", "m1"}})},
            {{BackendCall::REJECT_INVITE, {}, result(matchObject("m1", "2.7.3")), otherMatch, {false, kInvalid},
              {false, kTooMany}},
             command(Kinds::REJECT_INVITE, {{"match", "m1"}})},
            {{BackendCall::CANCEL_INVITE, {}, result(matchObject("m1", "2.7.3")), otherMatch, {false, kInvalid},
              {false, kTooMany}},
             command(Kinds::CANCEL_INVITE, {{"match", "m1"}})},
            {{BackendCall::FORFEIT, {}, result(matchObject("m1", "2.7.3")), otherMatch, {false, kInvalid},
              {false, kTooMany}},
             command(Kinds::FORFEIT, {{"match", "m1"}})},
            {{BackendCall::HIDE_MATCH, {}, result(matchObject("m1", "2.7.3")), otherMatch, {false, kInvalid},
              {false, kTooMany}},
             command(Kinds::HIDE_MATCH, {{"match", "m1"}})},
            // The online menu says the service cannot be reached when no status comes.
            {{BackendCall::SERVER_STATUS, {}, R"({"ver":"2.0.0","open":"1"})", otherMatch, notDone, notDone},
             command(Kinds::GET_SERVER_STATUS)},
            // An upload answered with the id of the state the turn was played on.
            {{BackendCall::UPLOAD_STATE, {}, R"({"objectId":"s2"})", R"({"objectId":"s1"})", kept, kept,
              {{200, committedAt("s2")}}},
             send([] { return turnMessage(); }, 4)},
            {{BackendCall::COMMIT_TURN, {{201, R"({"objectId":"s2"})"}}, committedAt("s2"), committedAt("s2", "m9"), kept,
              kept},
             send([] { return turnMessage(); }, 6)},
            // A fire hint the server did not take is dropped, without a word to the player.
            {{BackendCall::COMMIT_FIRE_HINT, {}, committedAt("s1"), committedAt("s1", "m9"), {false, "not sent: "},
              {false, "not sent: "}},
             send(
                 [] {
                     // The length 4 counts the letters of "hint" without the closing zero. The
                     // request count of 100 given after this function is there to stay out of
                     // reach, so that the failure update ends the wait, as the expected "not sent:
                     // " can come only from it.
                     return std::make_shared<NetworkMessage>(NetworkMessage::GAME_PARTIAL_STATE_MESSAGE, 4,
                                                             reinterpret_cast<const uint8_t*>("hint"));
                 },
                 100)},
            // The match is read before its state; a state answered with another state is none.
            {{BackendCall::MATCH_STATE, {{200, matchObject("m1", "2.7.3", "kelvador_hd", "s1")}},
              R"({"objectId":"s1","state":")" + stateText + "\"}",
              R"({"objectId":"s7","state":")" + stateText + "\"}", {false, "no state: status 0"},
              {false, "no state: status 429"}},
             loadState},
        };
    }

    // Counts every place where the text starts, overlapping ones included, as the search resumes
    // one character after each hit.
    size_t logCount(const std::string& text) const
    {
        const std::string log = logText();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
};

// Goes through the client's list of calls, not the table, so a call added to the client without a
// row here fails. Every run has a fresh server and a fresh client, while the folders and the log
// are shared by all of them.
TEST_F(BackendAnswersTest, EveryCallIsDoneOnlyOnTheServersAnswerAboutIt)
{
    const auto table = rows();
    for (const BackendCallInfo& info : backendCalls()) {
        SCOPED_TRACE(info.name);
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const auto& entry) { return entry.first.call == info.call; });
        // An ASSERT, not an EXPECT: it leaves the test at once, as the row is dereferenced next
        // and there would be none.
        ASSERT_NE(row, table.end()) << "the call \"" << info.name << "\" has no row";
        const Row& r = row->first;
        // Pairs each kind of answer with the view it must lead to. Only the first expects the call
        // done, and a wrong answer and the portal's page must look the same to the player.
        const struct {
            const char* what;
            CannedHttpServer::Answer answer;
            View expected;
        } answers[] = {
            {"its own answer", {info.doneStatus, r.ownAnswer}, {true, ""}},
            {"an answer about another request", {info.doneStatus, r.aboutAnother}, r.outage},
            {"a portal's page", {200, kPortal}, r.outage},
            {"too many requests", {429, kLimited}, r.busy},
        };
        for (const auto& a : answers) {
            SCOPED_TRACE(a.what);
            // Each run starts from an empty outbox and no invitation kept.
            std::remove(MessageStore::pathFor("parse").c_str());
            // The fixture's folders last for the whole test, so an invitation kept by the run
            // before would make the next one read "kept" whatever the client did.
            std::remove(folders.Save("backend/invitations.json").c_str());
            std::vector<CannedHttpServer::Answer> canned = r.before;
            canned.push_back(a.answer);
            // The follow-up answers are added only when the call is to succeed. Otherwise the
            // answer under test stays last and repeats, so a second try meets the same refusal: an
            // upload answered with s1 gets s1 again and the turn must remain in the outbox.
            if (a.expected.done)
                canned.insert(canned.end(), r.after.begin(), r.after.end());
            // Declared outside the function that makes the client, so the server outlives it and
            // its record of requests can still be read afterwards.
            CannedHttpServer server(canned);
            EXPECT_EQ(row->second(server), a.expected);
            // The call went where its entry says.
            const std::string root = info.call == BackendCall::SERVER_STATUS ? "/status/kelvador_hd/" : "/parse/";
            const auto requests = server.requests();
            // One matching request is enough, since the run may also contain the requests on the
            // way to the call, its retries and what follows it.
            EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [&](const auto& request) {
                // Only the request line is searched, so a path that merely appears in a header
                // does not count.
                return request.head.substr(0, request.head.find("\r\n")).find(root + info.path) != std::string::npos;
            })) << "no request to " << info.path;
        }
    }
    // The loop above finds calls without a row; comparing the sizes finds the reverse, a row left
    // over for a call no longer in the list or a second row for the same call.
    EXPECT_EQ(table.size(), backendCalls().size()) << "a row for a call the client does not make";
}

} // namespace
