// The application shell: the launch sequence on the UI thread, the game thread that runs
// start-up and one frame per pass, and the launch mutex that orders the two.
#pragma once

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
    AppShell(AppEntryPoints app, CP_GLVIEW* view);
    ~AppShell();

    // application:didFinishLaunchingWithOptions: (UI thread). Starts the game thread, which
    // waits for FinishLaunching.
    void Launch();
    // postApplicationDidFinishWithLaunching: releases the launch mutex (UI thread).
    void FinishLaunching();

    // Closing the window, Ctrl+Q or a quit signal (UI thread): asks for the game's own quit path,
    // letting a parked game thread go so that it can run it. The game hears of it at the top of
    // its next pass, so that the frame it quits after is drawn whole knowing it (the screenshot
    // keeps that frame).
    void RequestQuit();

    bool GameThreadEnded() const { return gameThreadEnded; }
    void JoinGameThread();

    // Run on the game thread at the top of every pass, before the frame (the scripted
    // event feed hooks in here). The argument counts the frames the game has run, from 0: a
    // pass that the game's frame timer turns away (a window loops faster than the game's
    // frame rate) leaves it as it was, so the feed follows the game's frames, not the loop.
    std::function<void(uint64_t frame)> beforePass;
    // Run on the game thread when it ends, to wake the UI loop.
    std::function<void()> onGameThreadEnded;

private:
    void threadMain();
    int platformInit();
    void runPass();
    void runFrame();
    // A frame in which the game's own box shows, waiting for its answer.
    void runBoxFrame();
    // Game thread, at the top of a pass: hands a quit asked for to the game.
    void takeQuitRequest();

    AppEntryPoints app;
    CP_GLVIEW* view;
    std::mutex launchMutex;
    bool launchLocked = false;
    std::thread gameThread;
    std::atomic<bool> gameThreadEnded{false};
    std::atomic<bool> quitAsked{false};
    std::atomic<uint64_t> frames{0};
};
