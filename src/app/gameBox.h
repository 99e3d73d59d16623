// A message or question box drawn by the game itself, for a desktop that cannot show its own:
// the box waits, drawing frame after frame, until a button is clicked or Return (the first
// button) or Escape (the last) is pressed.
#pragma once

#include <functional>

// Game thread. Answers the button number (1 to 3), or the first button once stop answers true
// (the window is closing) or when there is nothing to draw with; 0 when the frames a test run
// gives a box (cp_boxFrame) ran out unanswered.
int runGameBox(const char* title, const char* text, const char* const buttons[3], const std::function<bool()>& stop);
