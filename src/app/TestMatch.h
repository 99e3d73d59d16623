// A match that a test run starts by itself: a small JSON file, given with --match, names the
// game mode, the terrain type, the players (name, colour, person or computer, difficulty and
// the weapons of their inventories, by name), how much faster than real time the match runs
// and whether the program quits when the match is over. Together with --scene GAME and
// --seed it plays a whole match headless with no person, the same way every time.
#pragma once

#include <string>

struct TestMatch {
    int mode = 1;
    int terrainType = 0;
    double speed = 1.0;
    bool quitAtEnd = false;
};

// Reads the file; false, with a log line, when it cannot be read or a value is out of range.
// Players and their inventories are set at once (the weapon list must be loaded).
bool applyTestMatchFile(const std::string& path, TestMatch& match);
