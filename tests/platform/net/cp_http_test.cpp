// HTTP requests against a real server of our own (httpTestServer.py) on 127.0.0.1, on a port
// the system picks, so that several test runs can share the machine.
#include "platform/net/cp_http.h"

#include "platform/cp_time.h"
#include "support/BackgroundProgram.h"
#include "support/TempFolders.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Debian's own interpreter where there is one: a version manager's shim on the PATH can take
// seconds to start on a busy machine.
std::string python()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

struct Answer {
    int status = -1;
    int code = 0;
    size_t received = 0;
    size_t expected = 0;
    std::vector<std::string> headers;
    std::string body;
};

// Polls until the request ends (a test that never ends meets the suite's time limit) and
// closes it.
Answer finish(CP_HTTPREQUEST* request)
{
    Answer answer;
    if (!request)
        return answer;
    while ((answer.status = cp_httpPoll(request, nullptr, nullptr, nullptr, nullptr)) == CP_HTTP_RUNNING)
        cp_sleep(5);
    cp_httpPoll(request, &answer.code, &answer.received, &answer.expected, &answer.headers);
    answer.body.resize(answer.received);
    answer.body.resize(cp_httpRead(request, answer.body.data(), answer.received));
    cp_httpClose(request);
    return answer;
}

bool hasLine(const std::string& text, const std::string& line)
{
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

bool hasHeader(const std::vector<std::string>& headers, const std::string& line)
{
    for (const std::string& h : headers)
        if (h == line)
            return true;
    return false;
}

class Http : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The requests go straight to the loopback server, whatever proxy the machine names.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        server = new BackgroundProgram(python(), {HTTP_TEST_SERVER});
        port = server->FirstLine(60000);
    }
    static void TearDownTestSuite()
    {
        cp_httpShutdown();
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(port.empty()) << "the test server did not start";
        cp_httpSetTimeout(kHttpDefaultTimeoutSeconds);
    }

    static std::string Url(const std::string& path) { return "http://127.0.0.1:" + port + path; }
    // The same server under another name: another origin.
    static std::string OtherOrigin(const std::string& path) { return "http://localhost:" + port + path; }

    TempFolders folders;
    static BackgroundProgram* server;
    static std::string port;
};

BackgroundProgram* Http::server = nullptr;
std::string Http::port;

TEST_F(Http, GetSendsTheHeaderLinesAsSplitAtTheFirstSeparator)
{
    const std::vector<std::string> headers = {
        "X-Plain: one",
        "X-Colon: a: b: c", // the value keeps everything after the first ": "
        "X-Later: early",
        "x-later: late",              // a later line of the same name replaces the value
        "X-Empty: ",                  // an empty value is still sent
        "NoSeparator",                // no ": ": left out
        "X-Smuggled: a\r\nX-Evil: b", // a line break would add a header of its own
        "Bad Name: value",            // not a token
    };
    const Answer a = finish(cp_httpGet(Url("/echo?q=1").c_str(), &headers));
    ASSERT_EQ(a.status, CP_HTTP_FINISHED);
    EXPECT_EQ(a.code, 200);
    EXPECT_TRUE(hasLine(a.body, "method: GET")) << a.body;
    EXPECT_TRUE(hasLine(a.body, "path: /echo?q=1")) << a.body;
    EXPECT_TRUE(hasLine(a.body, "header X-Plain: one")) << a.body;
    EXPECT_TRUE(hasLine(a.body, "header X-Colon: a: b: c")) << a.body;
    EXPECT_TRUE(hasLine(a.body, "header X-Later: late")) << a.body;
    EXPECT_EQ(a.body.find("early"), std::string::npos) << a.body;
    EXPECT_TRUE(hasLine(a.body, "header X-Empty: ")) << a.body;
    for (const char* absent : {"NoSeparator", "X-Smuggled", "X-Evil", "Bad Name"})
        EXPECT_EQ(a.body.find(absent), std::string::npos) << absent << "\n" << a.body;
    EXPECT_EQ(a.expected, a.body.size());
    EXPECT_TRUE(hasHeader(a.headers, "Content-Type: text/plain"));
}

TEST_F(Http, PostSendsTheBodyBytesAsTheyAre)
{
    const std::string body("{\"a\": 1}\0binary\xff", 16);
    const std::vector<std::string> headers = {"Content-Type: application/json"};
    const Answer a = finish(cp_httpPost(Url("/echo").c_str(), body.data(), body.size(), &headers));
    ASSERT_EQ(a.status, CP_HTTP_FINISHED);
    EXPECT_EQ(a.code, 200);
    EXPECT_TRUE(hasLine(a.body, "method: POST")) << a.body;
    EXPECT_TRUE(hasLine(a.body, "header Content-Type: application/json")) << a.body;
    EXPECT_EQ(a.body.substr(a.body.size() - body.size()), body);
    EXPECT_EQ(a.body.find("Expect"), std::string::npos) << a.body;

    const Answer empty = finish(cp_httpPost(Url("/echo").c_str(), nullptr, 0, nullptr));
    EXPECT_EQ(empty.status, CP_HTTP_FINISHED);
    EXPECT_TRUE(hasLine(empty.body, "method: POST")) << empty.body;
}

// An error status is an answer, not a failure: the caller reads the code and the error body.
TEST_F(Http, StatusCodesFinishWithTheirBodies)
{
    const struct {
        const char* path;
        int code;
        const char* body;
    } cases[] = {
        {"/status/201", 201, "error body 201"}, {"/status/400", 400, "error body 400"},
        {"/status/404", 404, "error body 404"}, {"/status/500", 500, "error body 500"},
        {"/status/503", 503, "error body 503"}, {"/no/such/route", 404, "no such route"},
    };
    for (const auto& c : cases) {
        const Answer a = finish(cp_httpGet(Url(c.path).c_str(), nullptr));
        EXPECT_EQ(a.status, CP_HTTP_FINISHED) << c.path;
        EXPECT_EQ(a.code, c.code) << c.path;
        EXPECT_EQ(a.body, c.body) << c.path;
    }
}

// There is no cache between the caller and the server: the server's 304 reaches the caller.
TEST_F(Http, IfModifiedSinceGetsTheServersOwnAnswer)
{
    const Answer fresh = finish(cp_httpGet(Url("/modified").c_str(), nullptr));
    EXPECT_EQ(fresh.code, 200);
    EXPECT_TRUE(hasHeader(fresh.headers, "Last-Modified: Wed, 01 Jan 2025 00:00:00 GMT"));
    const std::vector<std::string> since = {"If-Modified-Since: Wed, 01 Jan 2025 00:00:00 GMT"};
    const Answer notModified = finish(cp_httpGet(Url("/modified").c_str(), &since));
    EXPECT_EQ(notModified.status, CP_HTTP_FINISHED);
    EXPECT_EQ(notModified.code, 304);
    EXPECT_EQ(notModified.received, 0u);
}

TEST_F(Http, TheAnswersHeadArrivesAsTrimmedLinesOncePerPoll)
{
    CP_HTTPREQUEST* request = cp_httpGet(Url("/headers").c_str(), nullptr);
    ASSERT_NE(request, nullptr);
    while (cp_httpPoll(request, nullptr, nullptr, nullptr, nullptr) == CP_HTTP_RUNNING)
        cp_sleep(5);
    std::vector<std::string> lines;
    cp_httpPoll(request, nullptr, nullptr, nullptr, &lines);
    const size_t once = lines.size();
    cp_httpPoll(request, nullptr, nullptr, nullptr, &lines);
    EXPECT_EQ(lines.size(), 2 * once); // every poll appends them all again
    cp_httpClose(request);
    EXPECT_TRUE(hasHeader(lines, "X-Twice: first, second"));
    EXPECT_TRUE(hasHeader(lines, "X-Colon: a: b: c"));
    EXPECT_TRUE(hasHeader(lines, "X-Spaced: padded"));
    EXPECT_TRUE(hasHeader(lines, "Content-Length: 2"));
}

TEST_F(Http, ReadsCopyFromTheStartAndConsumeNothing)
{
    CP_HTTPREQUEST* request = cp_httpGet(Url("/status/404").c_str(), nullptr);
    ASSERT_NE(request, nullptr);
    while (cp_httpPoll(request, nullptr, nullptr, nullptr, nullptr) == CP_HTTP_RUNNING)
        cp_sleep(5);
    char first[64] = {}, second[4] = {};
    EXPECT_EQ(cp_httpRead(request, first, sizeof first), 14u); // only what arrived
    EXPECT_EQ(std::string(first), "error body 404");
    EXPECT_EQ(cp_httpRead(request, second, sizeof second), 4u);
    EXPECT_EQ(std::string(second, 4), "erro");
    cp_httpClose(request);
}

TEST_F(Http, AnAnswerWithoutLengthExpectsZero)
{
    const Answer a = finish(cp_httpGet(Url("/nolength").c_str(), nullptr));
    EXPECT_EQ(a.status, CP_HTTP_FINISHED);
    EXPECT_EQ(a.body, "until the end");
    EXPECT_EQ(a.expected, 0u);
}

TEST_F(Http, RedirectsAreFollowedAsFarAsTheyAreSafe)
{
    const std::vector<std::string> secret = {"X-Session: s3cret"};
    const std::string body = "the body";
    struct Case {
        const char* what;
        bool post;
        std::string url;
        int status;
        const char* method; // of the last leg; null when the request fails
        bool keepsHeaders;
        bool keepsBody;
    };
    const Case cases[] = {
        {"301 GET", false, Url("/redirect/301?to=/echo"), CP_HTTP_FINISHED, "GET", true, false},
        {"302 GET", false, Url("/redirect/302?to=/echo"), CP_HTTP_FINISHED, "GET", true, false},
        {"303 POST becomes GET", true, Url("/redirect/303?to=/echo"), CP_HTTP_FINISHED, "GET", true, false},
        {"302 POST becomes GET", true, Url("/redirect/302?to=/echo"), CP_HTTP_FINISHED, "GET", true, false},
        {"307 POST stays POST", true, Url("/redirect/307?to=/echo"), CP_HTTP_FINISHED, "POST", true, true},
        {"308 POST stays POST", true, Url("/redirect/308?to=/echo"), CP_HTTP_FINISHED, "POST", true, true},
        {"other origin drops the headers", false, Url("/redirect/302?to=" + OtherOrigin("/echo")), CP_HTTP_FINISHED,
         "GET", false, false},
        {"307 POST to another origin", true, Url("/redirect/307?to=" + OtherOrigin("/echo")), CP_HTTP_FAILED, nullptr,
         false, false},
        {"a loop", false, Url("/loop"), CP_HTTP_FAILED, nullptr, false, false},
        {"not http", false, Url("/redirect/302?to=file:///etc/passwd"), CP_HTTP_FAILED, nullptr, false, false},
    };
    for (const Case& c : cases) {
        const Answer a = finish(c.post ? cp_httpPost(c.url.c_str(), body.data(), body.size(), &secret)
                                       : cp_httpGet(c.url.c_str(), &secret));
        ASSERT_EQ(a.status, c.status) << c.what;
        if (!c.method) {
            EXPECT_EQ(a.code, 0) << c.what; // no redirect's answer is ever shown
            continue;
        }
        EXPECT_EQ(a.code, 200) << c.what;
        EXPECT_TRUE(hasLine(a.body, std::string("method: ") + c.method)) << c.what << "\n" << a.body;
        EXPECT_EQ(hasLine(a.body, "header X-Session: s3cret"), c.keepsHeaders) << c.what << "\n" << a.body;
        EXPECT_EQ(a.body.size() >= body.size() && a.body.substr(a.body.size() - body.size()) == body, c.keepsBody)
            << c.what << "\n"
            << a.body;
        EXPECT_EQ(a.body.find("moved"), std::string::npos) << c.what; // the redirect's own body is not kept
    }
}

TEST_F(Http, OnlyHttpAndHttpsAddressesStart)
{
    for (const char* url : {"", "ftp://127.0.0.1/x", "file:///etc/passwd", "javascript:alert(1)", "http://",
                            "127.0.0.1/echo", "gopher://127.0.0.1:70/"})
        EXPECT_EQ(cp_httpGet(url, nullptr), nullptr) << url;
    EXPECT_EQ(cp_httpGet(nullptr, nullptr), nullptr);
    EXPECT_EQ(cp_httpPoll(nullptr, nullptr, nullptr, nullptr, nullptr), CP_HTTP_FAILED);
    cp_httpClose(nullptr);
}

// The address is escaped before it goes out: JSON in a query reaches the server escaped.
TEST_F(Http, TheAddressIsEscapedOnTheWire)
{
    const Answer a = finish(cp_httpGet(Url("/echo?where={\"name\": \"Ann\"}&x=a b").c_str(), nullptr));
    ASSERT_EQ(a.status, CP_HTTP_FINISHED);
    EXPECT_TRUE(hasLine(a.body, "path: /echo?where=%7B%22name%22:%20%22Ann%22%7D&x=a%20b")) << a.body;
}

TEST_F(Http, TransportFailuresKeepWhatArrived)
{
    // A length the connection never delivers: the request fails with the bytes it got.
    const Answer cut = finish(cp_httpGet(Url("/declared?length=1000").c_str(), nullptr));
    EXPECT_EQ(cut.status, CP_HTTP_FAILED);
    EXPECT_EQ(cut.code, 200);
    EXPECT_EQ(cut.body, "short");
    // Nobody listens on the port the server had before it: refused.
    BackgroundProgram closed(python(), {"-c", "import socket; s = socket.socket(); s.bind(('127.0.0.1', 0)); "
                                               "print(s.getsockname()[1], flush=True)"});
    const std::string unused = closed.FirstLine(60000);
    ASSERT_FALSE(unused.empty());
    closed.Wait(10);
    const Answer refused = finish(cp_httpGet(("http://127.0.0.1:" + unused + "/").c_str(), nullptr));
    EXPECT_EQ(refused.status, CP_HTTP_FAILED);
    EXPECT_EQ(refused.code, 0);
}

// The time-out leaves a busy machine's server seconds to send the stalled answer's head; both
// requests wait side by side.
TEST_F(Http, ASilentServerEndsAtTheTimeout)
{
    cp_httpSetTimeout(5);
    CP_HTTPREQUEST* silentRequest = cp_httpGet(Url("/silent").c_str(), nullptr);
    CP_HTTPREQUEST* stalledRequest = cp_httpGet(Url("/stall").c_str(), nullptr);
    const Answer silent = finish(silentRequest);
    EXPECT_EQ(silent.status, CP_HTTP_FAILED);
    EXPECT_EQ(silent.code, 0);
    // A body that stops half way counts the same.
    const Answer stalled = finish(stalledRequest);
    EXPECT_EQ(stalled.status, CP_HTTP_FAILED);
    EXPECT_EQ(stalled.code, 200);
    EXPECT_EQ(stalled.body, "0123456789");
}

// A server that sends a byte now and then is never silent for the time-out: the request's
// deadline ends it all the same, with what arrived.
TEST_F(Http, ATricklingServerEndsAtTheDeadline)
{
    cp_httpSetTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    const Answer trickled = finish(cp_httpGet(Url("/trickle").c_str(), nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(trickled.status, CP_HTTP_FAILED);
    EXPECT_EQ(trickled.code, 200);
    EXPECT_FALSE(trickled.body.empty());
    EXPECT_EQ(trickled.body, std::string(trickled.body.size(), 'x'));
}

// A request stuck on a server that never answers does not hold the shutdown up: it ends
// within the shutdown's bound, long before its own minute, and fails.
TEST_F(Http, ShutdownDoesNotWaitForASilentServer)
{
    CP_HTTPREQUEST* request = cp_httpGet(Url("/silent").c_str(), nullptr);
    ASSERT_NE(request, nullptr);
    cp_sleep(200); // connected and waiting for the answer
    const auto start = std::chrono::steady_clock::now();
    cp_httpShutdown(2000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(cp_httpPoll(request, nullptr, nullptr, nullptr, nullptr), CP_HTTP_FAILED);
    cp_httpClose(request);
    // A later request starts the worker again.
    EXPECT_EQ(finish(cp_httpGet(Url("/status/201").c_str(), nullptr)).code, 201);
}

// A wait returns when the request ends, however long it was allowed, or when its time is up.
TEST_F(Http, AWaitEndsWithTheRequestOrItsTime)
{
    CP_HTTPREQUEST* silent = cp_httpGet(Url("/silent").c_str(), nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cp_httpWait(silent, 150), CP_HTTP_RUNNING);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    cp_httpClose(silent);

    CP_HTTPREQUEST* quick = cp_httpGet(Url("/status/204").c_str(), nullptr);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(cp_httpWait(quick, 60000), CP_HTTP_FINISHED);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(30));
    EXPECT_EQ(cp_httpWait(quick, 0), CP_HTTP_FINISHED) << "an ended request answers at once";
    cp_httpClose(quick);
    EXPECT_EQ(cp_httpWait(nullptr, 10), CP_HTTP_FAILED);
}

TEST_F(Http, ClosingARunningRequestCancelsIt)
{
    for (int i = 0; i < 8; ++i)
        cp_httpClose(cp_httpGet(Url("/silent").c_str(), nullptr));
    EXPECT_EQ(finish(cp_httpGet(Url("/status/201").c_str(), nullptr)).code, 201);
}

// The running count is what a run with no display waits on before it moves game time on: it
// must come back to zero when requests end, however they end, or such a run would stand still.
TEST_F(Http, TheRunningCountFollowsRequestsToTheirEnd)
{
    const auto settlesAt = [](int count) {
        for (int i = 0; i < 5000 && cp_httpRunningRequests() != count; ++i)
            cp_sleep(2);
        return cp_httpRunningRequests();
    };
    EXPECT_EQ(cp_httpRunningRequests(), 0);
    EXPECT_EQ(cp_httpGet("ftp://127.0.0.1/", nullptr), nullptr);
    EXPECT_EQ(cp_httpRunningRequests(), 0) << "a request that never started";

    CP_HTTPREQUEST* silent = cp_httpGet(Url("/silent").c_str(), nullptr);
    EXPECT_EQ(cp_httpRunningRequests(), 1);
    EXPECT_EQ(finish(cp_httpGet(Url("/status/201").c_str(), nullptr)).code, 201);
    EXPECT_EQ(settlesAt(1), 1) << "a finished request";
    EXPECT_EQ(finish(cp_httpGet("http://127.0.0.1:1/", nullptr)).status, CP_HTTP_FAILED);
    EXPECT_EQ(settlesAt(1), 1) << "a failed request";
    cp_httpClose(silent);
    EXPECT_EQ(settlesAt(0), 0) << "a closed request";

    silent = cp_httpGet(Url("/silent").c_str(), nullptr);
    cp_httpShutdown(2000);
    EXPECT_EQ(cp_httpRunningRequests(), 0) << "a request ended by the shutdown";
    cp_httpClose(silent);
}

TEST_F(Http, BodiesBeyondTheLimitAreRefused)
{
    const std::string limit = std::to_string(kHttpMaxBodyBytes);
    const std::string over = std::to_string(kHttpMaxBodyBytes + 1);
    const Answer atLimit = finish(cp_httpGet(Url("/big?bytes=" + limit).c_str(), nullptr));
    EXPECT_EQ(atLimit.status, CP_HTTP_FINISHED);
    EXPECT_EQ(atLimit.received, kHttpMaxBodyBytes);
    // Refused by its declared length before a byte is kept ...
    const Answer declared = finish(cp_httpGet(Url("/big?bytes=" + over).c_str(), nullptr));
    EXPECT_EQ(declared.status, CP_HTTP_FAILED);
    EXPECT_EQ(declared.received, 0u);
    // ... or, sent without a length, when it grows past the limit.
    const Answer chunked = finish(cp_httpGet(Url("/big?length=0&bytes=" + over).c_str(), nullptr));
    EXPECT_EQ(chunked.status, CP_HTTP_FAILED);
    EXPECT_LE(chunked.received, kHttpMaxBodyBytes);
    EXPECT_NE(
        readTextFile(folders.Save("log.txt")).find("connection didFailWithError: the answer's body is longer than"),
        std::string::npos);
}

TEST(UrlEscape, EscapesWhatMayNotStandInAUrl)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://h/a b", "http://h/a%20b"},
        {"http://h/?w={\"k\":\"v\"}", "http://h/?w=%7B%22k%22:%22v%22%7D"},
        {"http://h/<>\\^`|", "http://h/%3C%3E%5C%5E%60%7C"},
        {"http://h/caf\xc3\xa9", "http://h/caf%C3%A9"},
        {"http://h/\x01\x7f", "http://h/%01%7F"},
        {"http://u@h:80/p;q?a=1&b=2#f", "http://u@h:80/p;q?a=1&b=2#f"}, // reserved characters stay
        {"http://h/-._~!$&'()*+,[]", "http://h/-._~!$&'()*+,[]"},
        {"http://h/a%20b%7e", "http://h/a%20b%7e"}, // escapes already made stay
        {"http://h/100%", "http://h/100%25"},       // a lone % does not
        {"http://h/%zz%4", "http://h/%25zz%254"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapedUTF8StringFromCString(c.in), c.out) << c.in;
    EXPECT_EQ(escapedUTF8StringFromCString(nullptr), "");
}

} // namespace
