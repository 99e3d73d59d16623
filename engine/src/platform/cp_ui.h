// Work that must run on the UI thread (the thread that owns the window), queued from the
// game thread. With no UI thread running (tests, tools) the work runs on the caller.
#pragma once

#include <functional>

void cp_runOnUiThread(std::function<void()> work, bool wait);

// The shell's loop drains the queue on the UI thread.
void cp_serviceUiQueue();

// The shell announces its loop; after cp_setUiLoopRunning(false) queued work runs inline again.
void cp_setUiLoopRunning(bool running);
