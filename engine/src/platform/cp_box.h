// Blocking message and question boxes.
#pragma once

#include <functional>

void cp_messageBox(const char* title, const char* text, bool wait);
bool cp_messageBoxActive();
// Returns 1, 2 or 3 for the first, second or third button; a null text leaves a button out.
int cp_questionBox(const char* title, const char* text, const char* button1, const char* button2,
                   const char* button3);

// How a box is shown: the shell installs its window's boxes. Without one (headless runs)
// the text is logged and the answer is KELVADOR_BOX_ANSWER (a button number, default the first).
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
