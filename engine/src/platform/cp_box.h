// Blocking message and question boxes.
#pragma once

#include <functional>

// A box as the player meets it: its title and text, its buttons in order (a null text leaves a
// button out) and the button whose answer does nothing (Cancel, Never Mind, Later). Escape
// answers that button, and so does a quit: a box asked or waiting while the game quits is never
// answered for the player with a button that acts.
struct CP_BOX {
    const char* title = nullptr;
    const char* text = nullptr;
    const char* buttons[3] = {};
    int cancel = 1;
};

// The button Escape and a quit answer: the box's cancel, or its first button where the cancel
// names none.
int cp_boxCancelButton(const CP_BOX& box);

void cp_messageBox(const char* title, const char* text, bool wait);
bool cp_messageBoxActive();
// Returns 1, 2 or 3 for the button answered: the cancel button when nobody could answer (nothing
// shows boxes) or the game quits.
int cp_questionBox(const CP_BOX& question);

// How a box is shown: the shell installs its window's boxes. Without one (headless runs)
// the text is logged and the answer is KELVADOR_BOX_ANSWER (a button number, default the first);
// with KELVADOR_BOX_FRAMES=N such a run draws the game's own box (the fallback) for up to N
// frames first, where scripted keys and taps answer it as a player would.
// The presenter gets the box and returns the number pressed (the cancel button's for a box the
// player closed), or 0 when the desktop could not show the box.
using CP_BOX_PRESENTER = std::function<int(const CP_BOX& box)>;
void cp_setBoxPresenter(CP_BOX_PRESENTER presenter);
// A box the desktop could not show is drawn by the game itself: the fallback runs on the thread
// that asked (a box that does not wait is kept until cp_showUnshownBoxes) and returns 0 when it
// was not answered (its frames ran out, or the game quits). Without a fallback the cancel button
// answers.
void cp_setBoxFallback(CP_BOX_PRESENTER fallback);
// Game thread: shows the boxes that did not wait and that the desktop could not show.
void cp_showUnshownBoxes();

// Whether the game is quitting (its window closed, Ctrl+Q, a quit signal, a run's own quit): the
// shell installs the test. A box asked then, or whose drawing stopped for it, answers its cancel
// button.
void cp_setBoxQuitTest(std::function<bool()> quitting);

// A box the game draws holds its frames up while it waits; the shell's work of a frame
// (scripted input, the clock of a run with no display, the frame limit) goes on through this.
void cp_setBoxFramePass(std::function<void()> pass);
// Game thread, once for each frame a box the game draws shows: runs the shell's frame. False
// once a run with no display has shown the box for its KELVADOR_BOX_FRAMES: the scripted
// answer then takes over.
bool cp_boxFrame();
