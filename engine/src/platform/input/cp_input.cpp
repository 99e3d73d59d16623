/*
 * Holds the input state that the game polls. Events and typed characters wait in two locked rings,
 * keys and extra mouse buttons in atomics, while touches, the left button and the on-screen
 * keyboard's state live in the app delegate. Key states are set apart from the event ring, so
 * popping an event does not change them. The wheel is the exception: its turn is summed as
 * cp_getEvent pops, so cp_beginWheelFrame has to run before a frame's events are taken.
 */
#include "cp_input.h"

#include "DropOldestRing.h"
#include "platform/cp_app.h"
#include "platform/cp_ui.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>

namespace {

// DropOldestRing has no lock, so every function below that touches this ring holds the mutex for
// the whole step, including the use of a pointer from Find.
struct EventRing {
    DropOldestRing<CP_EVENT, CP_EVENT_RING_SIZE> ring;
    std::mutex mutex;
};

// The UI thread pushes typed characters while the game thread pushes the return key of a
// closed keyboard and pops, so the ring has a lock of its own.
struct CharRing {
    DropOldestRing<uint32_t, CP_CHAR_RING_SIZE> ring;
    std::mutex mutex;
};

EventRing g_events;
CharRing g_chars;
// Written by the UI thread, read and acknowledged by the game thread: one word per key.
std::atomic<int32_t> g_keys[256];
// The desktop's mouse beside the touches: its left button is the emulated touch, so only
// the right (2) and middle (4) buttons are kept here. The wheel is the turn of the wheel
// events popped from the ring in this frame (only the game thread pops), so every reader of
// one frame sees the same turn.
std::atomic<int> g_mouseButtons{0};
int g_frameWheel = 0;
void (*g_keyboardPresenter)(bool) = nullptr;
double g_screenScale = 1.0;

// 0 means no key. The raw setters accept it all the same, and what they store there is ignored by
// the getters that use this test.
bool validKey(int key)
{
    return key > 0 && key < 256;
}

bool isVideoModeChange(const CP_EVENT& event)
{
    return event.type == CP_EVENT_SYSTEM && event.code == CP_SYSTEM_VIDEO_MODE_CHANGED;
}

} // namespace

// Keeps at most one video-mode change in the ring. A newer one overwrites the waiting one in
// place, so it keeps the older one's turn and pushes nothing out; other events are appended and
// may drop the oldest.
void cp_pushEvent(const CP_EVENT* event)
{
    if (!event)
        return;
    std::lock_guard<std::mutex> lock(g_events.mutex);
    CP_EVENT* waiting = isVideoModeChange(*event) ? g_events.ring.Find(isVideoModeChange) : nullptr;
    if (waiting)
        *waiting = *event;
    else
        g_events.ring.Push(*event);
}

bool cp_getEvent(CP_EVENT* event)
{
    std::lock_guard<std::mutex> lock(g_events.mutex);
    if (g_events.ring.Pop(*event)) {
        // Counted when taken, not when pushed: deltas of 120 and -40 popped in one frame give 80,
        // and an event dropped from a full ring adds nothing.
        if (event->type == CP_EVENT_WHEEL)
            g_frameWheel += cp_eventWheel(*event);
        return true;
    }
    // An empty ring gives a zeroed event, whose type is CP_EVENT_NONE, so no stale data is left
    // for the caller.
    std::memset(event, 0, sizeof *event);
    return false;
}

int cp_getEventCount()
{
    std::lock_guard<std::mutex> lock(g_events.mutex);
    return g_events.ring.count;
}

// Looks without removing, and copies under the lock because the slot may be reused once it is
// released. A null event just asks whether a change is waiting.
bool cp_waitingVideoModeChange(CP_EVENT* event)
{
    std::lock_guard<std::mutex> lock(g_events.mutex);
    const CP_EVENT* waiting = g_events.ring.Find(isVideoModeChange);
    if (waiting && event)
        *event = *waiting;
    return waiting != nullptr;
}

// Takes the change out ahead of older events, whose order stays the same. The output is left alone
// when none is waiting.
bool cp_takeVideoModeChange(CP_EVENT* event)
{
    std::lock_guard<std::mutex> lock(g_events.mutex);
    return g_events.ring.Take(isVideoModeChange, *event);
}

uint32_t cp_pushChar(uint32_t ch)
{
    std::lock_guard<std::mutex> lock(g_chars.mutex);
    g_chars.ring.Push(ch);
    return ch;
}

uint32_t cp_getChar()
{
    std::lock_guard<std::mutex> lock(g_chars.mutex);
    // Pop leaves this untouched on an empty ring, so 0 means no character.
    uint32_t ch = 0;
    g_chars.ring.Pop(ch);
    return ch;
}

int cp_getCharCount()
{
    std::lock_guard<std::mutex> lock(g_chars.mutex);
    return g_chars.ring.count;
}

void cp_flushChars()
{
    std::lock_guard<std::mutex> lock(g_chars.mutex);
    g_chars.ring.Clear();
}

bool cp_getKeyDown(int key)
{
    return validKey(key) && g_keys[key] != CP_KEYSTATE_UP;
}

// Turns HIT into SEEN in one atomic step, so each hit is reported to one caller only. In any other
// state the exchange fails and changes nothing.
bool cp_getKeyHit(int key)
{
    if (!validKey(key))
        return false;
    // A release that lands between the test and the store must not leave the key seen.
    int32_t hit = CP_KEYSTATE_HIT;
    return g_keys[key].compare_exchange_strong(hit, CP_KEYSTATE_SEEN);
}

void cp_setRawKeyState(int key, int32_t state)
{
    if (key >= 0 && key < 256)
        g_keys[key] = state;
}

// Only a key that is up becomes HIT, so a repeat while the key is held does not count as a new
// press.
void cp_markRawKeyHit(int key)
{
    int32_t up = CP_KEYSTATE_UP;
    if (key >= 0 && key < 256)
        g_keys[key].compare_exchange_strong(up, CP_KEYSTATE_HIT);
}

void cp_clearRawKeys()
{
    for (auto& k : g_keys)
        k = CP_KEYSTATE_UP;
}

// A key counts as held while its word is not zero, so the up state has to be 0. CP_KEY_SHIFT sets
// the bits of both sides, 0x08 and 0x10, as holding the left and right keys together would.
int cp_getKeyModifiers()
{
    int mods = 0;
    if (g_keys[CP_KEY_LSHIFT])
        mods |= CP_MOD_LSHIFT;
    if (g_keys[CP_KEY_RSHIFT])
        mods |= CP_MOD_RSHIFT;
    if (g_keys[CP_KEY_SHIFT])
        mods |= CP_MOD_SHIFT;
    if (g_keys[CP_KEY_LCONTROL])
        mods |= CP_MOD_LCONTROL;
    if (g_keys[CP_KEY_RCONTROL])
        mods |= CP_MOD_RCONTROL;
    if (g_keys[CP_KEY_CONTROL])
        mods |= CP_MOD_CONTROL;
    if (g_keys[CP_KEY_LALT])
        mods |= CP_MOD_LALT;
    if (g_keys[CP_KEY_RALT])
        mods |= CP_MOD_RALT;
    if (g_keys[CP_KEY_ALT])
        mods |= CP_MOD_ALT;
    return mods;
}

int cp_translateKey(int key, int mods)
{
    // Codes outside ASCII, such as the function keys, have no character and give 0.
    if (key < 0 || key >= 128)
        return 0;
    // Either side's bit is enough. The table follows the US layout, so '2' becomes '@'.
    if (mods & CP_MOD_SHIFT) {
        switch (key) {
        case '\'': return '"';
        case ',': return '<';
        case '-': return '_';
        case '.': return '>';
        case '/': return '?';
        case '0': return ')';
        case '1': return '!';
        case '2': return '@';
        case '3': return '#';
        case '4': return '$';
        case '5': return '%';
        case '6': return '^';
        case '7': return '&';
        case '8': return '*';
        case '9': return '(';
        case ';': return ':';
        case '=': return '+';
        case '[': return '{';
        case '\\': return '|';
        case ']': return '}';
        case '`': return '~';
        default: break;
        }
        // Letters arrive in upper case and stay so. Shift is tested before Caps Lock, so the two
        // together still give capitals.
        return std::toupper(key);
    }
    if (mods & CP_MOD_CAPSLOCK)
        return std::toupper(key);
    // Without Shift or Caps Lock the key code 'A' becomes the character 'a'; digits and
    // punctuation pass unchanged.
    return std::tolower(key);
}

// Forgets held keys, buttons, touches and typed characters, but leaves the queued events in their
// ring.
void cp_flushInput()
{
    cp_AppDelegate& d = cp_getAppDelegate();
    d.buttonHit = false;
    cp_flushChars();
    cp_clearRawKeys();
    d.touchCount = 0;
    d.shakeFlag = false;
    g_mouseButtons = 0;
    g_frameWheel = 0;
}

// The first touch slot doubles as the mouse position, which cp_setHoverPosition fills while no
// touch is down.
void cp_getMousePos(int* x, int* y)
{
    cp_getTouchPos(0, x, y);
}

void cp_setMousePos(int, int) {}

bool cp_getMouseButton(int mask)
{
    // True when at least one of the buttons in the mask is down.
    return (mask & cp_getMouseButtons()) != 0;
}

int cp_getMouseButtons()
{
    return (cp_getAppDelegate().buttonHit ? CP_MOUSE_LEFT : 0) | g_mouseButtons;
}

int cp_getMouseWheel()
{
    return g_frameWheel;
}

void cp_setMouseButtonState(int button, bool down)
{
    // The left button is not stored here, because cp_getMouseButtons takes it from buttonHit.
    if (button != CP_MOUSE_RIGHT && button != CP_MOUSE_MIDDLE)
        return;
    if (down)
        g_mouseButtons |= button;
    else
        g_mouseButtons &= ~button;
}

// Call it once a frame, before the events are popped: later it would lose turns already counted,
// and without it they would add up from frame to frame.
void cp_beginWheelFrame()
{
    g_frameWheel = 0;
}

void cp_setHoverPosition(int x, int y)
{
    cp_AppDelegate& d = cp_getAppDelegate();
    std::lock_guard<std::mutex> lock(d.touchLock);
    // While a touch is down the first touch is the mouse; a hover never moves it.
    if (d.touchCount == 0)
        d.touchArray[0] = {x, y};
}

// Copies the right and middle buttons and the position of a mouse event into the polled state. The
// wheel's turn is left out because cp_getEvent adds it.
void cp_mirrorMouseEvent(const CP_EVENT& event)
{
    switch (event.type) {
    case CP_EVENT_BUTTONDOWN:
    case CP_EVENT_BUTTONUP:
        // In button events mods holds a mask of buttons, so one event may change both.
        for (const int button : {CP_MOUSE_RIGHT, CP_MOUSE_MIDDLE})
            if (event.mods & button)
                cp_setMouseButtonState(button, event.type == CP_EVENT_BUTTONDOWN);
        break;
    case CP_EVENT_WHEEL:
    case CP_EVENT_POINTERMOVE:
        break;
    default:
        // Other event types must not move the mouse, so they leave before the position is set.
        return;
    }
    // The fields are signed 16-bit, so 40000 is stored as -25536; the cast brings back 40000.
    cp_setHoverPosition(uint16_t(event.x), uint16_t(event.y));
}

bool cp_hasTouchScreen()
{
    return true;
}

int cp_getTouchCount()
{
    return int(cp_getAppDelegate().touchCount);
}

// The index is checked against the slots, not the touch count, so slot 0 still gives the last
// position when nothing touches the screen. A bad index leaves the outputs unchanged, and either
// pointer may be null.
void cp_getTouchPos(int index, int* x, int* y)
{
    if (index < 0 || index >= CP_MAX_TOUCHES)
        return;
    cp_AppDelegate& d = cp_getAppDelegate();
    std::lock_guard<std::mutex> lock(d.touchLock);
    if (x)
        *x = d.touchArray[index].x;
    if (y)
        *y = d.touchArray[index].y;
}

// Positions beyond CP_MAX_TOUCHES are dropped. The touch count and the remaining slots are not
// changed.
void cp_setTouchPositions(const CP_POINT* positions, int count)
{
    cp_AppDelegate& d = cp_getAppDelegate();
    std::lock_guard<std::mutex> lock(d.touchLock);
    for (int i = 0; i < count && i < CP_MAX_TOUCHES; ++i)
        d.touchArray[i] = positions[i];
}

bool cp_hasPointerDevices() { return false; }
int cp_getPointerCount() { return 0; }
bool cp_getPointerButton(int) { return false; }
void cp_getPointerPos(int, int*, int*) {}
void cp_setPointerPos(int, int, int) {}

void cp_setKeyboardPresenter(void (*presenter)(bool))
{
    g_keyboardPresenter = presenter;
}

void cp_showKeyboard(bool show)
{
    if (g_keyboardPresenter)
        cp_runOnUiThread([show] { g_keyboardPresenter(show); }, true);
    // Done on showing and hiding alike, and without a presenter too, so characters typed earlier
    // do not reach the next text entry.
    cp_flushChars();
}

// Gives 1 while editing, -1 once after the keyboard is flagged as hiding, and 0 otherwise. Reading
// the -1 clears the flag, so a second poller would miss it.
int cp_getKeyboardState()
{
    cp_AppDelegate& d = cp_getAppDelegate();
    std::lock_guard<std::recursive_mutex> lock(d.keyboardMonitor);
    if (d.keyboardIsEditing)
        return 1;
    if (d.keyboardWillHideFlag) {
        d.keyboardWillHideFlag = false;
        return -1;
    }
    return 0;
}

void cp_setScreenScale(double scale)
{
    g_screenScale = scale;
}

double cp_getScreenScale()
{
    return g_screenScale;
}

void cp_getKeyboardRect(int* x0, int* y0, int* x1, int* y1)
{
    cp_AppDelegate& d = cp_getAppDelegate();
    std::lock_guard<std::recursive_mutex> lock(d.keyboardMonitor);
    const CP_RECTF f = d.keyboardFrame;
    // An all-zero frame stands for no keyboard and gives an empty rectangle.
    if (f.x == 0 && f.y == 0 && f.width == 0 && f.height == 0) {
        *x0 = *y0 = *x1 = *y1 = 0;
        return;
    }
    *x0 = int(f.x * g_screenScale);
    *x1 = int((f.x + f.width) * g_screenScale);
    *y0 = int(f.y * g_screenScale);
    *y1 = int((f.y + f.height) * g_screenScale);
}

// Maps USB HID keyboard usages to CP_KEY codes. The ranges count up from their first key: 4 gives
// 'A', 30 gives '1', and 69 gives 241 + 11 = 252, CP_KEY_F12.
int cp_hidUsageToKey(int usage)
{
    if (usage >= 4 && usage <= 29)
        return 'A' + (usage - 4);
    if (usage >= 30 && usage <= 38)
        return '1' + (usage - 30);
    if (usage >= 58 && usage <= 69)
        return CP_KEY_F1 + (usage - 58);
    switch (usage) {
    // HID places 0 after 9, so it cannot join the range of digits above.
    case 39: return '0';
    case 40: return CP_KEY_RETURN;
    case 41: return CP_KEY_ESCAPE;
    case 42: return CP_KEY_BACKSPACE;
    case 43: return CP_KEY_TAB;
    case 44: return CP_KEY_SPACE;
    case 45: return '-';
    case 46: return '=';
    case 47: return '[';
    case 48: return ']';
    case 49: return '\\';
    case 51: return ';';
    case 52: return '\'';
    case 53: return '`';
    case 54: return ',';
    case 55: return '.';
    case 56: return '/';
    case 57: return CP_KEY_CAPSLOCK;
    case 70: return CP_KEY_PRINTSCREEN;
    case 71: return CP_KEY_SCROLLLOCK;
    case 72: return CP_KEY_PAUSE;
    case 73: return CP_KEY_INSERT;
    case 74: return CP_KEY_HOME;
    case 75: return CP_KEY_PAGEUP;
    case 76: return CP_KEY_DELETE;
    case 77: return CP_KEY_END;
    case 78: return CP_KEY_PAGEDOWN;
    case 79: return CP_KEY_RIGHT;
    case 80: return CP_KEY_LEFT;
    case 81: return CP_KEY_DOWN;
    case 82: return CP_KEY_UP;
    case 224: return CP_KEY_LCONTROL;
    // Both Shift keys give the same code, so a release of either looks like a release of the
    // other.
    case 225: return CP_KEY_SHIFT;
    case 226: return CP_KEY_LALT;
    case 228: return CP_KEY_RCONTROL;
    case 229: return CP_KEY_SHIFT;
    case 230: return CP_KEY_RALT;
    // Usages without a key here give 0, which validKey rejects.
    default: return 0;
    }
}
