// Input as the game sees it: fingers go through the window's view controller, which sets the
// platform's polled pointer state and queues the events; Pump hands the queued events to the
// event-fed input state as the frame does and returns them for widgets that take events.
#pragma once

#include "CPViewController.h"
#include "platform/input/cp_event.h"

#include <map>
#include <vector>

class InputRig {
public:
    InputRig();
    ~InputRig();

    void Down(int finger, double x, double y);
    void Move(int finger, double x, double y);
    void Up(int finger);
    std::vector<CP_EVENT> Pump();

private:
    std::vector<ShellTouch> all() const;

    CPViewController controller;
    std::map<int, ShellTouch> fingers;
};

// A pointer event of the mouse (button mask in the modifier field) or of a touch.
CP_EVENT pointerEvent(int type, int x, int y, int buttons = 1, int id = 0, int dx = 0, int dy = 0);
// A wheel turn at (x, y): the horizontal and vertical deltas in the two halves of the mask.
CP_EVENT wheelEvent(int x, int y, int horizontal, int vertical);
