// The command line of the game's executable.
#pragma once

#include <string>

struct ShellOptions {
    bool headless = false;
    int frames = -1; // -1: until the game quits
    int frameMs = 16; // game time of one loop pass in a run with no display
    // The first frame a run with no display draws on its screen; the frames before it run
    // and build their drawing, but nobody sees them, so nothing is rasterised.
    int drawFrom = 0;
    // At most how many times as fast as the wall clock game time runs in a run with no
    // display; 0: as fast as the machine goes.
    int pace = 0;
    std::string eventsFile;
    std::string screenshotFile;
    std::string scene; // the scene to start in place of the first one
    bool debug = false;       // the developers' keys and the debug console
    // Remote input of developer runs: HOST:PORT to send local events to, ADDRESS:PORT to take
    // events from; empty: none.
    std::string forwardHost, forwardPort;
    std::string listenAddress, listenPort;
    uint32_t seed = 0; // the seed of local matches in place of the clock; 0: none
    std::string matchFile; // a match the run plays by itself
    std::string onlineScript; // online steps the run takes by itself
    bool autoPlay = false;    // the computer plays the people of this device
    int width = 1280;
    int height = 720;
};

// Parses the command line; false (with a message on stderr) on a bad option.
bool parseShellOptions(int argc, char** argv, ShellOptions& options);
