/*
 * Keeps a map of the fingers that are down, so that the view controller gets both the touch that
 * changed and the whole set, as Down, Move and Up need. Events they cause wait in the queue until
 * Pump drains it. The constructor and destructor reset the input state, so one test's input does
 * not reach the next.
 */
#include "InputRig.h"

#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"

#include <cstring>

InputRig::InputRig()
{
    cp_inputEnable(1);
    cp_inputReset();
    Pump();
}

InputRig::~InputRig()
{
    // Up erases the finger from the map, so the loop takes the first entry afresh instead of
    // holding an iterator.
    while (!fingers.empty())
        Up(fingers.begin()->first);
    Pump();
    cp_inputReset();
}

std::vector<ShellTouch> InputRig::all() const
{
    std::vector<ShellTouch> touches;
    for (const auto& [finger, touch] : fingers)
        touches.push_back(touch);
    return touches;
}

void InputRig::Down(int finger, double x, double y)
{
    ShellTouch touch = {finger, x, y, x, y};
    fingers[finger] = touch;
    controller.touchesBegan({touch}, all());
}

void InputRig::Move(int finger, double x, double y)
{
    ShellTouch& touch = fingers.at(finger);
    touch.prevX = touch.x;
    touch.prevY = touch.y;
    touch.x = x;
    touch.y = y;
    controller.touchesMoved({touch}, all());
}

void InputRig::Up(int finger)
{
    const ShellTouch touch = fingers.at(finger);
    // Taken before the erase, so the set still contains the lifted finger.
    const std::vector<ShellTouch> before = all();
    fingers.erase(finger);
    controller.touchesEnded({touch}, before);
}

std::vector<CP_EVENT> InputRig::Pump()
{
    std::vector<CP_EVENT> events;
    CP_EVENT event;
    while (cp_getEvent(&event)) {
        cp_inputFeedEvent(event);
        events.push_back(event);
    }
    return events;
}

CP_EVENT pointerEvent(int type, int x, int y, int buttons, int id, int dx, int dy)
{
    CP_EVENT e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.code = id;
    e.mods = buttons;
    e.x = int16_t(x);
    e.y = int16_t(y);
    e.dx = int16_t(dx);
    e.dy = int16_t(dy);
    return e;
}

CP_EVENT wheelEvent(int x, int y, int horizontal, int vertical)
{
    CP_EVENT e = pointerEvent(CP_EVENT_WHEEL, x, y, 0);
    // The step through uint16_t keeps a negative horizontal delta out of the upper half: -1
    // becomes 0x0000FFFF.
    e.mods = int32_t(uint32_t(uint16_t(int16_t(horizontal))) | (uint32_t(uint16_t(int16_t(vertical))) << 16));
    return e;
}
