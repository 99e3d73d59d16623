// The pointers that are down: every touch of the screen and, optionally, the left mouse button
// as one more touch. Each gets a tracker id that never repeats during a run and a colour, and
// the debug overlay draws a circle and its id around each. Ended touches stay listed until the
// next fixed step of the tracker, so a tap that starts and ends within one frame still shows.
// The tracker only watches events: it never consumes one. Button events and pointer moves carry
// the button in their modifier field. Game thread only.
#pragma once

#include "platform/input/cp_event.h"

#include <cstdint>
#include <map>
#include <vector>

class SpriteSheet;
struct CommonFontLinks;

class MTouch {
public:
    struct TOUCH {
        int32_t id = 0;
        int32_t x = 0; // screen pixels
        int32_t y = 0;
        bool ended = false;
        double r = 0, g = 0, b = 0;
    };

    // Everything forgotten, steps of 1/60 s, both event kinds off. Tracker ids keep counting.
    void Reset();
    // As Reset, at termination.
    void Clear();
    void SetTouchEvents(bool on) { touchEvents = on; }
    void SetMouseEvents(bool on) { mouseEvents = on; }
    // Always false.
    bool HandleEvent(const CP_EVENT& event);
    void Update(double seconds);
    // Circles of 70 design units with "ID# n" above them; without a font only the circles.
    void Draw(const SpriteSheet& sheet, const CommonFontLinks* font) const;

    const std::vector<TOUCH>& GetTouches() const { return touches; }
    double GetAccumulator() const { return accumulator; }

private:
    TOUCH* find(int32_t id);
    int32_t begin(const CP_EVENT& event);
    void step();

    std::vector<TOUCH> touches;
    int32_t nextId = 0;
    double stepLength = 1.0 / 60.0;
    double accumulator = 0;
    bool touchEvents = false;
    bool mouseEvents = false;
    bool mouseActive = false;
    int32_t mouseId = 0;
    std::map<int32_t, int32_t> idMap; // platform touch id to tracker id
};
