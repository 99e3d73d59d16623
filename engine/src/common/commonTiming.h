// The frame timer, time control and the per-frame common work. The frame function lets a
// frame of game work through only when doCommonTiming answers true; every later consumer of
// the frame reads the frame delta that the timer publishes and doCommonSettings scales.
#pragma once

#include <cstdint>

// The timer's process-wide values. A scene may restart them (the game does when a match
// starts or discards a frame).
struct CommonFrameTimer {
    uint32_t lastTick = 0;       // clock reading when the last frame was let through
    int32_t elapsed = 0;         // milliseconds of the current frame
    int32_t previousElapsed = 0; // milliseconds of the previous frame
    double frameDelta = 0;       // seconds, after time scale and freeze
    double frameStep = 0;        // seconds of one capped frame: 0.004 at 250 frames a second
    // Seconds of frame time that the current scene has not yet stepped through; the menu
    // scenes feed it with each frame's milliseconds and drain it in fixed steps.
    double stepAccumulator = 0;
};

CommonFrameTimer& getCommonFrameTimer();

// The millisecond clock the timer reads and the sleep until it reads a given value: the
// platform's monotonic clock and its sleep unless replaced (tests drive the timer with a clock
// of their own; without a sleep of its own, such a clock is never waited on). A null clock
// restores the platform's.
void setCommonClock(uint32_t (*clock)(), void (*sleepUntil)(uint32_t reading) = nullptr);

// Starts the clock so that the first frame counts as one capped frame.
void initCommonTiming();
bool doCommonTiming();
// After doCommonTiming held a frame back: sleeps until it lets the next one through, so that
// the loop asks once a frame instead of again and again in the meantime.
void waitForCommonFrame();
// Also empties the step accumulator.
void resetCommonTiming();
// After a long piece of work inside a frame (the art made again for a new screen size): the
// time it took never reaches the next frame, and nothing of the frame in progress is lost, so
// the screens go on as if the work had taken no time.
void skipCommonTimingStall();
// Adds the frame's milliseconds to the step accumulator and takes from it every whole step
// that it exceeds: the number of fixed steps of `step` seconds the caller runs now.
int takeCommonFixedSteps(double step);

// The per-frame work of the common services, with the frame delta and the fixed step.
void doCommonSettings(double delta, double step);
bool isCommonFrameUpdated();
int getCommonUpdateRate();
int getCommonDrawRate();

// Time control, shared by the hot keys and the weapon scripts. The scale stays in 0.125..8.
void timeControl(double factor);
double getCommonTimeScale();
// The scale as given, without the bounds of timeControl (the console's TIMECONTROL).
void setCommonTimeScale(double scale);
void setCommonFreeze(bool frozen);
bool isCommonFrozen();
// One frozen step of 0.1 s of game time (scaled) at the next frame.
void requestCommonFrozenStep();
