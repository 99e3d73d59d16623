#include "cp_app.h"

#include "AudioPlayback.h"
#include "cp_log.h"
#include "cp_time.h"

#include <condition_variable>
#include <thread>

namespace {

cp_AppDelegate g_delegate;

std::mutex g_suspendMutex;
std::condition_variable g_suspendCondition;
int32_t g_suspendState = CP_SUSPEND_RUNNING;
void (*g_parkHook)() = nullptr;

std::atomic<std::thread::id> g_uiThread{};

} // namespace

cp_AppDelegate& cp_getAppDelegate()
{
    return g_delegate;
}

void cp_quit()
{
    g_delegate.endGame = true;
}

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
        if (g_suspendState == CP_SUSPEND_REQUESTED) {
            if (g_parkHook)
                g_parkHook();
            g_suspendState = CP_SUSPEND_PARKED;
        }
        g_suspendCondition.wait(lock);
    }
    return 0;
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
    const uint32_t start = cp_getMilliseconds();
    while (cp_getMilliseconds() - start < 1000) {
        {
            std::lock_guard<std::mutex> lock(g_suspendMutex);
            if (g_suspendState == CP_SUSPEND_PARKED) {
                g_delegate.graphicsMode = CP_GRAPHICS_NONE;
                return;
            }
        }
        cp_sleep(10);
    }
    {
        std::lock_guard<std::mutex> lock(g_suspendMutex);
        g_delegate.graphicsMode = CP_GRAPHICS_NONE;
    }
    cp_sleep(1000);
    cp_log("AppDelegate: Failed to lock game thread\n");
}

void cp_unlockGameThread()
{
    std::lock_guard<std::mutex> lock(g_suspendMutex);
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
    cp_lockGameThread();
    AudioPlayback::sharedInstance().applicationWillResignActive();
    if (auto callback = g_delegate.appActiveChangedCallback.load())
        callback(0);
    g_delegate.buttonHit = false;
    g_delegate.touchCount = 0;
}

void cp_applicationDidBecomeActive()
{
    if (cp_getSuspendState() != CP_SUSPEND_RUNNING) {
        if (auto callback = g_delegate.appActiveChangedCallback.load())
            callback(1);
        cp_unlockGameThread();
        AudioPlayback::sharedInstance().applicationDidBecomeActive();
    }
}
