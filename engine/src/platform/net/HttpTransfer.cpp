/*
 * Keeps the state of one request under a mutex, with a condition variable for callers that block.
 * The worker publishes the head, appends body pieces and then ends the request by Finish or Fail;
 * the first ending stands, since both change the status only while it is running. Callers get
 * copies, so the worker can go on writing.
 */
#include "HttpTransfer.h"

#include "HttpResponseHead.h"
#include "cp_http.h"

#include "platform/cp_log.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>

int HttpTransfer::Poll(int* code, size_t* received, size_t* expected, std::vector<std::string>* headers)
{
    std::lock_guard<std::mutex> guard(lock);
    if (code)
        *code = int(responseCode);
    if (received)
        *received = transferredData.size();
    // Zero stands for an unknown length as well as an empty body; -1 from the head lands here too.
    if (expected)
        *expected = dltotal > 0 && uint64_t(dltotal) <= SIZE_MAX ? size_t(dltotal) : 0;
    if (headers)
        headers->insert(headers->end(), responseHeaders.begin(), responseHeaders.end());
    return status;
}

int HttpTransfer::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock);
    // The predicate makes an already ended request return at once and ignores spurious wakeups.
    ended.wait_for(guard, std::chrono::milliseconds(std::max(timeoutMs, 0)), [this] { return status != 2; });
    return status;
}

size_t HttpTransfer::Read(void* destination, size_t n)
{
    std::lock_guard<std::mutex> guard(lock);
    // Copies from the start of the body and consumes nothing, so a later Read returns the same
    // bytes again.
    const size_t count = std::min(n, transferredData.size());
    if (count > 0)
        std::memcpy(destination, transferredData.data(), count);
    return count;
}

void HttpTransfer::Publish(const HttpResponseHead& head)
{
    const int code = head.Code();
    if (code > 399)
        cp_consolePrintf("HTTP error %d %s\n", code, httpStatusText(code));
    std::lock_guard<std::mutex> guard(lock);
    responseHeaders = head.Lines();
    dltotal = head.ContentLength();
    responseCode = code;
}

bool HttpTransfer::Append(const char* data, size_t size)
{
    std::lock_guard<std::mutex> guard(lock);
    // The buffer never exceeds the limit, so this difference cannot wrap, as size plus the length
    // might.
    if (size > kHttpMaxBodyBytes - transferredData.size())
        return false;
    // Called from inside the HTTP library, which no exception may cross.
    try {
        transferredData.insert(transferredData.end(), data, data + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void HttpTransfer::Finish()
{
    std::lock_guard<std::mutex> guard(lock);
    if (status == CP_HTTP_RUNNING)
        status = CP_HTTP_FINISHED;
    ended.notify_all();
}

void HttpTransfer::Fail(const std::string& reason)
{
    std::lock_guard<std::mutex> guard(lock);
    if (status != CP_HTTP_RUNNING)
        return;
    // Said before the failure is seen: the caller that sees it may go on to end the program,
    // its log folder with it, and the line must not come after.
    cp_log("connection didFailWithError: %s\n", reason.c_str());
    status = CP_HTTP_FAILED;
    ended.notify_all();
}
