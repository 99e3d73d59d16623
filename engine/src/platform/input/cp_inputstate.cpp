#include "cp_inputstate.h"

#include "DropOldestRing.h"
#include "platform/cp_app.h"
#include "cp_input.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kKeyQueueSize = 100;
constexpr int32_t kKeyCountdown = 6;
constexpr int32_t kMouseId = -1;

// A key's state: up, pressed and its hit not yet read, pressed and read, and released before
// its hit was read. A tap shorter than a frame is released before anything looked at the
// key; it still gives its one hit, to the frame that follows the release and no later.
enum : int32_t { kKeyUp = 0, kKeyHit = 1, kKeySeen = 2, kKeyTapped = 3 };
constexpr int32_t kTapCountdown = 2;

struct KeyEntry {
    int32_t countdown = 0;
    int32_t state = kKeyUp;
};

struct Pointer {
    int32_t id;
    int32_t x;
    int32_t y;
};

struct InputState {
    bool enabled = false;
    KeyEntry keys[256];
    DropOldestRing<int32_t, kKeyQueueSize> queue;
    // How many of the queued characters, from the oldest, were typed before the latest press
    // whose event went down with no other touch held.
    int32_t charsBeforePress = 0;
    bool leftButtonHeld = false;
    std::vector<Pointer> pointers;
    // The wheel events of this frame that reached the game: a turn a tool window took is not here.
    int32_t wheel = 0;
    // A touch went down and nothing has asked for the button since; and the frames for which
    // a touch that went up before anything saw it down still holds the button down, so that
    // the frame that follows it sees the press and the next one its release: a click as quick
    // as a key's tap is still a click.
    bool pressUnread = false;
    int32_t tapFrames = 0;
};

InputState g_state;

Pointer* findPointer(int32_t id)
{
    for (Pointer& p : g_state.pointers)
        if (p.id == id)
            return &p;
    return nullptr;
}

void placePointer(int32_t id, const CP_EVENT& ev)
{
    Pointer* p = findPointer(id);
    if (!p) {
        g_state.pointers.push_back({id, 0, 0});
        p = &g_state.pointers.back();
    }
    p->x = uint16_t(ev.x);
    p->y = uint16_t(ev.y);
}

// A press begins when the button goes down with nothing held: what is queued was typed before it.
void markPress()
{
    if (g_state.pointers.empty())
        g_state.charsBeforePress = g_state.queue.count;
}

void queueChar(int32_t key)
{
    // A full queue drops its oldest character, which may be one typed before the press.
    if (g_state.queue.count == kKeyQueueSize && g_state.charsBeforePress > 0)
        --g_state.charsBeforePress;
    g_state.queue.Push(key);
}

void removePointer(int32_t id)
{
    auto& list = g_state.pointers;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Pointer& p) { return p.id == id; }), list.end());
}

} // namespace

void cp_inputEnable(int flag)
{
    g_state.enabled = flag != 0;
}

int32_t cp_inputFeedEvent(const CP_EVENT& ev)
{
    cp_assertGameThread("cp_inputFeedEvent");
    if (!g_state.enabled)
        return 0;
    const int key = ev.code & 0xFF;
    switch (ev.type) {
    case CP_EVENT_KEYDOWN:
        g_state.keys[key].countdown = kKeyCountdown;
        if (g_state.keys[key].state == kKeyUp || g_state.keys[key].state == kKeyTapped)
            g_state.keys[key].state = kKeyHit;
        queueChar(key);
        break;
    case CP_EVENT_KEYUP:
        if (g_state.keys[key].state == kKeyHit)
            g_state.keys[key] = KeyEntry{kTapCountdown, kKeyTapped};
        else
            g_state.keys[key] = KeyEntry{};
        break;
    case CP_EVENT_POINTERMOVE:
        if (g_state.leftButtonHeld)
            placePointer(kMouseId, ev);
        break;
    case CP_EVENT_BUTTONDOWN:
        if (ev.mods == 1) {
            markPress();
            g_state.leftButtonHeld = true;
            placePointer(kMouseId, ev);
        }
        break;
    case CP_EVENT_BUTTONUP:
        if (ev.mods == 1) {
            g_state.leftButtonHeld = false;
            removePointer(kMouseId);
        }
        break;
    case CP_EVENT_WHEEL:
        g_state.wheel += cp_eventWheel(ev);
        break;
    case CP_EVENT_TOUCHDOWN:
        markPress();
        placePointer(ev.code, ev);
        g_state.pressUnread = true;
        break;
    case CP_EVENT_TOUCHMOVE:
        if (!g_state.pointers.empty())
            placePointer(ev.code, ev);
        break;
    case CP_EVENT_TOUCHUP:
        if (!g_state.pointers.empty())
            removePointer(ev.code);
        if (g_state.pressUnread)
            g_state.tapFrames = kTapCountdown;
        g_state.pressUnread = false;
        break;
    default:
        break;
    }
    switch (ev.type) {
    case CP_EVENT_KEYDOWN:
    case CP_EVENT_KEYUP:
    case CP_EVENT_POINTERMOVE:
    case CP_EVENT_BUTTONDOWN:
    case CP_EVENT_BUTTONUP:
    case CP_EVENT_WHEEL:
        return 1;
    default:
        return 0;
    }
}

void cp_inputAgeKeys()
{
    cp_assertGameThread("cp_inputAgeKeys");
    if (g_state.tapFrames > 0)
        --g_state.tapFrames;
    for (KeyEntry& k : g_state.keys) {
        if (k.state == kKeyUp)
            continue;
        if (k.countdown <= 1)
            k.state = kKeyUp;
        --k.countdown;
    }
}

void cp_inputReset()
{
    cp_assertGameThread("cp_inputReset");
    if (g_state.enabled) {
        for (KeyEntry& k : g_state.keys)
            k = KeyEntry{};
        g_state.queue.Clear();
        g_state.charsBeforePress = 0;
        g_state.leftButtonHeld = false;
        g_state.pointers.clear();
        g_state.wheel = 0;
        g_state.pressUnread = false;
        g_state.tapFrames = 0;
    }
    cp_flushInput();
}

bool cp_inputGetKeyDown(int key)
{
    if (!g_state.enabled)
        return cp_getKeyDown(key);
    return key >= 0 && key < 256 && g_state.keys[key].state != kKeyUp && g_state.keys[key].state != kKeyTapped;
}

bool cp_inputGetKeyHit(int key)
{
    if (!g_state.enabled)
        return cp_getKeyHit(key);
    if (key < 0 || key >= 256)
        return false;
    KeyEntry& entry = g_state.keys[key];
    if (entry.state == kKeyTapped)
        entry = KeyEntry{};
    else if (entry.state == kKeyHit)
        entry.state = kKeySeen;
    else
        return false;
    return true;
}

int32_t cp_inputGetChar()
{
    if (!g_state.enabled)
        return int32_t(cp_getChar());
    int32_t key = 0;
    if (g_state.queue.Pop(key) && g_state.charsBeforePress > 0)
        --g_state.charsBeforePress;
    return key;
}

int32_t cp_inputGetCharCount()
{
    if (!g_state.enabled)
        return cp_getCharCount();
    return g_state.queue.count;
}

int32_t cp_inputGetCharsBeforePress()
{
    if (!g_state.enabled)
        return cp_getCharCount();
    const bool pressFed = !g_state.pointers.empty() || g_state.tapFrames > 0;
    return pressFed ? std::min(g_state.charsBeforePress, g_state.queue.count) : g_state.queue.count;
}

void cp_inputFlushChars()
{
    if (!g_state.enabled) {
        cp_flushChars();
        return;
    }
    g_state.queue.Clear();
    g_state.charsBeforePress = 0;
}

int32_t cp_inputGetTouchCount()
{
    if (!g_state.enabled)
        return cp_getTouchCount();
    return int32_t(g_state.pointers.size());
}

void cp_inputGetTouchPos(int index, CP_INPUT_POS* pos)
{
    if (!g_state.enabled) {
        cp_getTouchPos(index, &pos->x, &pos->y);
        return;
    }
    if (index < 0 || size_t(index) >= g_state.pointers.size())
        return;
    pos->x = g_state.pointers[size_t(index)].x;
    pos->y = g_state.pointers[size_t(index)].y;
}

void cp_inputGetMousePos(CP_INPUT_POS* pos)
{
    cp_getMousePos(&pos->x, &pos->y);
}

bool cp_inputGetMouseButton()
{
    if (!g_state.enabled)
        return cp_getMouseButton(1);
    g_state.pressUnread = false;
    // The window's thread keeps the button's live state, which may already be up again while
    // this frame's events still bring the press (a release that came in after they were read,
    // on a busy frame): a touch the frame's events hold is a press all the same.
    return cp_getMouseButton(1) || !g_state.pointers.empty() || g_state.tapFrames > 0;
}

bool cp_inputGetMouseButtonHeld()
{
    if (!g_state.enabled)
        return cp_getMouseButton(1);
    return cp_getMouseButton(1) || !g_state.pointers.empty();
}

int cp_inputGetMouseButtons()
{
    return cp_getMouseButtons();
}

void cp_inputBeginFrame()
{
    g_state.wheel = 0;
}

int32_t cp_inputGetMouseWheel()
{
    if (g_state.enabled)
        return g_state.wheel;
    return cp_getMouseWheel();
}
