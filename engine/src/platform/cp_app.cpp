/*
 * Keeps the process-wide flags and parks the game thread while the application is inactive.
 * Resigning posts an activity change, moves the state from running to requested and polls for the
 * park. The game thread, at the top of its pass, hands the posted changes to the callback, runs
 * the park hook, marks the state parked and sleeps on the condition. Becoming active posts the
 * opposite change and sets the state back to running, which wakes it. One mutex guards both the
 * state and the queue, so a thread deciding whether to park sees them together.
 */
#include "cp_app.h"

#include "platform/audio/AudioPlayback.h"
#include "cp_log.h"
#include "cp_time.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <thread>

namespace {

cp_AppDelegate g_delegate;

std::mutex g_suspendMutex;
std::condition_variable g_suspendCondition;
int32_t g_suspendState = CP_SUSPEND_RUNNING;
void (*g_parkHook)() = nullptr;

// The suspend handshake: the UI thread polls for the park this often, for this long, and
// after giving up waits once more before it goes on.
constexpr int kParkPollMs = 10;
constexpr uint32_t kParkTimeoutMs = 1000;
constexpr int kGiveUpWaitMs = 1000;

std::atomic<int> g_exitStatus{0};

// Activity changes the UI thread saw and the game thread has not run yet, in order (under
// g_suspendMutex, so a park request sees them). While any wait, the game thread does not park
// mid-frame: it parks at the top of its next pass, after running them, so a scene never has its
// service reset in the middle of a frame.
struct ActivityChange {
    bool active;
};
std::deque<ActivityChange> g_activityChanges;

void postActivityChange(bool active)
{
    std::lock_guard<std::mutex> lock(g_suspendMutex);
    g_activityChanges.push_back(ActivityChange{active});
}

void runActivityChanges()
{
    for (;;) {
        ActivityChange change{};
        {
            std::lock_guard<std::mutex> lock(g_suspendMutex);
            if (g_activityChanges.empty())
                return;
            change = g_activityChanges.front();
            g_activityChanges.pop_front();
        }
        // Called with the mutex released, so the callback may use functions that take it and the
        // UI thread can post meanwhile. The pointer is loaded once, so the one tested is the one
        // called.
        if (auto callback = g_delegate.appActiveChangedCallback.load())
            callback(change.active ? 1 : 0);
    }
}

std::atomic<std::thread::id> g_uiThread{};
std::atomic<std::thread::id> g_gameThread{};

} // namespace

cp_AppDelegate& cp_getAppDelegate()
{
    return g_delegate;
}

void cp_quit()
{
    g_delegate.endGame = true;
}

namespace {

std::atomic<bool> g_quitAsked{false};
// A lock taken in a signal handler could deadlock with the thread it interrupted, so the build
// stops where this flag would need one.
static_assert(std::atomic<bool>::is_always_lock_free, "written from a signal handler");

} // namespace

void cp_noteQuitAsked()
{
    g_quitAsked.store(true);
}

bool cp_quitAsked()
{
    return g_quitAsked.load(std::memory_order_relaxed);
}

void cp_setExitStatus(int status)
{
    g_exitStatus = status;
}

int cp_getExitStatus()
{
    return g_exitStatus;
}

void cp_setGameActive(int) {}

bool cp_isAppActive()
{
    return g_delegate.appActiveFlag;
}

bool cp_isAppInactive()
{
    return !cp_isAppActive();
}

int cp_setAppActiveCallback(void (*callback)(int))
{
    g_delegate.appActiveChangedCallback = callback;
    return 1;
}

void cp_markUiThread()
{
    g_uiThread = std::this_thread::get_id();
}

bool cp_isUiThread()
{
    return g_uiThread.load() == std::this_thread::get_id();
}

void cp_markGameThread()
{
    g_gameThread = std::this_thread::get_id();
}

void cp_releaseGameThread()
{
    g_gameThread = std::thread::id();
}

bool cp_isGameThread()
{
    const std::thread::id game = g_gameThread;
    return game == std::thread::id() || game == std::this_thread::get_id();
}

void cp_assertGameThread(const char* service)
{
    if (cp_isGameThread())
        return;
    cp_log("ERROR: %s may only run on the game thread\n", service);
    std::abort();
}

void cp_setParkHook(void (*hook)())
{
    g_parkHook = hook;
}

int cp_waitIfSuspended()
{
    if (cp_isUiThread())
        return 0;
    std::unique_lock<std::mutex> lock(g_suspendMutex);
    for (;;) {
        if (g_suspendState == CP_SUSPEND_RUNNING)
            break;
        if (g_suspendState == CP_SUSPEND_REQUESTED && !g_activityChanges.empty() && cp_isGameThread())
            break;
        if (g_suspendState == CP_SUSPEND_REQUESTED) {
            // The hook runs with g_suspendMutex held, so it must not call anything here that takes
            // that mutex.
            if (g_parkHook)
                g_parkHook();
            g_suspendState = CP_SUSPEND_PARKED;
        }
        // Waiting releases the mutex, which lets the UI thread see the park. The loop then tests
        // the state again, as a wake-up may be spurious or a new request may already have
        // followed.
        g_suspendCondition.wait(lock);
    }
    return 0;
}

void cp_enterGamePass()
{
    cp_assertGameThread("cp_enterGamePass");
    runActivityChanges();
    // A change posted after the first run makes this return without parking; the second run
    // delivers it and the park comes a pass later.
    cp_waitIfSuspended();
    runActivityChanges();
}

int32_t cp_getSuspendState()
{
    std::lock_guard<std::mutex> lock(g_suspendMutex);
    return g_suspendState;
}

void cp_lockGameThread()
{
    {
        std::lock_guard<std::mutex> lock(g_suspendMutex);
        if (g_suspendState == CP_SUSPEND_RUNNING)
            g_suspendState = CP_SUSPEND_REQUESTED;
    }
    // Real time: a simulated clock stands still while the game thread is parked.
    const uint32_t start = cp_getRealMilliseconds();
    while (cp_getRealMilliseconds() - start < kParkTimeoutMs) {
        {
            // Held only for the look at the state: the game thread needs this mutex to park.
            std::lock_guard<std::mutex> lock(g_suspendMutex);
            if (g_suspendState == CP_SUSPEND_PARKED) {
                g_delegate.graphicsMode = CP_GRAPHICS_NONE;
                return;
            }
        }
        cp_sleep(kParkPollMs);
    }
    {
        // The state stays requested after giving up, so the game thread can still park later.
        std::lock_guard<std::mutex> lock(g_suspendMutex);
        g_delegate.graphicsMode = CP_GRAPHICS_NONE;
    }
    cp_log("AppDelegate: Failed to lock game thread: it parks at the top of its next pass\n");
    cp_sleep(kGiveUpWaitMs);
}

void cp_unlockGameThread()
{
    std::lock_guard<std::mutex> lock(g_suspendMutex);
    // Also withdraws a request nobody has parked for yet.
    if (g_suspendState > CP_SUSPEND_RUNNING) {
        g_suspendState = CP_SUSPEND_RUNNING;
        g_delegate.graphicsMode = CP_GRAPHICS_OPENGL;
        g_suspendCondition.notify_all();
    }
}

void cp_applicationWillResignActive()
{
    if (cp_getSuspendState() != CP_SUSPEND_RUNNING)
        return;
    // Posted before the park is asked: in the other order the game thread could see the request
    // with an empty queue and park in the middle of a frame.
    postActivityChange(false);
    cp_lockGameThread();
    AudioPlayback::sharedInstance().applicationWillResignActive();
    g_delegate.buttonHit = false;
    g_delegate.touchCount = 0;
}

void cp_applicationDidBecomeActive()
{
    if (cp_getSuspendState() != CP_SUSPEND_RUNNING) {
        // Posted before the wake-up, so the game thread finds it as soon as it leaves the wait.
        postActivityChange(true);
        cp_unlockGameThread();
        AudioPlayback::sharedInstance().applicationDidBecomeActive();
    }
}
