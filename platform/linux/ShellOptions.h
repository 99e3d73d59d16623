// The command line of the game's executable.
#pragma once

#include <string>

struct ShellOptions {
    bool headless = false;
    int frames = -1; // -1: until the game quits
    int frameMs = 16; // game time of one loop pass in a run with no display
    std::string eventsFile;
    std::string screenshotFile;
    std::string scene; // the scene to start in place of the first one
    int width = 1280;
    int height = 720;
};

// Parses the command line; false (with a message on stderr) on a bad option.
bool parseShellOptions(int argc, char** argv, ShellOptions& options);
