// A message or question box drawn by the game itself, for a desktop that cannot show its own:
// the box waits, drawing frame after frame, until a button is clicked or Return (the first
// button) or Escape (the box's cancel) is pressed.
#pragma once

#include "platform/cp_box.h"

#include <functional>

// Game thread. Answers the button number (1 to 3); 0, for the box's caller to answer with the
// cancel button, once stop answers true (the game quits), when there is nothing to draw with, or
// when the frames a test run gives a box (cp_boxFrame) ran out unanswered.
int runGameBox(const CP_BOX& box, const std::function<bool()>& stop);
