// What the shell does around the game's frames for both front ends: the scripted input
// events, the frame limit, the pace of a run with no display, the screenshot of the last
// frame and the exit status. Built on the UI thread before the game thread starts; its pass
// hooks run on the game thread.
#pragma once

#include "AppShell.h"
#include "EventScript.h"
#include "ScreenPicture.h"
#include "ShellOptions.h"

#include "platform/cp_app.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class ShellFrames {
public:
    // A run with no display starts the simulated clock here, so start-up already reads it.
    ShellFrames(const AppEntryPoints& app, const ShellOptions& options);
    ~ShellFrames();
    ShellFrames(const ShellFrames&) = delete;
    ShellFrames& operator=(const ShellFrames&) = delete;

    // At the top of each pass of the game loop, with the number of frames the game has run.
    void BeforePass(uint64_t frame);
    void OnGameThreadEnded();
    // The status the game set for a test run, else 1 when the screenshot failed, else 3 when
    // a test run met broken content (cp_contentFault), else 0.
    static constexpr int kBrokenContentStatus = 3;
    int ExitStatus() const;

    // How the front end reads its last frame back for the screenshot; a picture left empty
    // fails it. Without it the current framebuffer is read when the game thread ends, which
    // holds the last frame only where presenting keeps it (the offscreen surface of a run with
    // no display).
    std::function<void(ScreenPicture& picture)> readLastFrame;
    // Whether the picture the screenshot would take was drawn (a run with no display leaves
    // frames out); without it, every frame is.
    std::function<bool()> lastPictureDrawn;
    // Game thread, while a frame is presented: whether it may be the one the screenshot shows.
    // True once the game is to quit, at the frame limit or by itself (a test match that quits
    // at its end); a quit from outside (the window's close button) is the shell's to keep.
    bool LastFrameDrawing() const;
    // Game thread, as a frame starts to draw: whether the screenshot keeps it and the game is to
    // quit after it, not at the frame limit (by itself, or for a signal). A run that leaves out
    // the frames before --draw-from draws this one all the same: such a run ends when it ends,
    // and only its last picture is looked at.
    bool EndsOnAQuitBeforeTheLimit() const;

private:
    // A scripted touch also moves the touch positions and the button the platform polls, as
    // a finger on the window does.
    void mirrorKey(const CP_EVENT& event);
    void mirrorTouch(const CP_EVENT& event);
    // With --pace, waits until game time may go on.
    void holdToPace();

    AppEntryPoints app;
    ShellOptions options;
    std::vector<ScheduledEvent> events;
    size_t nextEvent = 0;
    struct HeldTouch {
        int32_t id;
        CP_POINT position;
    };
    std::vector<HeldTouch> heldTouches;
    bool quitRequested = false;
    // The frame limit asked for the quit; nothing had asked before.
    bool quitAtLimit = false;
    uint64_t lastFrame = 0;
    uint64_t pacedGameMs = 0;
    std::chrono::steady_clock::time_point paceStart;
    int status = 0;
};
