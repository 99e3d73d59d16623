/*
 * Runs the HTTP transfers on one thread around a curl multi handle. Start and Cancel only queue
 * work under the worker's mutex and wake the thread; runWorker takes the queues, starts or drops
 * hops, lets curl move data through onHeader and onData into the HttpTransfer, and hands finished
 * legs to endLeg. Redirects are followed here, each as a new leg, so that the caller's headers and
 * body do not go to another origin. g_mutex guards which worker is current and is taken before a
 * worker's own mutex. Shutdown clears the global first, so a later Start creates a fresh worker.
 */
#include "HttpWorker.h"

#include "HttpResponseHead.h"
#include "HttpTransfer.h"
#include "cp_http.h"
#include "webUrl.h"

#include "platform/cp_log.h"
#include "platform/cp_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <curl/curl.h>
#include <mutex>
#include <pthread.h>
#include <strings.h>
#include <thread>
#include <vector>

namespace {

// A transfer on the worker: the request and each redirect it follows are legs, one easy
// handle each. Worker thread only.
struct Hop {
    std::shared_ptr<HttpTransfer> transfer;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;
    std::string origin;
    bool post = false;
    // Once a redirect leaves the origin this stays false, even if a later one leads back.
    bool sendCallerHeaders = true;
    int redirects = 0;
    // The whole transfer, its redirects included, ends by then however the server sends.
    std::chrono::steady_clock::time_point deadline;
    HttpResponseHead head;
    bool headDone = false;
    bool redirect = false; // this answer is a redirect to follow: neither shown nor kept
    std::string failure;   // why a callback stopped the leg
    char errorText[CURL_ERROR_SIZE] = {};

    Hop() = default;
    Hop(const Hop&) = delete;
    Hop& operator=(const Hop&) = delete;
    ~Hop() { EndLeg(nullptr); }

    // Ends the connection but keeps the Hop, so the next leg can reuse it. The easy handle leaves
    // the multi before it is cleaned up, and the header list goes last because the handle refers
    // to it. Pass null for a handle that was never added; a second call does nothing.
    void EndLeg(CURLM* multi)
    {
        if (easy) {
            if (multi)
                curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        curl_slist_free_all(headerList);
        headerList = nullptr;
    }
};

struct Worker {
    std::mutex mutex;
    std::condition_variable exitedSignal;
    // Guarded by mutex: the queues, and the flags that say whether the multi handle may still
    // be woken.
    std::vector<std::shared_ptr<HttpTransfer>> incoming;
    std::vector<std::shared_ptr<HttpTransfer>> cancelled;
    // Shutdown sets stopping to ask for the end; the worker sets closing when it sees that, and
    // exited as its last step under the mutex.
    bool stopping = false;
    bool closing = false;
    bool exited = false;

    // Transfers handed over and not yet ended: queued ones and those with a hop.
    std::atomic<int> pending{0};

    CURLM* multi = nullptr;
    std::thread thread;
    // Held by pointer because curl keeps each Hop's address as callback data, private pointer and
    // error buffer; the Hop must not move when the vector grows.
    std::vector<std::unique_ptr<Hop>> hops; // worker thread only

    // With mutex held.
    void Wake()
    {
        // After closing, the multi handle may be cleaned up at any moment, so it must not be
        // touched.
        if (!closing)
            curl_multi_wakeup(multi);
    }
};

std::atomic<int> g_timeoutSeconds{kHttpDefaultTimeoutSeconds};
std::mutex g_mutex;
std::shared_ptr<Worker> g_worker;

// Requests still running when the program ends have the same short wait as at a shutdown.
struct StopAtExit {
    // g_stopAtExit is defined after g_mutex and g_worker, so it is destroyed before them and
    // Shutdown can still use both.
    ~StopAtExit() { HttpWorker::Shutdown(500); }
} g_stopAtExit;

bool isRedirect(int code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Curl hands over one header line per call and takes a return value other than n as an order to
// abort the leg; hop.failure then tells why.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    Hop& hop = *static_cast<Hop*>(user);
    const size_t n = size * count;
    const HttpResponseHead::Result result = hop.head.AddLine(data, n);
    if (result == HttpResponseHead::Result::Refused) {
        hop.failure = hop.head.Refusal();
        return 0;
    }
    // headDone keeps trailer lines, which still answer Complete, from publishing the head a second
    // time.
    if (result != HttpResponseHead::Result::Complete || hop.headDone)
        return n;
    hop.headDone = true;
    // Without a Location there is nowhere to go, so such an answer is shown to the caller like any
    // other.
    if (isRedirect(hop.head.Code()) && hop.head.Field("Location")) {
        hop.redirect = true;
        return n;
    }
    // A declared length above the limit is turned down before the caller sees a head; onData
    // catches bodies that declare none, since ContentLength is then -1.
    if (hop.head.ContentLength() > int64_t(kHttpMaxBodyBytes)) {
        hop.failure = "the answer's body is longer than " + std::to_string(kHttpMaxBodyBytes) + " bytes";
        return 0;
    }
    hop.transfer->Publish(hop.head);
    return n;
}

size_t onData(char* data, size_t size, size_t count, void* user)
{
    Hop& hop = *static_cast<Hop*>(user);
    const size_t n = size * count;
    // Swallowed rather than refused: the leg must end with CURLE_OK for endLeg to follow the
    // redirect.
    if (hop.redirect)
        return n;
    if (!hop.transfer->Append(data, n)) {
        hop.failure = "the answer's body is longer than " + std::to_string(kHttpMaxBodyBytes) +
                      " bytes, or than the memory left";
        return 0;
    }
    return n;
}

// Sets the leg up and adds it to the multi handle; false with the reason in hop.failure.
bool startLeg(Worker& worker, Hop& hop)
{
    hop.head.Reset();
    hop.headDone = false;
    hop.redirect = false;
    hop.errorText[0] = '\0';
    hop.easy = curl_easy_init();
    if (!hop.easy) {
        hop.failure = "the connection could not be made";
        return false;
    }
    bool callerSaysExpect = false;
    if (hop.sendCallerHeaders)
        for (const HttpHeaderField& field : hop.transfer->request.headers) {
            // "Name;" is curl's way of sending a header with an empty value.
            const std::string line = field.value.empty() ? field.name + ";" : field.name + ": " + field.value;
            hop.headerList = curl_slist_append(hop.headerList, line.c_str());
            callerSaysExpect = callerSaysExpect || strcasecmp(field.name.c_str(), "Expect") == 0;
        }
    // The body goes at once instead of after an interim answer that some servers never send.
    if (!callerSaysExpect)
        hop.headerList = curl_slist_append(hop.headerList, "Expect:");

    const long timeout = g_timeoutSeconds;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(hop.deadline -
                                                                            std::chrono::steady_clock::now());
    // Must be caught here, since curl takes a timeout of 0 as no limit. The deadline was fixed in
    // startTransfer, so each leg gets only what earlier ones left.
    if (left.count() <= 0) {
        hop.failure = "the request took longer than its deadline";
        hop.EndLeg(nullptr);
        return false;
    }
    CURL* e = hop.easy;
    curl_easy_setopt(e, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, timeout);
    // A server that trickles its answer a byte at a time passes the low-speed check for ever.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(left.count()));
    curl_easy_setopt(e, CURLOPT_USERAGENT, *cp_getAppName() ? cp_getAppName() : "Kelvador");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, hop.headerList);
    // A proxy's answer to CONNECT is no answer of the server's.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, hop.errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &hop);
    if (hop.post) {
        const std::string& body = hop.transfer->request.body;
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        // Curl keeps this pointer without copying the body; it stays valid because hop.transfer
        // holds the request, which is const.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (curl_multi_add_handle(worker.multi, e) != CURLM_OK) {
        hop.failure = "the connection could not be made";
        hop.EndLeg(nullptr);
        return false;
    }
    return true;
}

// The next leg of a redirect, or the failure that ends the transfer instead.
bool followRedirect(Worker& worker, Hop& hop, const std::string& location)
{
    std::string origin;
    if (hop.redirects >= kHttpMaxRedirects) {
        hop.failure = "too many redirects";
        return false;
    }
    if (!isWebUrl(location, &origin)) {
        hop.failure = "a redirect leads to an address that is not http or https";
        return false;
    }
    const int code = hop.head.Code();
    // Only 307 and 308 repeat a POST with its body; after 301, 302 or 303 the next leg is a GET
    // without one.
    const bool keepsBody = hop.post && (code == 307 || code == 308);
    const bool sameOrigin = origin == hop.origin;
    if (keepsBody && !sameOrigin) {
        hop.failure = "a redirect would send the request body to another site";
        return false;
    }
    hop.sendCallerHeaders = hop.sendCallerHeaders && sameOrigin;
    hop.post = keepsBody;
    hop.url = location;
    hop.origin = origin;
    ++hop.redirects;
    return startLeg(worker, hop);
}

std::string failureText(const Hop& hop, CURLcode result)
{
    if (!hop.failure.empty())
        return hop.failure;
    if (hop.errorText[0])
        return hop.errorText;
    return curl_easy_strerror(result);
}

// A leg ended: true when the whole transfer ended with it.
bool endLeg(Worker& worker, Hop& hop, CURLcode result)
{
    char* next = nullptr;
    // Curl makes a relative Location absolute here. The string belongs to the easy handle, so it
    // is copied before EndLeg frees it.
    curl_easy_getinfo(hop.easy, CURLINFO_REDIRECT_URL, &next);
    const std::string location = next ? next : "";
    const std::string reason = result == CURLE_OK ? "" : failureText(hop, result);
    hop.EndLeg(worker.multi);
    if (result != CURLE_OK) {
        hop.transfer->Fail(reason);
        return true;
    }
    if (!hop.redirect) {
        hop.transfer->Finish();
        return true;
    }
    if (location.empty()) {
        hop.failure = "a redirect gives no address to go to";
    } else {
        hop.failure.clear();
        // False means the same Hop is already running its next leg, so the caller must keep it.
        if (followRedirect(worker, hop, location))
            return false;
    }
    hop.transfer->Fail(hop.failure);
    return true;
}

void startTransfer(Worker& worker, const std::shared_ptr<HttpTransfer>& transfer)
{
    auto hop = std::make_unique<Hop>();
    hop->transfer = transfer;
    hop->url = transfer->request.url;
    hop->post = transfer->request.post;
    // One deadline covers the first leg and its redirects; a later SetTimeout does not move it.
    hop->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHttpDeadlineFactor * g_timeoutSeconds);
    isWebUrl(hop->url, &hop->origin);
    if (!startLeg(worker, *hop)) {
        transfer->Fail(hop->failure);
        --worker.pending;
        return;
    }
    worker.hops.push_back(std::move(hop));
}

void cancelTransfer(Worker& worker, const std::shared_ptr<HttpTransfer>& transfer)
{
    auto& hops = worker.hops;
    for (auto i = hops.begin(); i != hops.end(); ++i)
        if ((*i)->transfer == transfer) {
            (*i)->EndLeg(worker.multi);
            hops.erase(i);
            --worker.pending;
            return;
        }
}

void runWorker(std::shared_ptr<Worker> worker)
{
    pthread_setname_np(pthread_self(), "http worker");
    Worker& w = *worker;
    for (;;) {
        std::vector<std::shared_ptr<HttpTransfer>> starts, cancels;
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            // closing is set in the same lock as the check, so from here on no Wake reaches the
            // multi handle, which is cleaned up below.
            if (w.stopping) {
                w.closing = true;
                break;
            }
            starts.swap(w.incoming);
            cancels.swap(w.cancelled);
        }
        for (const auto& transfer : starts)
            startTransfer(w, transfer);
        for (const auto& transfer : cancels)
            cancelTransfer(w, transfer);

        int running = 0;
        curl_multi_perform(w.multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(w.multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Hop* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            // Copied now: removing the handle from the multi in endLeg makes message invalid.
            const CURLcode result = message->data.result;
            if (done && endLeg(w, *done, result)) {
                w.hops.erase(std::find_if(w.hops.begin(), w.hops.end(),
                                          [done](const std::unique_ptr<Hop>& h) { return h.get() == done; }));
                --w.pending;
            }
        }
        // Sleeps until there is traffic, a curl timer or a wakeup, at most a second. A wakeup sent
        // since the queues were swapped makes it return at once, so no new request is missed.
        curl_multi_poll(w.multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& hop : w.hops) {
        hop->EndLeg(w.multi);
        hop->transfer->Fail("the request was ended at shutdown");
    }
    w.hops.clear();
    w.pending = 0;
    curl_multi_cleanup(w.multi);
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.exited = true;
    }
    w.exitedSignal.notify_all();
}

} // namespace

namespace HttpWorker {

bool Start(const std::shared_ptr<HttpTransfer>& transfer)
{
    static std::once_flag curlReady;
    static bool curlOk = false;
    // Global setup runs once, and its failure is remembered: each later Start gives false too.
    std::call_once(curlReady, [] { curlOk = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!curlOk)
        return false;

    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_worker) {
        auto worker = std::make_shared<Worker>();
        worker->multi = curl_multi_init();
        if (!worker->multi)
            return false;
        // The lambda's copy of the pointer keeps the Worker alive even after Shutdown has detached
        // the thread.
        if (!cp_startThread(worker->thread, "HTTP worker thread", [worker] { runWorker(worker); })) {
            curl_multi_cleanup(worker->multi);
            return false;
        }
        g_worker = worker;
    }
    std::lock_guard<std::mutex> workerLock(g_worker->mutex);
    g_worker->incoming.push_back(transfer);
    ++g_worker->pending;
    g_worker->Wake();
    return true;
}

void Cancel(const std::shared_ptr<HttpTransfer>& transfer)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_worker)
        return;
    std::lock_guard<std::mutex> workerLock(g_worker->mutex);
    auto& incoming = g_worker->incoming;
    const auto queued = std::find(incoming.begin(), incoming.end(), transfer);
    if (queued != incoming.end()) {
        // Still queued, so it can just be dropped; otherwise only the worker thread may remove the
        // connection, and the request goes through cancelled.
        incoming.erase(queued);
        --g_worker->pending;
        return;
    }
    g_worker->cancelled.push_back(transfer);
    g_worker->Wake();
}

void Shutdown(int timeoutMs)
{
    std::shared_ptr<Worker> worker;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Taking the pointer out lets a second Shutdown find nothing to do, and frees g_mutex
        // during the wait.
        worker = std::move(g_worker);
    }
    if (!worker)
        return;
    std::unique_lock<std::mutex> lock(worker->mutex);
    // Set and emptied under one lock, so the worker either took these transfers already and ends
    // them itself, or never sees them.
    worker->stopping = true;
    for (const auto& transfer : worker->incoming)
        transfer->Fail("the request was ended at shutdown");
    worker->pending -= int(worker->incoming.size());
    worker->incoming.clear();
    worker->Wake();
    const bool exited = worker->exitedSignal.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                                      [&] { return worker->exited; });
    lock.unlock();
    if (exited) {
        worker->thread.join();
    } else {
        cp_log("HTTP: the worker is still held up in the network; it ends on its own\n");
        worker->thread.detach();
    }
}

int Pending()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_worker ? g_worker->pending.load() : 0;
}

void SetTimeout(int seconds)
{
    // At least 1, because curl reads 0 as its default connect timeout and as no low-speed check.
    g_timeoutSeconds = std::max(seconds, 1);
}

} // namespace HttpWorker
