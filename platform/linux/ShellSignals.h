// SIGINT and SIGTERM end every run, in a window or headless, through the game's normal
// shutdown, so that what it writes on the way out is written. The handler only notes the
// signal; the game thread reads the note between two frames and asks the game to quit, as
// closing the window does (QuitBetweenFrames). A second signal while the game shuts down ends
// the process at once.
#pragma once

// Installs the handlers and keeps SDL from installing its own (which would turn the signals
// into a quit event that only a window's loop reads). Call before SDL starts.
void catchQuitSignals();
// True from the first signal on.
bool quitSignalled();

// A headless run has no window whose focus could go: SIGUSR1 stands for the focus lost, SIGUSR2
// for the focus back, so that a test can send the game to the background and bring it back as
// a player does. Installed with the quit signals.
enum class FocusSignal { None, Lost, Back };
// The focus change signalled since the last call, if any (the later of two).
FocusSignal takeFocusSignal();
