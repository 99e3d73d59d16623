// The command line of the game's executable, and the scripted input events of a test run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp_event.h"


struct ShellOptions {
    bool headless = false;
    int frames = -1; // -1: until the game quits
    std::string eventsFile;
    std::string screenshotFile;
    std::string scene; // the scene to start in place of the first one
    int width = 1280;
    int height = 720;
};

// Parses the command line; false (with a message on stderr) on a bad option.
bool parseShellOptions(int argc, char** argv, ShellOptions& options);

struct ScheduledEvent {
    uint64_t frame;
    CP_EVENT event;
};

// One event per line: "frame type code mods x y dx dy" (a character event takes its code
// point in the x column). Blank lines and lines starting with '#' are skipped; a malformed
// line is logged and skipped.
std::vector<ScheduledEvent> loadEventScript(const std::string& path);

