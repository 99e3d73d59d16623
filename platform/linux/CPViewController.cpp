/*
 * Touches, mouse activity and key presses come in here and leave by two routes: events pushed to
 * the input queue, and polled state such as touch positions, the touch count and raw keys. A touch
 * is given its event id in touchesBegan, keeps it through touchesMoved and gives it up in
 * touchesEnded, with touchIdMapping linking it to the window system's id. Positions are multiplied
 * by the touch scale factors on the way out, so callers pass view points. A key press sends its
 * events in a fixed order: shift, key down, characters.
 */
#include "CPViewController.h"

#include "platform/cp_app.h"
#include "platform/input/cp_event.h"
#include "platform/input/cp_input.h"
#include "platform/cp_log.h"

#include <algorithm>

namespace {

// Positions and movements are narrowed to 16 bits without clamping, so callers must keep them
// between -32768 and 32767. Fields that are not passed stay zero.
CP_EVENT makeEvent(int32_t type, int32_t code, int32_t mods, int x = 0, int y = 0, int dx = 0, int dy = 0)
{
    CP_EVENT ev = {};
    ev.type = type;
    ev.code = code;
    ev.mods = mods;
    ev.x = int16_t(x);
    ev.y = int16_t(y);
    ev.dx = int16_t(dx);
    ev.dy = int16_t(dy);
    return ev;
}

// These are the ASCII marks that need shift on a US keyboard, whatever layout is in use: ':' (58)
// counts, while the apostrophe (39), ';' (59) and '=' (61) do not. Upper-case letters are tested
// by the caller.
bool isShiftedPunctuation(char32_t c)
{
    return (c >= 33 && c <= 38) || (c >= 40 && c <= 43) || c == 58 || c == 60 || (c >= 62 && c <= 64) ||
           c == 94 || c == 95 || (c >= 123 && c <= 126);
}

} // namespace

// Fills the polled positions afresh from slot 0, so a slot does not belong to a particular touch:
// when the first of two touches is left out through `except`, the second moves into slot 0.
void CPViewController::refillTouchArray(const std::vector<ShellTouch>& touches, const std::vector<ShellTouch>* except)
{
    CP_POINT positions[CP_MAX_TOUCHES];
    int n = 0;
    for (const ShellTouch& t : touches) {
        if (except && std::any_of(except->begin(), except->end(),
                                  [&](const ShellTouch& e) { return e.platformId == t.platformId; }))
            continue;
        if (n >= CP_MAX_TOUCHES)
            break; // further touches still produce events, only their positions are not polled
        positions[n].x = int32_t(t.x * touchScaleFactorX);
        positions[n].y = int32_t(t.y * touchScaleFactorY);
        ++n;
    }
    cp_setTouchPositions(positions, n);
}

void CPViewController::touchesBegan(const std::vector<ShellTouch>& began, const std::vector<ShellTouch>& all)
{
    for (const ShellTouch& t : began) {
        // Ids count up from 256, so the first two touches get 256 and 257, and a finger that comes
        // back gets a new id in place of its old one.
        const uint32_t id = nextTouchId++;
        touchIdMapping[t.platformId] = id;
        CP_EVENT ev = makeEvent(CP_EVENT_TOUCHDOWN, int32_t(id), 1, int(t.x * touchScaleFactorX),
                                int(t.y * touchScaleFactorY));
        cp_pushEvent(&ev);
    }
    refillTouchArray(all, nullptr);
    cp_AppDelegate& d = cp_getAppDelegate();
    d.touchCount = all.size();
    d.buttonHit = true;
}

void CPViewController::pushMouseEvent(const CP_EVENT& event)
{
    cp_mirrorMouseEvent(event);
    cp_pushEvent(&event);
}

void CPViewController::mouseMoved(double x, double y, double dx, double dy, int buttons)
{
    pushMouseEvent(makeEvent(CP_EVENT_POINTERMOVE, 0, buttons, int(x * touchScaleFactorX), int(y * touchScaleFactorY),
                             int(dx * touchScaleFactorX), int(dy * touchScaleFactorY)));
}

void CPViewController::mouseButton(int button, bool down, double x, double y)
{
    if (button != CP_MOUSE_RIGHT && button != CP_MOUSE_MIDDLE)
        return;
    pushMouseEvent(makeEvent(down ? CP_EVENT_BUTTONDOWN : CP_EVENT_BUTTONUP, 0, button, int(x * touchScaleFactorX),
                             int(y * touchScaleFactorY)));
}

void CPViewController::mouseWheel(int vertical, int horizontal, double x, double y)
{
    if (vertical == 0 && horizontal == 0)
        return;
    const auto clamp16 = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    // The horizontal turn travels in the low 16 bits of the modifiers, so -1 is sent as 65535.
    // Clamping before narrowing keeps a very large turn from changing its sign.
    CP_EVENT event = makeEvent(CP_EVENT_WHEEL, 0, uint16_t(clamp16(horizontal)), int(x * touchScaleFactorX),
                               int(y * touchScaleFactorY));
    cp_setEventWheel(event, clamp16(vertical));
    pushMouseEvent(event);
}

void CPViewController::touchesMoved(const std::vector<ShellTouch>& moved, const std::vector<ShellTouch>& all)
{
    for (const ShellTouch& t : moved) {
        auto it = touchIdMapping.find(t.platformId);
        uint32_t id = 0;
        // A move whose beginning was not seen goes out with id 0 and is recorded under it, so the
        // touch-up that follows finds an entry and carries 0 too.
        if (it == touchIdMapping.end())
            touchIdMapping[t.platformId] = 0;
        else
            id = it->second;
        CP_EVENT ev = makeEvent(CP_EVENT_TOUCHMOVE, int32_t(id), 0, int(t.x * touchScaleFactorX),
                                int(t.y * touchScaleFactorY), int((t.x - t.prevX) * touchScaleFactorX),
                                int((t.y - t.prevY) * touchScaleFactorY));
        cp_pushEvent(&ev);
    }
    refillTouchArray(all, nullptr);
}

void CPViewController::touchesEnded(const std::vector<ShellTouch>& ended, const std::vector<ShellTouch>& all)
{
    for (const ShellTouch& t : ended) {
        auto it = touchIdMapping.find(t.platformId);
        if (it == touchIdMapping.end()) {
            // The window system never began this touch: nothing to end.
            cp_log("Input: touch-up for an unknown touch ignored\n");
            continue;
        }
        const uint32_t id = it->second;
        touchIdMapping.erase(it);
        CP_EVENT ev = makeEvent(CP_EVENT_TOUCHUP, int32_t(id), 1, int(t.x * touchScaleFactorX),
                                int(t.y * touchScaleFactorY));
        cp_pushEvent(&ev);
    }
    cp_AppDelegate& d = cp_getAppDelegate();
    // `all` still includes the touches that are ending: two touches with one of them ending leave
    // 1, and buttonHit stays true. The comparison keeps the unsigned subtraction from wrapping.
    const size_t remaining = all.size() > ended.size() ? all.size() - ended.size() : 0;
    d.touchCount = remaining;
    d.buttonHit = remaining != 0;
    refillTouchArray(all, &ended);
}

void CPViewController::pressBegan(int usage, const std::u32string& characters, bool specialKey)
{
    const int key = cp_hidUsageToKey(usage);
    if (key == 0 && usage != 0)
        cp_log("Input: unknown key usage %d sent as key 0\n", usage);
    cp_markRawKeyHit(key);
    cp_pushChar(uint32_t(key));
    // Shift has to go down before the key it changes: '!' gives a shift key-down, then the key's
    // own key-down, then the character event.
    for (char32_t c : characters) {
        if (c >= 'A' && c <= 'Z') {
            CP_EVENT shift = makeEvent(CP_EVENT_KEYDOWN, CP_KEY_SHIFT, cp_getKeyModifiers());
            cp_pushEvent(&shift);
        } else if (isShiftedPunctuation(c)) {
            cp_markRawKeyHit(CP_KEY_SHIFT); // a shift key already held stays reported
            CP_EVENT shift = makeEvent(CP_EVENT_KEYDOWN, CP_KEY_SHIFT, cp_getKeyModifiers());
            cp_pushEvent(&shift);
        }
    }
    CP_EVENT down = makeEvent(CP_EVENT_KEYDOWN, key, cp_getKeyModifiers());
    cp_pushEvent(&down);
    if (specialKey)
        return;
    // Control characters (below 32, and 127) give no character event; the key-down above is all
    // that reports them.
    for (char32_t c : characters) {
        if (c < 128 && (c < 32 || c == 127))
            continue;
        CP_EVENT ch = makeEvent(CP_EVENT_CHAR, 0, cp_getKeyModifiers());
        cp_setEventChar(ch, uint32_t(c));
        cp_pushEvent(&ch);
    }
}

void CPViewController::pressEnded(int usage)
{
    // Read before the raw state changes, so the key-up carries the modifiers as they were while
    // the key was still down.
    const int mods = cp_getKeyModifiers();
    const int key = cp_hidUsageToKey(usage);
    cp_setRawKeyState(key, CP_KEYSTATE_UP);
    CP_EVENT up = makeEvent(CP_EVENT_KEYUP, key, mods);
    cp_pushEvent(&up);
}
