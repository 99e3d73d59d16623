// What the shell does around the game's frames for both front ends: the scripted input
// events, the frame limit, the pace of a run with no display, the screenshot of the last
// frame and the exit status. Built on the UI thread before the game thread starts; its pass
// hooks run on the game thread.
#pragma once

#include "AppShell.h"
#include "EventScript.h"
#include "ShellOptions.h"

#include "platform/cp_app.h"

#include <cstdint>
#include <vector>

class ShellFrames {
public:
    // A run with no display starts the simulated clock here, so start-up already reads it.
    ShellFrames(const AppEntryPoints& app, const ShellOptions& options);
    ~ShellFrames();
    ShellFrames(const ShellFrames&) = delete;
    ShellFrames& operator=(const ShellFrames&) = delete;

    void BeforePass(uint64_t pass);
    void OnGameThreadEnded();
    // The status the game set for a test run, else 1 when the screenshot failed, else 0.
    int ExitStatus() const;

private:
    // A scripted touch also moves the touch positions and the button the platform polls, as
    // a finger on the window does.
    void mirrorTouch(const CP_EVENT& event);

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
    int status = 0;
};
