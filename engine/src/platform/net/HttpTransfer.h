// One HTTP request as its caller and the HTTP worker share it: what to send, and what has
// arrived so far. The worker writes the answer in; the caller polls and reads it. Every
// field that both sides touch is read and written under one lock, so a poll sees a whole
// answer head and a read a consistent body.
#pragma once

#include "httpHeaderLines.h"

#include <cstddef>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class HttpResponseHead;

struct HttpRequestData {
    std::string url; // escaped, http or https
    bool post = false;
    std::string body;
    std::vector<HttpHeaderField> headers;
};

class HttpTransfer {
public:
    explicit HttpTransfer(HttpRequestData wanted) : request(std::move(wanted)) {}
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // ---- the caller's side ----
    int Poll(int* code, size_t* received, size_t* expected, std::vector<std::string>* headers);
    // The status once the request has ended, or CP_HTTP_RUNNING when timeoutMs passed first.
    int Wait(int timeoutMs);
    size_t Read(void* destination, size_t n);

    // ---- the worker's side ----
    // The head of the answer that the caller will see (a followed redirect's head never is).
    void Publish(const HttpResponseHead& head);
    // False, keeping nothing of the data, when the body would grow beyond kHttpMaxBodyBytes
    // or beyond the memory the system gives.
    bool Append(const char* data, size_t size);
    void Finish();
    // Logs the reason as the connection's failure; the data received stays readable. Nothing
    // happens once the request has ended.
    void Fail(const std::string& reason);

    const HttpRequestData request;

private:
    std::mutex lock;
    std::condition_variable ended;
    int status = 2; // CP_HTTP_RUNNING
    std::vector<char> transferredData;
    std::vector<std::string> responseHeaders;
    // The declared length, read as an integer: a double would round a long one. -1: none given,
    // or more digits than the head reader takes.
    int64_t dltotal = 0;
    int64_t responseCode = 0;
};
