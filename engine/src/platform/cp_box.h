// Blocking message and question boxes.
#pragma once

#include <functional>

void cp_messageBox(const char* title, const char* text, bool wait);
bool cp_messageBoxActive();
// Returns 1, 2 or 3 for the first, second or third button; a null text leaves a button out.
int cp_questionBox(const char* title, const char* text, const char* button1, const char* button2,
                   const char* button3);

// How a box is shown: the shell installs its window's boxes. Without one (headless runs)
// the text is logged and the answer is KELVADOR_BOX_ANSWER (a button number, default the first);
// with KELVADOR_BOX_FRAMES=N such a run draws the game's own box (the fallback) for up to N
// frames first, where scripted keys and taps answer it as a player would.
// The presenter gets the button texts (null for a missing one) and returns the number pressed,
// or 0 when the desktop could not show the box.
using CP_BOX_PRESENTER = std::function<int(const char* title, const char* text, const char* const buttons[3])>;
void cp_setBoxPresenter(CP_BOX_PRESENTER presenter);
// A box the desktop could not show is drawn by the game itself: the fallback runs on the thread
// that asked (a box that does not wait is kept until cp_showUnshownBoxes). Without a fallback the
// first button answers.
void cp_setBoxFallback(CP_BOX_PRESENTER fallback);
// Game thread: shows the boxes that did not wait and that the desktop could not show.
void cp_showUnshownBoxes();

// A box the game draws holds its frames up while it waits; the shell's work of a frame
// (scripted input, the clock of a run with no display, the frame limit) goes on through this.
void cp_setBoxFramePass(std::function<void()> pass);
// Game thread, once for each frame a box the game draws shows: runs the shell's frame. False
// once a run with no display has shown the box for its KELVADOR_BOX_FRAMES: the scripted
// answer then takes over.
bool cp_boxFrame();
