// Process-wide application state shared by the shell (UI thread) and the game thread,
// and the suspend handshake that parks the game thread while the application is inactive.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

enum CP_GRAPHICS_MODE : int32_t {
    CP_GRAPHICS_NONE = 0,
    CP_GRAPHICS_SOFTWARE = 2,
    CP_GRAPHICS_OPENGL = 3,
};

enum CP_SUSPEND_STATE : int32_t {
    CP_SUSPEND_RUNNING = 0,
    CP_SUSPEND_REQUESTED = 1,
    CP_SUSPEND_PARKED = 2,
};

struct CP_POINT {
    int32_t x;
    int32_t y;
};

struct CP_RECTF {
    double x, y, width, height;
};

constexpr int CP_MAX_TOUCHES = 16;

// The application delegate's fields. One instance for the process.
struct cp_AppDelegate {
    // Touch state: written by the UI thread, polled by the game thread. The positions are read
    // and written only under touchLock (cp_setTouchPositions, cp_getTouchPos).
    std::atomic<bool> buttonHit{false};
    std::atomic<uint64_t> touchCount{0};
    std::mutex touchLock;
    CP_POINT touchArray[CP_MAX_TOUCHES] = {};
    std::atomic<int32_t> graphicsMode{CP_GRAPHICS_NONE};
    std::atomic<bool> appActiveFlag{false};

    // On-screen keyboard state machine; guarded by keyboardMonitor.
    bool KeyboardDidShowFlag = false;
    bool keyboardIsHidingFlag = false;
    bool keyboardWillHideFlag = false;
    bool keyboardDidHideFlag = false;
    bool keyboardIsEditing = false;
    bool doneEditing = false;
    CP_RECTF keyboardFrame = {};
    std::recursive_mutex keyboardMonitor;

    std::atomic<bool> shakeFlag{false};
    std::atomic<bool> endGame{false};

    // Installed by the game thread, called by the UI thread.
    std::atomic<void (*)(int)> appActiveChangedCallback{nullptr};
    void (*g_notifyFuncPtr)(const char*) = nullptr;
    void (*g_pushReceived)(const std::map<std::string, std::string>&) = nullptr;
};

cp_AppDelegate& cp_getAppDelegate();

void cp_quit();
// The player or the system asked the program to end (the window closed, Ctrl+Q, SIGTERM):
// noted at once, from any thread or a signal handler, so that long work in progress on the
// game thread can give way to the quit before its frame ends.
void cp_noteQuitAsked();
bool cp_quitAsked();
// The outcome of a run, for the tests that start the program: the status the process exits
// with when the game ends normally. 0 until the game sets another.
void cp_setExitStatus(int status);
int cp_getExitStatus();
bool cp_isAppActive();
// The game says whether a match is going on (1 at start-up and when some matches start, 0 when
// the match scene ends); nothing on this platform listens.
void cp_setGameActive(int active);
bool cp_isAppInactive();
int cp_setAppActiveCallback(void (*callback)(int));

// The game thread (and any worker but the UI thread) parks here while suspended. Always 0.
// The game thread does not park here while activity changes wait for it.
int cp_waitIfSuspended();
// The game thread at the top of every pass: runs the activity callback for the changes the UI
// thread posted, in order, parks while a park is asked, then runs those posted meanwhile.
void cp_enterGamePass();

// UI side of the handshake. lockGameThread gives up after 1000 ms and logs so.
void cp_lockGameThread();
void cp_unlockGameThread();
int32_t cp_getSuspendState();

// Called when the game thread acknowledges a park, before the UI side sees "parked"; the
// drawing layer installs glFinish here so queued GL work completes first.
void cp_setParkHook(void (*hook)());

// The UI thread identifies itself once so cp_waitIfSuspended never blocks it.
void cp_markUiThread();
bool cp_isUiThread();

// The shell names its game thread while it runs. Until one is named (unit tests, tools) every
// thread counts as the game thread.
void cp_markGameThread();
void cp_releaseGameThread();
bool cp_isGameThread();
// Services that only the game thread may use call this on entry: a call from another thread
// is logged with the service's name and stops the process, in every build type (like
// CP_ASSERT, a release build is what ships).
void cp_assertGameThread(const char* service);

// Lifecycle entry points the shell calls on the UI thread. The activity callback never runs
// here: the change is posted to the game thread (cp_enterGamePass), which runs it before it
// parks and after it resumes, even when the UI side gave up waiting for the park.
void cp_applicationWillResignActive();
void cp_applicationDidBecomeActive();
