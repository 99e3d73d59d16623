// Keyboard and pointer state built from the input events the frame loop handed to the game,
// so that polled queries follow exactly what the scenes have seen. Until enabled, every query
// answers from the platform's raw state. Game thread only.
#pragma once

#include "cp_event.h"

#include <cstdint>

struct CP_INPUT_POS {
    int32_t x;
    int32_t y;
};

void cp_inputEnable(int flag);
int32_t cp_inputFeedEvent(const CP_EVENT& event);
void cp_inputAgeKeys();
void cp_inputReset();
bool cp_inputGetKeyDown(int key);
bool cp_inputGetKeyHit(int key);
int32_t cp_inputGetChar();
// The typed characters that wait for cp_inputGetChar, and how many of them, from the oldest,
// were typed before the press the button shows: all of them while that press is only the
// platform's live state, whose event comes after every character queued so far. Disabled, the
// platform's queue answers, which knows no order of presses and characters: all of them.
int32_t cp_inputGetCharCount();
int32_t cp_inputGetCharsBeforePress();
void cp_inputFlushChars();
int32_t cp_inputGetTouchCount();
void cp_inputGetTouchPos(int index, CP_INPUT_POS* pos);
void cp_inputGetMousePos(CP_INPUT_POS* pos);
// The left button or a touch held; enabled, also for the frame after a tap whose touch went
// down and up before anything asked.
bool cp_inputGetMouseButton();
// Whether the press the button shows is still held: false for a click whose touch went down
// and up among one frame's events, which the button shows down for that frame although it is
// over. A widget that times a press (a tap against a hold) counts only the time it is held, so
// that a quick click stays a tap however long the frame it came in took.
bool cp_inputGetMouseButtonHeld();
int cp_inputGetMouseButtons();
// Before the frame's events are fed: the wheel starts the frame unturned.
void cp_inputBeginFrame();
// Enabled: the notches of the wheel events fed in this frame (positive away from the user).
int32_t cp_inputGetMouseWheel();
