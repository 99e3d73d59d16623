// The input event that every producer (window, keyboard, remote input) hands to the game thread.
#pragma once

#include <cstdint>

enum CP_EVENT_TYPE : int32_t {
    CP_EVENT_NONE = 0,
    CP_EVENT_KEYDOWN = 1,
    CP_EVENT_KEYUP = 2,
    CP_EVENT_CHAR = 3,
    CP_EVENT_POINTERMOVE = 4,
    CP_EVENT_BUTTONDOWN = 5,
    CP_EVENT_BUTTONUP = 6,
    CP_EVENT_WHEEL = 7,
    CP_EVENT_TOUCHDOWN = 8,
    CP_EVENT_TOUCHMOVE = 9,
    CP_EVENT_TOUCHUP = 10,
    CP_EVENT_SYSTEM = 11,
};

// Codes of CP_EVENT_SYSTEM events.
enum : int32_t {
    CP_SYSTEM_RESTART_CLOCK = 4,
    CP_SYSTEM_VIDEO_MODE_CHANGED = 5,
};

// 20 bytes, little-endian, laid out exactly as remote input and the tools expect.
struct CP_EVENT {
    int32_t type;
    int32_t code;
    int32_t mods;
    int16_t x;
    int16_t y;
    int16_t dx;
    int16_t dy;
};
static_assert(sizeof(CP_EVENT) == 20, "CP_EVENT must stay 20 bytes");

// Character events carry a 32-bit code point in place of x and y.
uint32_t cp_eventChar(const CP_EVENT& ev);
void cp_setEventChar(CP_EVENT& ev, uint32_t ch);
// Whether a character event is a character to type. The platform sends one for every key
// press, the key's code as its character and 0 as its code; the control characters among
// them (Backspace, Tab, Enter, Escape, Delete, an on-screen keyboard's Shift) come as
// key-down events too, which do their work. An event whose code names such a key is none
// either.
bool cp_isTypedChar(const CP_EVENT& ev);
// Wheel events carry the delta in bytes 10-11 (the high half of mods).
int16_t cp_eventWheel(const CP_EVENT& ev);
void cp_setEventWheel(CP_EVENT& ev, int16_t delta);
// Video-mode events carry the window position in bytes 8-11.
void cp_eventWindowPos(const CP_EVENT& ev, int16_t& x, int16_t& y);
void cp_setEventWindowPos(CP_EVENT& ev, int16_t x, int16_t y);

// Key codes (CP_KEY): unshifted ASCII with letters in upper case, plus these.
enum CP_KEY : int32_t {
    CP_KEY_NONE = 0,
    CP_KEY_SCROLLLOCK = 2,
    CP_KEY_LSHIFT = 3,
    CP_KEY_RSHIFT = 4,
    CP_KEY_LCONTROL = 5,
    CP_KEY_RCONTROL = 6,
    CP_KEY_PRINTSCREEN = 7,
    CP_KEY_BACKSPACE = 8,
    CP_KEY_TAB = 9,
    CP_KEY_RETURN = 10,
    CP_KEY_LALT = 14,
    CP_KEY_RALT = 15,
    CP_KEY_SHIFT = 16,
    CP_KEY_CONTROL = 17,
    CP_KEY_ALT = 18,
    CP_KEY_END = 19,
    CP_KEY_HOME = 20,
    CP_KEY_LEFT = 21,
    CP_KEY_UP = 22,
    CP_KEY_RIGHT = 23,
    CP_KEY_DOWN = 24,
    CP_KEY_INSERT = 25,
    CP_KEY_ESCAPE = 27,
    CP_KEY_PAGEDOWN = 28,
    CP_KEY_PAGEUP = 29,
    CP_KEY_PAUSE = 30,
    CP_KEY_CAPSLOCK = 31,
    CP_KEY_SPACE = 32,
    CP_KEY_DELETE = 127,
    CP_KEY_F1 = 241,
    CP_KEY_F12 = 252,
};

// Modifier flags of key and character events.
enum : int32_t {
    CP_MOD_LSHIFT = 0x08,
    CP_MOD_RSHIFT = 0x10,
    CP_MOD_SHIFT = 0x18,
    CP_MOD_LCONTROL = 0x20,
    CP_MOD_RCONTROL = 0x40,
    CP_MOD_CONTROL = 0x60,
    CP_MOD_LALT = 0x80,
    CP_MOD_RALT = 0x100,
    CP_MOD_ALT = 0x180,
    CP_MOD_NUMLOCK = 0x200,
    CP_MOD_CAPSLOCK = 0x400,
};

// First touch id handed out; ids only grow, so 0 never names a live touch.
constexpr uint32_t CP_FIRST_TOUCH_ID = 256;
