// The application shell: the launch sequence on the UI thread, the game thread that runs
// start-up and one frame per pass, and the launch mutex that orders the two.
#pragma once

#include "QuitBetweenFrames.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CP_GLVIEW;

// The application's own entry points, run on the game thread.
struct AppEntryPoints {
    void (*initApplication)() = nullptr;
    void (*startGame)() = nullptr;
    // One pass of the main loop: true when the game's frame timer let a frame through.
    bool (*doFrame)() = nullptr;
    // Asks the game to quit through its orderly shutdown at the end of the next frame.
    void (*requestQuit)() = nullptr;
    // Whether the game has asked to quit, whoever asked: the frame it draws now is its last.
    bool (*quitRequested)() = nullptr;
};

class AppShell {
public:
    // The exit status of a run whose game thread could not start.
    static constexpr int kNoGameThreadStatus = 5;

    AppShell(AppEntryPoints app, CP_GLVIEW* view);
    ~AppShell();

    // application:didFinishLaunchingWithOptions: (UI thread). Starts the game thread, which
    // waits for FinishLaunching; without one the run has ended (GameThreadEnded).
    void Launch();
    // postApplicationDidFinishWithLaunching: releases the launch mutex (UI thread).
    void FinishLaunching();

    // Closing the window, Ctrl+Q or a quit signal (UI thread): asks for the game's own quit path,
    // letting a parked game thread go so that it can run it. The game hears of it at the top of
    // a pass (QuitBetweenFrames), so that the frame it quits after is drawn whole knowing it.
    void RequestQuit();
    // Game thread: whether the frame now running is drawn for a quit asked from outside, and its
    // picture to be kept.
    bool DrawingForTheQuit() const { return drawingForTheQuit; }

    bool GameThreadEnded() const { return gameThreadEnded; }
    void JoinGameThread();

    // Run on the game thread at the top of every pass, before the frame (the scripted
    // event feed hooks in here). The argument counts the frames the game has run, from 0: a
    // pass that the game's frame timer turns away (a window loops faster than the game's
    // frame rate) leaves it as it was, so the feed follows the game's frames, not the loop.
    std::function<void(uint64_t frame)> beforePass;
    // Run on the game thread when it ends, to wake the UI loop.
    std::function<void()> onGameThreadEnded;
    // Set before Launch: how many drawn frames the view has presented (game thread), and whether
    // the run keeps its last picture, which a quit from outside then waits for.
    std::function<uint64_t()> presentedFrames;
    bool keepsLastPicture = false;

private:
    void threadMain();
    int platformInit();
    // At the top of every pass and of every frame of the game's own box.
    void takeOutsideQuit();
    void runPass();
    void runFrame();
    // A frame in which the game's own box shows, waiting for its answer.
    void runBoxFrame();

    AppEntryPoints app;
    CP_GLVIEW* view;
    std::mutex launchMutex;
    bool launchLocked = false;
    std::thread gameThread;
    std::atomic<bool> gameThreadEnded{false};
    std::atomic<uint64_t> frames{0};
    QuitBetweenFrames outsideQuit;
    bool drawingForTheQuit = false;
};
