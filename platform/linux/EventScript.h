// The scripted input events of a test run, fed to the game by frame.
//
// One event per line: "frame type code mods x y dx dy". Blank lines and lines starting with '#'
// are skipped. Every field may be a number; besides numbers:
// - type: an event type's name (KEYDOWN, KEYUP, CHAR, POINTERMOVE, BUTTONDOWN, BUTTONUP, WHEEL,
//   TOUCHDOWN, TOUCHMOVE, TOUCHUP, SYSTEM);
// - code of a key event: a key's name (RETURN, ESCAPE, F5, LEFT, SPACE, ...) or one quoted
//   character ('A', '='; letters name their key whatever their case); of a system event:
//   RESTART_CLOCK or VIDEO_MODE_CHANGED;
// - mods: modifier names joined by '+' (SHIFT, LSHIFT, RSHIFT, CONTROL, LCONTROL, RCONTROL,
//   ALT, LALT, RALT, NUMLOCK, CAPSLOCK);
// - x of a character event: the character quoted ('é'), or its code point; y is unused.
// Names are matched without regard to case.
//
// This machine has no notification service; a line "frame PUSH key=value ..." stands in for
// it and delivers a push notification before that frame, as the service hands one to an active
// application. A value holding blanks is written in double quotes; "alert" and "badge" go into
// the notification's "aps" dictionary, as the service puts them, and the badge is a number.
#pragma once

#include "platform/cp_push.h"
#include "platform/input/cp_event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ScheduledEvent {
    uint64_t frame; // the game's frame, counted from 0, before which the event is queued
    CP_EVENT event;
    // A push notification in place of the input event, when set.
    std::shared_ptr<CP_PUSH_DICT> push;
};

// A line that is not an event is logged with its number and skipped; a file that cannot be
// read gives no events.
std::vector<ScheduledEvent> loadEventScript(const std::string& path);

// One line that is neither blank nor a comment; false with the reason when it is no event.
bool parseEventLine(const std::string& line, ScheduledEvent* scheduled, std::string* error);
