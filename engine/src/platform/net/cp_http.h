// Polled HTTP requests: a request starts with cp_httpGet or cp_httpPost and runs on the HTTP
// worker thread (libcurl) while the caller polls it with cp_httpPoll until it is no longer
// running; the body is then copied out with cp_httpRead and the request freed with
// cp_httpClose. A request belongs to the thread that started it: poll, read and close it from
// one thread at a time (any thread; the worker never calls back).
//
//     std::vector<std::string> headers = {"Content-Type: application/json"};
//     CP_HTTPREQUEST* request = cp_httpPost(url, body.data(), body.size(), &headers);
//     int code = 0;
//     size_t received = 0;
//     while (request && cp_httpPoll(request, &code, &received, nullptr, nullptr) == CP_HTTP_RUNNING)
//         cp_sleep(50);
//     std::string answer(received, '\0');
//     cp_httpRead(request, answer.data(), received);
//     cp_httpClose(request);
//
// What a request does:
// - The address is percent-escaped first (escapedUTF8StringFromCString, below): a URL with JSON in its query travels
//   escaped, and one whose components are escaped already passes unchanged. Only http and https
//   addresses start; any other gives a null request.
// - Header lines are "Name: value", split at the first ": " (the value keeps any further ": ");
//   a line without ": ", with a name that is not an HTTP token, or with a line break in it is
//   left out; a later line with the same name (in any case) replaces an earlier one.
// - An HTTP error status is no failure: the request finishes and the caller reads the code and
//   the error body. A code above 399 is written to the system console.
// - Redirects (301, 302, 303, 307, 308) are followed, at most kHttpMaxRedirects in a row, to
//   http and https addresses only. 303, and 301 or 302 after a POST, continue as a GET without
//   the body. The caller's header lines go along only while the redirect stays on the same
//   scheme, host and port; a POST that a 307 or 308 sends to another origin fails rather than
//   hand its body over. The caller sees the last answer's code, header lines and body only.
// - A request fails (CP_HTTP_FAILED, with the line "connection didFailWithError: ..." in the log)
//   when the transport fails, when nothing arrives for the time-out (60 s unless
//   cp_httpSetTimeout says otherwise) while connecting or waiting for data, when the whole
//   request, redirects included, has run kHttpDeadlineFactor times the time-out (a server that
//   trickles its answer slowly enough never lets it stay silent), when the answer's
//   body is longer than kHttpMaxBodyBytes or its head has more than kHttpMaxHeaderLines lines,
//   and when cp_httpShutdown ends it. What arrived until then stays readable.
// - There is no response cache: every request reaches the server, so a GET with an
//   "If-Modified-Since" line sees the server's own answer, 304 included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CP_HTTPREQUEST;

enum CP_HTTP_STATUS : int {
    CP_HTTP_FAILED = 0,
    CP_HTTP_RUNNING = 2,
    CP_HTTP_FINISHED = 3,
};

constexpr size_t kHttpMaxBodyBytes = size_t(32) << 20;
constexpr size_t kHttpMaxHeaderLines = 256;
constexpr int kHttpMaxRedirects = 10;
constexpr int kHttpDefaultTimeoutSeconds = 60;
constexpr int kHttpDeadlineFactor = 2;

// Null when the address is not an http or https URL or the worker cannot run.
CP_HTTPREQUEST* cp_httpGet(const char* url, const std::vector<std::string>* headers);
// The body is copied before the call returns; it may be null when length is 0.
CP_HTTPREQUEST* cp_httpPost(const char* url, const void* body, size_t length, const std::vector<std::string>* headers);

// The request's status. Every output may be null: the response code (0 until an answer
// arrived), the body bytes received so far, the expected body length (0 when the answer gives
// none) and, appended to the list (every call appends all of them again), one "Name: value"
// line per field of the answer's head, white space trimmed, repeated fields joined by ", ".
int cp_httpPoll(CP_HTTPREQUEST* request, int* code, size_t* received, size_t* expected,
                std::vector<std::string>* headers);
// Blocks until the request has ended or timeoutMs have passed, whichever comes first, and
// answers its status then: a thread that only waits for the answer need not poll.
int cp_httpWait(CP_HTTPREQUEST* request, int timeoutMs);
// Copies min(n, bytes received) bytes from the start of the body; reading consumes nothing.
size_t cp_httpRead(CP_HTTPREQUEST* request, void* destination, size_t n);
// Cancels the request when it still runs and frees it. Null is allowed.
void cp_httpClose(CP_HTTPREQUEST* request);

// How many requests are running: started and not yet ended (closed ones no longer count).
int cp_httpRunningRequests();

// The time-out of requests started from now on, in whole seconds (at least 1); their deadline
// is kHttpDeadlineFactor times as long.
void cp_httpSetTimeout(int seconds);

// Ends every running request (they fail) and stops the worker thread, waiting for it at most
// timeoutMs; a worker still stuck in the network after that is left to finish on its own. A
// later request starts a new worker. The shell calls this at exit.
void cp_httpShutdown(int timeoutMs = 2000);

// The URL as it goes on the wire: UTF-8 bytes that may not stand in a URL (controls, space,
// non-ASCII, and " < > \ ^ ` { | }) become %XX with upper-case digits; the reserved
// characters (: / ? # [ ] @ ! $ & ' ( ) * + , ; =), letters, digits, - . _ ~ and every "%"
// that begins an escape stay as they are. The escaping of the platform's URL strings.
std::string escapedUTF8StringFromCString(const char* text);
