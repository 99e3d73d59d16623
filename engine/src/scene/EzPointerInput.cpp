/*
 * Turns raw input events into what a widget needs: which touch leads, and a move, press, release
 * or wheel turn in the widget's own coordinates. TrackTouch holds the state between events and
 * tells whether an event belongs to the primary touch; readEzPointerEvent keeps no state and takes
 * that answer as primaryTouch, so tracking comes first for each touch event. Both read positions
 * through the same helper and therefore agree on coordinates.
 */
#include "EzPointerInput.h"

#include "ezDrawing.h"

#include "platform/input/cp_inputstate.h"

#include <cmath>
#include <cstring>

namespace {

// Positions are unsigned 16-bit on the wire.
Point2d position(const CP_EVENT& event, const Matrix4* transform)
{
    // The fields are signed, so 40000 is stored as -25536; the cast brings it back before the
    // transform.
    return ezTransformPoint(transform, uint16_t(event.x), uint16_t(event.y));
}

} // namespace

EzTouchTracking::Result EzTouchTracking::TrackTouch(const CP_EVENT& event, const Matrix4* transform)
{
    Result result = {false, false};
    const int id = event.code;
    const Point2d p = position(event, transform);
    switch (event.type) {
    case CP_EVENT_TOUCHDOWN:
        if (touch1ActiveFlag) {
            if (touch2ActiveFlag && id != touch1Id && id != touch2Id) {
                touch2ActiveFlag = false;
                touch2Id = 0;
                touch2X = touch2Y = 0;
            } else {
                touch2ActiveFlag = true;
                // The old primary is saved before its slot is overwritten below. When the second
                // touch itself goes down again, the two thus trade places.
                touch2Id = touch1Id;
                touch2X = touch1X;
                touch2Y = touch1Y;
            }
            result.displaced = true;
        }
        touch1ActiveFlag = true;
        touch1Id = id;
        touch1X = p.x;
        touch1Y = p.y;
        result.primary = true;
        break;
    case CP_EVENT_TOUCHMOVE:
        if (touch1ActiveFlag && id == touch1Id) {
            touch1X = p.x;
            touch1Y = p.y;
            result.primary = true;
        } else if (touch2ActiveFlag && id == touch2Id) {
            touch2X = p.x;
            touch2Y = p.y;
        }
        break;
    case CP_EVENT_TOUCHUP:
        if (touch1ActiveFlag && id == touch1Id) {
            // The second touch is not promoted: it stays in its slot, and its moves are not
            // primary. The next touch down takes the free first slot without displacing anything.
            touch1ActiveFlag = false;
            touch1Id = 0;
            touch1X = touch1Y = 0;
            result.primary = true;
        } else if (touch2ActiveFlag && id == touch2Id) {
            touch2ActiveFlag = false;
            touch2Id = 0;
            touch2X = touch2Y = 0;
        }
        break;
    default:
        break;
    }
    return result;
}

EzPointerEvent readEzPointerEvent(const CP_EVENT& event, const Matrix4* transform, bool primaryTouch)
{
    EzPointerEvent e;
    switch (event.type) {
    case CP_EVENT_POINTERMOVE:
        e.kind = EzPointerEvent::Move;
        break;
    case CP_EVENT_TOUCHMOVE:
        e.kind = primaryTouch ? EzPointerEvent::Move : EzPointerEvent::Other;
        break;
    case CP_EVENT_BUTTONDOWN:
        e.kind = EzPointerEvent::Press;
        break;
    case CP_EVENT_TOUCHDOWN:
        e.kind = primaryTouch ? EzPointerEvent::Press : EzPointerEvent::Other;
        break;
    case CP_EVENT_BUTTONUP:
        e.kind = EzPointerEvent::Release;
        break;
    case CP_EVENT_TOUCHUP:
        e.kind = primaryTouch ? EzPointerEvent::Release : EzPointerEvent::Other;
        break;
    case CP_EVENT_WHEEL:
        e.kind = EzPointerEvent::Wheel;
        break;
    default:
        break;
    }
    if (e.kind == EzPointerEvent::Other)
        return e;
    const Point2d p = position(event, transform);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return EzPointerEvent{};
    e.x = p.x;
    e.y = p.y;
    if (e.kind == EzPointerEvent::Move) {
        // Subtracting the transformed origin removes the transform's translation from the motion.
        // With a scale of 0.5 and an offset of 100, a dx of 10 becomes 105 - 100 = 5.
        const Point2d origin = ezTransformPoint(transform, 0, 0);
        const Point2d motion = ezTransformPoint(transform, event.dx, event.dy);
        e.dx = motion.x - origin.x;
        e.dy = motion.y - origin.y;
        // The position is already known to be finite, so the move is kept and only its motion is
        // dropped.
        if (!std::isfinite(e.dx) || !std::isfinite(e.dy))
            e.dx = e.dy = 0;
    } else if (e.kind == EzPointerEvent::Wheel) {
        // The button field carries two signed halves: horizontal below, vertical above.
        const uint32_t bits = uint32_t(event.mods);
        // The 16-bit casts restore the sign of each half: 0xFFFF0002 gives wheelX 2 and wheelY -1.
        e.wheelX = int16_t(uint16_t(bits & 0xFFFF));
        e.wheelY = int16_t(uint16_t(bits >> 16));
    } else {
        e.buttons = event.mods;
    }
    return e;
}

CP_EVENT makeEzPointerRefreshEvent()
{
    CP_INPUT_POS pos = {0, 0};
    cp_inputGetMousePos(&pos);
    CP_EVENT event;
    // Leaves dx and dy at 0, so the event reports a place and buttons but no motion.
    std::memset(&event, 0, sizeof event);
    event.type = CP_EVENT_POINTERMOVE;
    event.mods = cp_inputGetMouseButtons();
    // Stored as the same 16 bits that the position helper reads back as unsigned.
    event.x = int16_t(uint16_t(pos.x));
    event.y = int16_t(uint16_t(pos.y));
    return event;
}
