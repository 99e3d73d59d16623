#include "ContentDownload.h"

#include "installArchive.h"

#include "core/formats/Preferences.h"
#include "platform/cp_log.h"
#include "platform/cp_thread.h"
#include "platform/cp_time.h"
#include "platform/net/cp_http.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// How long one wait for the answer lasts before the run looks whether it is to stop.
constexpr int kWaitSliceMs = 200;

// "Last-Modified: date" → "If-Modified-Since: date"; empty without a separator.
std::string ifModifiedSinceLine(const std::string& lastModifiedLine)
{
    const size_t colon = lastModifiedLine.find(':');
    if (colon == std::string::npos)
        return "";
    return "If-Modified-Since" + lastModifiedLine.substr(colon);
}

} // namespace

void ContentDownload::Start(const std::string& server, const std::string& liveFolder, Preferences& store)
{
    if (inProgress.load())
        return;
    if (thread.joinable())
        thread.join(); // the last run has ended
    inProgress.store(true);
    stopping.store(false);
    // A run with no display holds game time from here until the archive is installed, not only
    // while the request runs: the thread's start and the install would otherwise race the
    // frames, and the title would announce what came at another frame on a busy machine.
    cp_addAwaitedWork(1);
    // Without its thread nothing is fetched this time: the content already there stays.
    const std::string address = server + kind.archivePath;
    if (!cp_startThread(thread, "content download thread",
                        [this, address, liveFolder, &store] { Run(address, liveFolder, &store); })) {
        inProgress.store(false);
        cp_addAwaitedWork(-1);
    }
}

bool ContentDownload::TakeUpdated()
{
    if (!updated.load())
        return false;
    updated.store(false);
    return true;
}

void ContentDownload::Join()
{
    if (thread.joinable())
        thread.join();
}

void ContentDownload::Shutdown()
{
    stopping.store(true);
    Join();
}

bool ContentDownload::Fetch(const std::string& url, Preferences& store, std::string& body, std::string& lastModified)
{
    std::vector<std::string> headers;
    if (store.Exists(kind.lastModifiedKey)) {
        const std::string line = ifModifiedSinceLine(store.GetString(kind.lastModifiedKey));
        if (!line.empty())
            headers.push_back(line);
    }
    CP_HTTPREQUEST* request = cp_httpGet(url.c_str(), &headers);
    int status = request ? CP_HTTP_RUNNING : CP_HTTP_FAILED;
    while (status == CP_HTTP_RUNNING && !stopping.load())
        status = cp_httpWait(request, kWaitSliceMs);
    if (status == CP_HTTP_RUNNING) {
        cp_httpClose(request);
        return false;
    }
    int code = 0;
    size_t received = 0;
    std::vector<std::string> answerHeaders;
    cp_httpPoll(request, &code, &received, nullptr, &answerHeaders);
    if (status == CP_HTTP_FAILED) {
        cp_log("%s download: http error status code %i\n", kind.logName, code);
        cp_httpClose(request);
        return false;
    }
    cp_log("%s download http success status code %i\n", kind.logName, code);
    if (code < 200 || code > 299) {
        cp_httpClose(request);
        return false;
    }
    for (const std::string& line : answerHeaders)
        if (line.compare(0, std::strlen("Last-Modified:"), "Last-Modified:") == 0)
            lastModified = line;
    body.resize(received);
    body.resize(cp_httpRead(request, body.data(), received));
    cp_httpClose(request);
    return true;
}

void ContentDownload::Run(std::string url, std::string liveFolder, Preferences* store)
{
    // A download whose body or unpacking needs more memory than the system gives is one that
    // failed: nothing is installed, and it is fetched again next time.
    try {
        std::string body;
        std::string lastModified;
        if (Fetch(url, *store, body, lastModified)) {
            std::lock_guard<std::mutex> guard(lock);
            if (installContentArchive(body.data(), body.size(), liveFolder, &stopping)) {
                // The date is kept only for an archive that was installed, so a damaged one is
                // fetched again at the next start.
                if (!lastModified.empty())
                    store->SetString(kind.lastModifiedKey, lastModified.c_str(), true);
                updated.store(true);
            }
        }
    } catch (const std::bad_alloc&) {
        cp_log("%s download: more memory than there is; nothing is installed\n", kind.logName);
    }
    inProgress.store(false);
    cp_addAwaitedWork(-1);
}
