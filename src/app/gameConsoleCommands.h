// The game's commands of the debug console: "SCENE" jumps to a scene by name (the way into
// scenes no menu reaches: "SHEET", "OPTIONS"), "RESTART" starts again from the first scene.
#pragma once

// Adds the commands' help to the console (again after every resize, which rebuilds the console)
// and, the first time, the console line handler that runs them.
void registerGameConsoleCommands();
// Runs a console line that names one of the commands; false for any other line.
bool runGameConsoleCommand(const char* line);
