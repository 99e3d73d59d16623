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
// The presenter gets the button texts (null for a missing one) and returns the number pressed.
using CP_BOX_PRESENTER = std::function<int(const char* title, const char* text, const char* const buttons[3])>;
void cp_setBoxPresenter(CP_BOX_PRESENTER presenter);
