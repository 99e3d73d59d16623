// The match viewer's reads against the real backend server (the test run's "backend" fixture):
// a user's matches found with the master key the developer types, and each failure with the
// text the window shows, none of which leaves a session behind. Sorting and the JSON reading
// need no server.
#include "BackendEnv.h"
#include "BackendWait.h"
#include "OnlineFixture.h"

#include "gamedebug/matchViewer.h"

#include <boost/property_tree/ptree.hpp>

#include <random>
#include <sys/stat.h>

namespace {

// Fills the prefix up to 12 characters, so "va" gets ten random ones and does not meet users
// already on the server. A prefix of 12 or more comes back unchanged.
std::string viewerUniqueName(const char* prefix)
{
    // Static, so the generator is seeded once and later calls go on in the same sequence instead
    // of starting anew.
    static std::mt19937_64 random{std::random_device{}()};
    std::string name = prefix;
    while (name.size() < 12)
        name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    return name;
}

// Gives each player name a folder of its own, where client() lets the service keep its files and
// hasSessionFile() looks for a session.
class MatchViewerServerTest : public OnlineFixture {
protected:
    std::map<std::string, std::string> env = readBackendEnv();

    void SetUp() override
    {
        OnlineFixture::SetUp();
        // A missing entry reads as an empty string and fails here too. A fatal failure in SetUp
        // keeps the test's body from running.
        ASSERT_FALSE(env["KELVADOR_BACKEND_URL"].empty()) << "no backend: KELVADOR_BACKEND_DIR/env";
    }

    // An empty `url` means the backend's own address; another one replaces only that, while the
    // status address and the keys stay. Two clients with the same player name share a folder, as
    // mkdir leaves an existing one alone.
    std::unique_ptr<ParseOnlineService> client(const std::string& player, const std::string& url = "")
    {
        const std::string folder = folders.Save("backend-" + player);
        ::mkdir(folder.c_str(), 0700);
        return std::make_unique<ParseOnlineService>(url.empty() ? env["KELVADOR_BACKEND_URL"] : url,
                                                    env["KELVADOR_BACKEND_STATUS_URL"], env["KELVADOR_BACKEND_APP_ID"],
                                                    env["KELVADOR_BACKEND_REST_KEY"], "kelvador_hd", 2, 7, 3, folder);
    }

    std::unique_ptr<ParseOnlineService> signUp(const std::string& player, const std::string& name)
    {
        auto service = client(player);
        const auto created = runCommand(*service, InternetMatchMaker::CREATE_ACCOUNT,
                                        {{"username", name}, {"password", "pw-" + name}, {"email", name + "@example.org"}});
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this function has to
        // return the service. The answer itself is tested before its message is read.
        EXPECT_TRUE(created && created->success) << (created ? created->message : "no answer");
        return service;
    }

    // The path has to match the folder that client() builds from the same player name.
    bool hasSessionFile(const std::string& player)
    {
        struct stat info;
        return ::stat(folders.Save("backend-" + player + "/session.json").c_str(), &info) == 0;
    }
};

TEST_F(MatchViewerServerTest, TheMasterKeyFindsAUsersMatchesWithoutLoggingIn)
{
    const std::string annName = viewerUniqueName("va"), bobName = viewerUniqueName("vb"),
                      cyName = viewerUniqueName("vc");
    auto ann = signUp("ann", annName);
    auto bob = signUp("bob", bobName);
    auto cy = signUp("cy", cyName);
    // The order of the two invitations matters: Ann's match is made first and Cy's second, so
    // newest first puts Cy at index 0 below.
    ASSERT_TRUE(runCommand(*bob, InternetMatchMaker::INVITE, {{"username", annName}})->success);
    ASSERT_TRUE(runCommand(*bob, InternetMatchMaker::INVITE, {{"username", cyName}})->success);

    auto viewer = client("viewer");
    const MatchViewerSearch search = matchViewerFindMatches(*viewer, bobName, env["KELVADOR_BACKEND_MASTER_KEY"]);
    EXPECT_EQ(search.error, "");
    // Stops the test on another count, because the checks below index both elements.
    ASSERT_EQ(search.matches.size(), 2u);
    // Newest first, each as Bob sees it.
    EXPECT_EQ(search.matches[0].getOpponentString("username", ""), cyName);
    EXPECT_EQ(search.matches[1].getOpponentString("username", ""), annName);
    EXPECT_EQ(search.matches[0].opponentId, cy->getUserId());
    EXPECT_FALSE(search.matches[0].localIsPlayer1) << "the invited player is the first";
    EXPECT_EQ(search.matches[0].turn, 0);

    // The search ran on a client that never logged in, and it must leave it that way, in memory
    // and on disk.
    EXPECT_FALSE(viewer->isLoggedIn());
    EXPECT_FALSE(hasSessionFile("viewer"));
    EXPECT_FALSE(logHas(env["KELVADOR_BACKEND_MASTER_KEY"])) << "the key stays out of the log";
}

// A name with a blank, an ampersand and a quote reaches the server as one exact name, which no
// user has: with any of them unescaped the query would break and the server answer an error.
TEST_F(MatchViewerServerTest, EachFailureSaysWhatWentWrongAndOpensNoSession)
{
    const std::string name = viewerUniqueName("vf");
    // Only the account on the server is needed, so the returned service is dropped at once.
    signUp("user", name);
    const std::string key = env["KELVADOR_BACKEND_MASTER_KEY"];
    // Each row departs from a working search in one thing: the key, the name or the address. The
    // wrong key keeps the length and the tail of the real one and differs in its first five
    // characters at most; substr(5) needs a key of at least five. An empty url selects the
    // backend's address in client().
    const struct {
        const char* what;
        std::string url, username, key, error;
    } cases[] = {
        {"a wrong key", "", name, "wrong" + key.substr(5), "Invalid master key."},
        {"no key", "", name, "", "Invalid master key."},
        {"an unknown user", "", "no one & \"" + name + "\"", key, "Invalid user."},
        {"a server that is down", "http://127.0.0.1:1/parse", name, key, "Error connecting to server."},
    };
    int player = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, viewer0 to viewer3, so a session file left by one case
        // cannot be taken for another's.
        const std::string folder = "viewer" + std::to_string(player++);
        auto viewer = client(folder, c.url);
        const MatchViewerSearch search = matchViewerFindMatches(*viewer, c.username, c.key);
        EXPECT_EQ(search.error, c.error);
        EXPECT_TRUE(search.matches.empty());
        EXPECT_FALSE(viewer->isLoggedIn());
        EXPECT_FALSE(hasSessionFile(folder));
    }
    EXPECT_FALSE(logHas(key));
}

// Sets just the fields that the sort columns are checked on; the others keep their defaults.
InternetMatch viewerMatch(const char* id, const char* opponent, int turn, const char* updated)
{
    InternetMatch match;
    match.id = id;
    match.putOpponentString("username", opponent);
    match.turn = turn;
    match.lastCommittedAt = updated;
    return match;
}

// Every column sorts in both directions; the turn as a number, the texts byte by byte.
TEST(MatchViewerSort, EachColumnSortsBothWays)
{
    // The values tell a wrong comparison apart. Turns 3, 9, 10 give "cab", while as text "10"
    // would come first and give "bca". Byte order puts the capitals of "Bob" and "Zed" before
    // "amy", giving "cba", while ignoring case would give "acb".
    const std::vector<InternetMatch> matches = {viewerMatch("b", "Zed", 10, "2026-01-02"),
                                                viewerMatch("a", "amy", 9, "2026-01-03"),
                                                viewerMatch("c", "Bob", 3, "2026-01-01")};
    // `ids` is the expected order, written as the one-letter ids joined together.
    const struct {
        MatchViewerColumn column;
        bool descending;
        const char* ids;
    } cases[] = {
        {MATCH_VIEWER_ID, false, "abc"},        {MATCH_VIEWER_ID, true, "cba"},
        {MATCH_VIEWER_OPPONENT, false, "cba"},  {MATCH_VIEWER_OPPONENT, true, "abc"},
        {MATCH_VIEWER_TURN, true, "bac"},       {MATCH_VIEWER_TURN, false, "cab"},
        {MATCH_VIEWER_UPDATED_AT, false, "cba"}, {MATCH_VIEWER_UPDATED_AT, true, "abc"},
    };
    for (const auto& c : cases) {
        // A fresh copy, so each case starts from the same order b, a, c and not from the previous
        // result.
        std::vector<InternetMatch> sorted = matches;
        matchViewerSort(sorted, c.column, c.descending);
        std::string ids;
        for (const InternetMatch& match : sorted)
            ids += match.id;
        EXPECT_EQ(ids, c.ids) << int(c.column) << " " << c.descending;
    }
}

TEST(MatchViewerJson, TheFirstResultOrTheWholeAnswer)
{
    // With `true` the first element of the list is returned in place of the answer around it, so
    // u1 is found and u2 is not looked at.
    EXPECT_EQ(matchViewerParseJson(R"({"results":[{"objectId":"u1"},{"objectId":"u2"}]})", true)
                  .get<std::string>("objectId", ""),
              "u1");
    // The list is also found under the key "result".
    EXPECT_EQ(matchViewerParseJson(R"({"result":[{"objectId":"u3"}]})", true).get<std::string>("objectId", ""), "u3");
    // No element: the whole answer, whose empty "results" tells an unknown user.
    const auto none = matchViewerParseJson(R"({"results":[]})", true);
    EXPECT_NE(none.find("results"), none.not_found());
    // An answer without a list comes back whole as well, which keeps the server's error code
    // readable.
    EXPECT_EQ(matchViewerParseJson(R"({"code":119,"error":"x"})", true).get<int>("code", 0), 119);
    // Text that is not JSON gives an empty tree and no exception, and so does no text at all.
    EXPECT_TRUE(matchViewerParseJson("<html>busy</html>", true).empty());
    EXPECT_TRUE(matchViewerParseJson("", false).empty());
}

} // namespace
