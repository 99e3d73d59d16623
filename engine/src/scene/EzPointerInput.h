// What the viewer and the scroll bar share of pointer input: the two tracked touches, and an
// input event read through the owning widget's transform into a move, a press, a release or a
// wheel turn.
#pragma once

#include "platform/input/cp_event.h"

class Matrix4;

// The primary touch drives the widget; the second is kept for pinching.
struct EzTouchTracking {
    bool touch1ActiveFlag = false;
    int touch1Id = 0;
    double touch1X = 0, touch1Y = 0;
    bool touch2ActiveFlag = false;
    int touch2Id = 0;
    double touch2X = 0, touch2Y = 0;

    struct Result {
        bool primary;   // the event is a touch event of the primary touch
        bool displaced; // a new touch arrived while a primary one was tracked
    };
    // Follows touch downs, moves and ups. A new touch becomes the primary one; the old primary
    // moves to the second slot, unless two were tracked already and the new one is neither,
    // in which case both are forgotten.
    Result TrackTouch(const CP_EVENT& event, const Matrix4* transform);
};

struct EzPointerEvent {
    enum Kind { Other, Move, Press, Release, Wheel };
    Kind kind = Other;
    double x = 0, y = 0;   // in the widget's coordinates
    double dx = 0, dy = 0; // relative motion of a move, through the transform
    int buttons = 0;       // the mask pressed or released
    double wheelX = 0, wheelY = 0;

    int Pressed() const { return kind == Press ? buttons : 0; }
    int Released() const { return kind == Release ? buttons : 0; }
};

// Pointer events and the primary touch's events; every other event, and one whose position
// the transform makes non-finite, is Other.
EzPointerEvent readEzPointerEvent(const CP_EVENT& event, const Matrix4* transform, bool primaryTouch);

// A pointer move at the platform's pointer position with the current buttons.
CP_EVENT makeEzPointerRefreshEvent();
