// Runs one of the desktop's helper programs (xdg-open, xdg-email) with its arguments as they
// are: no shell ever reads them. The program gets /dev/null for its standard streams, none of
// the game's open files, and the game's environment without its own KELVADOR_ settings (the
// service keys among them).
#pragma once

#include <string>
#include <vector>

constexpr int kLaunchNotStarted = -1;
constexpr int kLaunchStillRunning = -2;

// The program's exit status when it ends within waitMs; kLaunchStillRunning when it still
// runs then (it is left to run and reaped when it ends); kLaunchNotStarted when it could not
// be started (not found on the PATH). argv[0] is the program's name.
int launchProgram(const std::vector<std::string>& argv, int waitMs);
