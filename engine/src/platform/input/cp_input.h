// The input event ring that carries CP_EVENTs from the UI thread to the game thread, and
// the raw polled input state beside it: key table, character ring, touches, keyboard.
#pragma once

#include "platform/cp_app.h"
#include "cp_event.h"

#include <cstdint>

constexpr int CP_EVENT_RING_SIZE = 256;
constexpr int CP_CHAR_RING_SIZE = 100;

enum CP_KEY_STATE : int32_t {
    CP_KEYSTATE_UP = 0,
    CP_KEYSTATE_HIT = 1,
    CP_KEYSTATE_SEEN = 2,
};

// A size change (VIDEO_MODE_CHANGED) pushed while another waits in the ring takes its place: the
// screen is made again for the newest size only, and at most one size waits at any moment.
void cp_pushEvent(const CP_EVENT* event);
bool cp_getEvent(CP_EVENT* event);
int cp_getEventCount();
// Game thread, while it makes the screen for one size: whether a newer size waits (a copy of it
// into event, when given), and taking it out of the ring to make it next, ahead of the events
// before it.
bool cp_waitingVideoModeChange(CP_EVENT* event = nullptr);
bool cp_takeVideoModeChange(CP_EVENT* event);

uint32_t cp_pushChar(uint32_t ch);
uint32_t cp_getChar();
int cp_getCharCount();
void cp_flushChars();

bool cp_getKeyDown(int key);
bool cp_getKeyHit(int key);
int cp_getKeyModifiers();
int cp_translateKey(int key, int mods);
void cp_flushInput();

// Raw key table writers for the producers (UI thread, and the game thread's return key).
void cp_setRawKeyState(int key, int32_t state);
void cp_markRawKeyHit(int key); // 0 becomes 1; a key already down keeps its state
void cp_clearRawKeys();

// Mouse buttons as cp_getMouseButton's mask and the events' button field name them.
enum : int {
    CP_MOUSE_LEFT = 1,
    CP_MOUSE_RIGHT = 2,
    CP_MOUSE_MIDDLE = 4,
};

void cp_getMousePos(int* x, int* y);
void cp_setMousePos(int x, int y);
bool cp_getMouseButton(int mask);
int cp_getMouseButtons();
int cp_getMouseWheel();
// The producers' side of the mouse. The left button is the touch it emulates; these keep the
// right and middle buttons (others are ignored) and the pointer's place while no touch is down.
void cp_setMouseButtonState(int button, bool down);
void cp_setHoverPosition(int x, int y);
// A pointer, button or wheel event's mark on the polled state, for producers that push one.
void cp_mirrorMouseEvent(const CP_EVENT& event);
// Game thread, before the frame drains the ring: the frame's wheel starts at 0, and each wheel
// event popped adds its notches (positive away from the user); cp_getMouseWheel answers the sum.
void cp_beginWheelFrame();
bool cp_hasTouchScreen();
int cp_getTouchCount();
void cp_getTouchPos(int index, int* x, int* y);
// The producer's side: the positions of the view's touches in pixels, the first at index 0.
// Further entries than the table holds are left out; the entries after count keep their values.
void cp_setTouchPositions(const CP_POINT* positions, int count);
bool cp_hasPointerDevices();
int cp_getPointerCount();
bool cp_getPointerButton(int index);
void cp_getPointerPos(int index, int* x, int* y);
void cp_setPointerPos(int index, int x, int y);

// On-screen keyboard.
void cp_showKeyboard(bool show);
int cp_getKeyboardState(); // 1 editing, -1 once after editing ended, else 0
void cp_getKeyboardRect(int* x0, int* y0, int* x1, int* y1);
// The shell's text field: shows or hides the keyboard on the UI thread.
void cp_setKeyboardPresenter(void (*presenter)(bool show));
// The screen scale: view points to pixels (1 on the desktop).
void cp_setScreenScale(double scale);
double cp_getScreenScale();

// Maps a USB HID keyboard usage (SDL scancodes are these) to a key code; 0 when unmapped.
// Both shift keys become the generic shift key.
int cp_hidUsageToKey(int usage);
