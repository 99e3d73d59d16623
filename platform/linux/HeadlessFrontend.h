// The UI thread of a run with no display: it only services the UI queue until the game
// thread ends.
#pragma once

struct AppEntryPoints;
struct ShellOptions;

int runHeadless(const AppEntryPoints& app, const ShellOptions& options);
