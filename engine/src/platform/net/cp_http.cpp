/*
 * Puts a handle in front of an HTTP transfer that a worker runs. Starting a request checks the
 * address, packs everything into an HttpTransfer and passes it to HttpWorker; the handle keeps a
 * share of that transfer. Polling, waiting and reading then go straight to the transfer, while
 * closing goes through the worker first.
 */
#include "cp_http.h"

#include "HttpTransfer.h"
#include "HttpWorker.h"
#include "webUrl.h"

#include "platform/cp_log.h"

#include <memory>

struct CP_HTTPREQUEST {
    // Shared ownership: deleting the handle drops one reference, so a transfer still held
    // elsewhere outlives it.
    std::shared_ptr<HttpTransfer> transfer;
};

namespace {

CP_HTTPREQUEST* start(const char* url, bool post, const void* body, size_t length,
                      const std::vector<std::string>* headers)
{
    HttpRequestData wanted;
    wanted.url = escapedUTF8StringFromCString(url);
    // The test sees the escaped text, which is the same string the transfer gets.
    if (!isWebUrl(wanted.url)) {
        // The address may carry query values; the log names the failure, not the address.
        cp_log("HTTP: a request was not started: the address is not an http or https URL\n");
        return nullptr;
    }
    wanted.post = post;
    // A POST with a null body or zero length still goes out, with an empty body.
    if (post && body && length > 0)
        wanted.body.assign(static_cast<const char*>(body), length);
    wanted.headers = parseHeaderLines(headers);
    auto request = std::make_unique<CP_HTTPREQUEST>();
    request->transfer = std::make_shared<HttpTransfer>(std::move(wanted));
    if (!HttpWorker::Start(request->transfer))
        return nullptr;
    // Ownership passes to the caller only once the worker has taken the transfer; on the failure
    // path above, the unique_ptr frees the handle.
    return request.release();
}

} // namespace

CP_HTTPREQUEST* cp_httpGet(const char* url, const std::vector<std::string>* headers)
{
    return start(url, false, nullptr, 0, headers);
}

CP_HTTPREQUEST* cp_httpPost(const char* url, const void* body, size_t length, const std::vector<std::string>* headers)
{
    return start(url, true, body, length, headers);
}

int cp_httpPoll(CP_HTTPREQUEST* request, int* code, size_t* received, size_t* expected,
                std::vector<std::string>* headers)
{
    // A null handle answers failed and leaves the outputs untouched.
    if (!request)
        return CP_HTTP_FAILED;
    return request->transfer->Poll(code, received, expected, headers);
}

int cp_httpWait(CP_HTTPREQUEST* request, int timeoutMs)
{
    if (!request)
        return CP_HTTP_FAILED;
    return request->transfer->Wait(timeoutMs);
}

size_t cp_httpRead(CP_HTTPREQUEST* request, void* destination, size_t n)
{
    if (!request || !destination)
        return 0;
    return request->transfer->Read(destination, n);
}

void cp_httpClose(CP_HTTPREQUEST* request)
{
    if (!request)
        return;
    HttpWorker::Cancel(request->transfer);
    delete request;
}

int cp_httpRunningRequests()
{
    return HttpWorker::Pending();
}

void cp_httpSetTimeout(int seconds)
{
    HttpWorker::SetTimeout(seconds);
}

void cp_httpShutdown(int timeoutMs)
{
    HttpWorker::Shutdown(timeoutMs);
}
