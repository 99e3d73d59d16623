/*
 * Turns down, move and up events into a list of tracked pointers and draws them. HandleEvent adds
 * an entry through begin and finds it again by tracker id, through idMap for touches and mouseId
 * for the mouse. An up event only marks the entry as ended; step, run by Update, removes it. Reset
 * turns both event kinds off, so they must be switched on again before events have an effect.
 */
#include "MTouch.h"

#include "common/art/commonFonts.h"

#include "core/math/randomNumber.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

constexpr double kRadius = 70;
constexpr double kLabelAbove = 85;
constexpr int kColourTries = 64;

// The event's 16-bit coordinates are unsigned here.
int32_t eventX(const CP_EVENT& event)
{
    return uint16_t(event.x);
}

int32_t eventY(const CP_EVENT& event)
{
    return uint16_t(event.y);
}

} // namespace

void MTouch::Reset()
{
    cp_assertGameThread("MTouch::Reset");
    touches.clear();
    idMap.clear();
    mouseActive = false;
    mouseId = 0;
    accumulator = 0;
    stepLength = 1.0 / 60.0;
    touchEvents = false;
    mouseEvents = false;
}

void MTouch::Clear()
{
    cp_assertGameThread("MTouch::Clear");
    Reset();
}

// The result points into the vector's storage, so it holds only until touches next grows or
// shrinks; null when no entry has the id.
MTouch::TOUCH* MTouch::find(int32_t id)
{
    auto it = std::find_if(touches.begin(), touches.end(), [id](const TOUCH& t) { return t.id == id; });
    return it == touches.end() ? nullptr : &*it;
}

// Never black and never white, so a circle shows on any background.
int32_t MTouch::begin(const CP_EVENT& event)
{
    TOUCH touch;
    touch.id = nextId;
    // Adding 1 to INT32_MAX would overflow, so the counter goes back to 0 there.
    nextId = nextId == INT32_MAX ? 0 : nextId + 1;
    touch.x = eventX(event);
    touch.y = eventY(event);
    // A generator stuck on one value (never seeded) would draw forever: after enough tries the
    // touch takes orange.
    double sum = 0;
    int tries = 0;
    // Sums from 1 to 2 are accepted: 1, 0.5, 0 gives 1.5 and stays, while 0, 0.5, 0 is too dark
    // and 1, 1, 0.5 too light.
    do {
        touch.r = double(randomNumber(3)) * 0.5;
        touch.g = double(randomNumber(3)) * 0.5;
        touch.b = double(randomNumber(3)) * 0.5;
        sum = touch.r + touch.g + touch.b;
    } while ((sum < 1 || sum > 2) && ++tries < kColourTries);
    if (sum < 1 || sum > 2) {
        touch.r = 1;
        touch.g = 0.5;
        touch.b = 0;
    }
    touches.push_back(touch);
    return touch.id;
}

bool MTouch::HandleEvent(const CP_EVENT& event)
{
    cp_assertGameThread("MTouch::HandleEvent");
    if (touchEvents) {
        if (event.type == CP_EVENT_TOUCHDOWN) {
            idMap[event.code] = begin(event);
        } else if (event.type == CP_EVENT_TOUCHMOVE || event.type == CP_EVENT_TOUCHUP) {
            auto mapped = idMap.find(event.code);
            TOUCH* touch = mapped == idMap.end() ? nullptr : find(mapped->second);
            if (touch && event.type == CP_EVENT_TOUCHMOVE) {
                touch->x = eventX(event);
                touch->y = eventY(event);
            } else if (touch) {
                touch->ended = true;
                // The platform id is released at once, so a new touch can use it while the ended
                // entry still waits in touches.
                idMap.erase(mapped);
            }
        }
    }
    if (mouseEvents) {
        if (!mouseActive) {
            if (event.type == CP_EVENT_BUTTONDOWN && event.mods == 1) {
                mouseId = begin(event);
                mouseActive = true;
            }
        } else if (TOUCH* touch = find(mouseId)) {
            // A move tests the button's bit and tolerates others beside it, whereas press and
            // release need the field to be exactly 1.
            if (event.type == CP_EVENT_POINTERMOVE && (event.mods & 1)) {
                touch->x = eventX(event);
                touch->y = eventY(event);
            } else if (event.type == CP_EVENT_BUTTONUP && event.mods == 1) {
                touch->ended = true;
                mouseActive = false;
            }
        }
    }
    return false;
}

void MTouch::Update(double seconds)
{
    cp_assertGameThread("MTouch::Update");
    accumulator += seconds;
    // Leftover time carries over: 0.04 s runs two steps and leaves about 0.0067 s for the next
    // call.
    while (accumulator >= stepLength) {
        accumulator -= stepLength;
        step();
    }
}

void MTouch::step()
{
    touches.erase(std::remove_if(touches.begin(), touches.end(), [](const TOUCH& t) { return t.ended; }),
                  touches.end());
}

void MTouch::Draw(const SpriteSheet& sheet, const CommonFontLinks* font) const
{
    cp_3d_setBlendMode(1);
    const double radius = sheet.ScaleX(kRadius);
    if (font)
        font->resetConsoleFont();
    for (const TOUCH& touch : touches) {
        cp_3d_drawCircle(touch.x, touch.y, radius, 16, touch.r, touch.g, touch.b, 1);
        if (!font)
            continue;
        char label[24];
        std::snprintf(label, sizeof label, "ID# %d", touch.id);
        // Touches are kept in screen pixels while the font takes design units, so the position is
        // converted before the 85 units come off.
        const int x = int(sheet.ToDesignX(touch.x));
        const int y = int(sheet.ToDesignY(touch.y) - kLabelAbove);
        font->drawConsoleText(x, y, label, 2);
    }
}
