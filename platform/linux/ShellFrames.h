// What the shell does around the game's frames for both front ends: the scripted input
// events, the frame limit and the screenshot of the last frame. Runs on the game thread.
#pragma once

#include "AppShell.h"
#include "ShellOptions.h"

#include <cstdint>
#include <vector>

class ShellFrames {
public:
    ShellFrames(const AppEntryPoints& app, const ShellOptions& options);

    void BeforePass(uint64_t pass);
    void OnGameThreadEnded();
    int ExitStatus() const { return status; }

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
        int x, y;
    };
    std::vector<HeldTouch> heldTouches;
    bool quitRequested = false;
    int status = 0;
};
