#include "AppShell.h"

#include "KeyboardField.h"

#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/cp_crash.h"
#include "platform/input/cp_event.h"
#include "platform/display/cp_glview.h"
#include "platform/input/cp_input.h"
#include "platform/cp_log.h"
#include "platform/cp_thread.h"
#include "platform/audio/cp_sound.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_path.h"
#include "platform/net/EventForwarder.h"
#include "platform/net/EventListener.h"
#include "platform/net/cp_http.h"

#include <csignal>
#include <pthread.h>

AppShell::AppShell(AppEntryPoints app, CP_GLVIEW* view) : app(app), view(view), outsideQuit(app.requestQuit) {}

AppShell::~AppShell()
{
    if (launchLocked)
        FinishLaunching();
    JoinGameThread();
}

void AppShell::Launch()
{
    cp_markUiThread();
    if (!cp_enableCrashReporter())
        cp_consolePrintf("Warning: Could not enable crash reporter: %s\n", "signal handlers not installed");

    cp_AppDelegate& d = cp_getAppDelegate();
    {
        std::lock_guard<std::recursive_mutex> lock(d.keyboardMonitor);
        d.doneEditing = false;
        d.keyboardIsEditing = false;
        d.keyboardIsHidingFlag = false;
        d.keyboardWillHideFlag = false;
        d.keyboardDidHideFlag = false;
    }
    d.appActiveFlag = true;
    d.endGame = false;
    cp_setExitStatus(0);
    d.appActiveChangedCallback = nullptr;
    d.g_notifyFuncPtr = nullptr;
    d.g_pushReceived = nullptr;
    cp_setGLView(view);
    cp_setBoxFramePass([this] { runBoxFrame(); });
    cp_setBoxQuitTest(app.quitRequested);

    launchMutex.lock();
    launchLocked = true;
    std::signal(SIGPIPE, SIG_IGN);
    // Without the game thread there is no game: the run ends at once with its own status.
    if (!cp_startThread(gameThread, "game thread", [this] { threadMain(); })) {
        cp_setExitStatus(kNoGameThreadStatus);
        gameThreadEnded = true;
        if (onGameThreadEnded)
            onGameThreadEnded();
    }
}

void AppShell::FinishLaunching()
{
    if (launchLocked) {
        launchLocked = false;
        launchMutex.unlock();
    }
}

void AppShell::RequestQuit()
{
    cp_noteQuitAsked();
    outsideQuit.Ask();
    // A window closed while it is in the background: the game quits only from a frame.
    if (cp_getSuspendState() != CP_SUSPEND_RUNNING)
        cp_applicationDidBecomeActive();
}

void AppShell::JoinGameThread()
{
    if (!gameThread.joinable())
        return;
    gameThread.join();
    cp_setBoxFramePass(nullptr);
    cp_setBoxQuitTest(nullptr);
}

int AppShell::platformInit()
{
    // Without its resource folder the game still runs from the current directory: it
    // finds no content, says so in the log, and nothing crashes.
    std::string resourceError;
    const bool haveResources = cp_enterResourceFolder(&resourceError);
    cp_measureScreen();
    if (app.initApplication)
        app.initApplication();
    if (!haveResources)
        cp_log("%s\n", resourceError.c_str());
    cp_waitIfSuspended();
    cp_handlePendingCrashReport();
    cp_flushInput();
    cp_startSoundSystem();
    cp_log("64 bit arch detected\n");
    if (app.startGame)
        app.startGame();
    return 0;
}

void AppShell::takeOutsideQuit()
{
    drawingForTheQuit = outsideQuit.BeforePass(frames, presentedFrames ? presentedFrames() : 0, keepsLastPicture);
}

void AppShell::runPass()
{
    cp_AppDelegate& d = cp_getAppDelegate();
    cp_enterGamePass();
    takeOutsideQuit();
    if (beforePass)
        beforePass(frames);

    std::unique_lock<std::recursive_mutex> keyboard(d.keyboardMonitor);
    if (d.doneEditing) {
        cp_clearRawKeys();
        d.doneEditing = false;
    }
    if (d.keyboardDidHideFlag) {
        // The on-screen keyboard closed: the game sees a return key press around one frame.
        cp_clearRawKeys();
        KeyboardField::genKeyboardEvent(CP_KEY_RETURN);
        cp_markRawKeyHit(CP_KEY_RETURN);
        d.keyboardIsEditing = false;
        keyboard.unlock();
        runFrame();
        CP_EVENT up = {};
        up.type = CP_EVENT_KEYUP;
        up.code = CP_KEY_RETURN;
        up.mods = cp_getKeyModifiers();
        cp_pushEvent(&up);
        cp_setRawKeyState(CP_KEY_RETURN, CP_KEYSTATE_UP);
        keyboard.lock();
        d.keyboardDidHideFlag = false;
    } else {
        keyboard.unlock();
        runFrame();
    }
}

void AppShell::runFrame()
{
    if (app.doFrame && app.doFrame())
        ++frames;
}

void AppShell::runBoxFrame()
{
    // The box holds the game's frame up; its own frames take the frames' scripted input and
    // count towards the run's frame limit, so a box never outlasts a limited run.
    takeOutsideQuit();
    if (beforePass)
        beforePass(frames);
    ++frames;
}

void AppShell::threadMain()
{
    pthread_setname_np(pthread_self(), "game thread");
    cp_markGameThread();
    if (view)
        view->initializeEAGL();
    {
        std::lock_guard<std::mutex> launch(launchMutex);
        platformInit();
    }
    cp_AppDelegate& d = cp_getAppDelegate();
    while (!d.endGame)
        runPass();
    // The network threads end with the game: remote input at once, HTTP requests still
    // running within a bound (a server that never answers does not hold the exit up).
    getEventForwarder().Stop();
    getEventListener().Stop();
    cp_httpShutdown();
    cp_releaseGameThread();
    gameThreadEnded = true;
    if (onGameThreadEnded)
        onGameThreadEnded();
}
