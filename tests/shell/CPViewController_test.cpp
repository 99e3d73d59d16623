/*
 * Feeds a CPViewController invented touches, key presses and mouse input, then checks the two
 * places they arrive. One is the event ring, emptied through drainEvents and compared in order;
 * the other is the polled state behind calls such as cp_getKeyDown and cp_getMousePos. Both belong
 * to the process and outlive the controller, which is new for each test, so the fixture clears
 * them first. Tests that put a touch down also lift it before they end.
 */
#include "CPViewController.h"

#include "EventLog.h"
#include "platform/cp_app.h"

#include <gtest/gtest.h>

namespace {

// px and py are the touch's previous position, from which a move gets its dx and dy; the tests
// leave them at 0 where no movement is checked.
ShellTouch at(int64_t id, double x, double y, double px = 0, double py = 0)
{
    return {id, x, y, px, py};
}

class ViewController : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Events left by an earlier test would shift the indexes and counts that the tests check.
        drainEvents();
        cp_flushInput();
    }
    CPViewController controller;
};

} // namespace

TEST_F(ViewController, TouchKeepsItsIdAndIdsAreNeverReused)
{
    controller.SetTouchScaleFactor(2.0);
    controller.touchesBegan({at(7, 10, 20)}, {at(7, 10, 20)});
    // The finger goes from (10, 20) to (15, 25), 5 each way, which the scale factor of 2 turns
    // into a dx and dy of 10.
    controller.touchesMoved({at(7, 15, 25, 10, 20)}, {at(7, 15, 25)});
    controller.touchesEnded({at(7, 15, 25)}, {at(7, 15, 25)});
    // The caller's id 7 comes back after its touch was lifted. The ring must still tell the two
    // touches apart, so the event id goes on from 256 to 257.
    controller.touchesBegan({at(7, 1, 1)}, {at(7, 1, 1)});
    auto events = drainEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, CP_EVENT_TOUCHDOWN);
    EXPECT_EQ(events[0].code, 256);
    EXPECT_EQ(events[0].mods, 1);
    EXPECT_EQ(events[0].x, 20);
    EXPECT_EQ(events[0].y, 40);
    EXPECT_EQ(events[1].type, CP_EVENT_TOUCHMOVE);
    EXPECT_EQ(events[1].code, 256);
    EXPECT_EQ(events[1].dx, 10);
    EXPECT_EQ(events[1].dy, 10);
    EXPECT_EQ(events[2].type, CP_EVENT_TOUCHUP);
    EXPECT_EQ(events[2].code, 256);
    EXPECT_EQ(events[3].code, 257) << "the next touch gets the next id";
    controller.touchesEnded({at(7, 1, 1)}, {at(7, 1, 1)});
    drainEvents();
}

TEST_F(ViewController, LiftingOneOfTwoFingersKeepsTheButton)
{
    controller.touchesBegan({at(1, 10, 10), at(2, 50, 60)}, {at(1, 10, 10), at(2, 50, 60)});
    const cp_AppDelegate& d = cp_getAppDelegate();
    EXPECT_EQ(d.touchCount, 2u);
    EXPECT_TRUE(d.buttonHit);
    // The first list holds the touches that changed, the second all the touches known, and the
    // lifted one is still in it. The count must therefore drop by the first list, from 2 to 1, and
    // not be taken from the size of the second.
    controller.touchesEnded({at(1, 10, 10)}, {at(1, 10, 10), at(2, 50, 60)});
    EXPECT_EQ(d.touchCount, 1u);
    EXPECT_TRUE(d.buttonHit);
    int x = 0, y = 0;
    cp_getMousePos(&x, &y);
    EXPECT_EQ(x, 50) << "the remaining touch is now the mouse position";
    controller.touchesEnded({at(2, 50, 60)}, {at(2, 50, 60)});
    EXPECT_EQ(d.touchCount, 0u);
    EXPECT_FALSE(d.buttonHit);
    drainEvents();
}

TEST_F(ViewController, AnUnknownTouchUpIsIgnored)
{
    controller.touchesEnded({at(99, 1, 1)}, {at(99, 1, 1)});
    EXPECT_TRUE(drainEvents().empty());
}

TEST_F(ViewController, HardwareKeysGiveKeyAndCharacterEvents)
{
    controller.pressBegan(4, U"a", false); // usage 4 is A
    EXPECT_TRUE(cp_getKeyHit('A'));
    controller.pressEnded(4);
    EXPECT_FALSE(cp_getKeyDown('A'));
    // The key event names the key, 'A', whatever the case, while the character event keeps the 'a'
    // that was typed.
    expectEvents(drainEvents(), {{CP_EVENT_KEYDOWN, 'A', 0, 0}, {CP_EVENT_CHAR, 0, 0, 'a'}, {CP_EVENT_KEYUP, 'A', 0, 0}});
    EXPECT_EQ(cp_getChar(), uint32_t('A')) << "the key code goes to the character ring";
}

TEST_F(ViewController, ShiftedCharactersPressShiftFirst)
{
    // No shift key was pressed, yet '!' needs one on the '1' key, so the controller sends a shift
    // press first and all three events carry the shift modifier.
    controller.pressBegan(30, U"!", false); // usage 30 is 1
    expectEvents(drainEvents(), {{CP_EVENT_KEYDOWN, CP_KEY_SHIFT, CP_MOD_SHIFT, 0},
                                 {CP_EVENT_KEYDOWN, '1', CP_MOD_SHIFT, 0},
                                 {CP_EVENT_CHAR, 0, CP_MOD_SHIFT, '!'}});
    EXPECT_EQ(cp_translateKey('1', CP_MOD_SHIFT), '!');
}

TEST_F(ViewController, PunctuationTypedWithShiftHeldGivesNoSecondShiftHit)
{
    controller.pressBegan(225, U"", false); // left shift
    // Reading the hit uses it up. A hit seen after the '!' could then only come from a second,
    // made-up press of shift.
    EXPECT_TRUE(cp_getKeyHit(CP_KEY_SHIFT));
    controller.pressBegan(30, U"!", false);
    EXPECT_TRUE(cp_getKeyDown(CP_KEY_SHIFT));
    EXPECT_FALSE(cp_getKeyHit(CP_KEY_SHIFT)) << "the held shift key was reported already";
    EXPECT_TRUE(cp_getKeyHit('1'));
    controller.pressEnded(30);
    controller.pressEnded(225);
    drainEvents();
}

TEST_F(ViewController, SpecialKeysSendNoCharacters)
{
    controller.pressBegan(80, U"", true); // left arrow
    expectEvents(drainEvents(), {{CP_EVENT_KEYDOWN, CP_KEY_LEFT, 0, 0}});
}

TEST_F(ViewController, UnknownUsageBecomesKeyZero)
{
    // Usage 231 has no key here: the event still comes, with code 0, but the polled state must not
    // show key 0 as held.
    controller.pressBegan(231, U"", true);
    expectEvents(drainEvents(), {{CP_EVENT_KEYDOWN, 0, 0, 0}});
    EXPECT_FALSE(cp_getKeyDown(0));
}

// The mouse beside its left button: each button answers for itself, the wheel comes as events,
// and a hover moves the pointer only while no touch is down.
TEST_F(ViewController, MouseButtonsWheelAndHoverReachTheRingAndThePolledState)
{
    // The factor applies to the pointer's position and its movement alike: (30, 40) arrives as
    // (60, 80), and a movement of 2 down as a dy of 4.
    controller.SetTouchScaleFactor(2.0);
    controller.mouseMoved(30, 40, 1, 2, 0);
    controller.mouseButton(CP_MOUSE_MIDDLE, true, 30, 40);
    controller.mouseWheel(1, 0, 30, 40);
    controller.mouseWheel(2, -1, 30, 40);
    controller.mouseWheel(0, 0, 30, 40); // no turn, no event
    auto events = drainEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, CP_EVENT_POINTERMOVE);
    EXPECT_EQ(events[0].x, 60);
    EXPECT_EQ(events[0].dy, 4);
    EXPECT_EQ(events[1].type, CP_EVENT_BUTTONDOWN);
    EXPECT_EQ(events[1].mods, CP_MOUSE_MIDDLE) << "the button is named in the modifier field";
    EXPECT_EQ(events[3].type, CP_EVENT_WHEEL);
    EXPECT_EQ(cp_eventWheel(events[3]), 2);
    // The low half holds 0xFFFF, which reads as 65535 without the cast to a signed 16-bit number.
    EXPECT_EQ(int16_t(events[3].mods & 0xFFFF), -1) << "horizontal in the low half";
    EXPECT_EQ(events[3].y, 80);

    EXPECT_TRUE(cp_getMouseButton(CP_MOUSE_MIDDLE));
    EXPECT_FALSE(cp_getMouseButton(CP_MOUSE_RIGHT));
    EXPECT_FALSE(cp_getMouseButton(CP_MOUSE_LEFT));
    EXPECT_EQ(cp_getMouseButtons(), CP_MOUSE_MIDDLE);
    // The vertical turns 1 and 2 add up as drainEvents takes their events; the sideways -1 does
    // not count. The sum stands until cp_beginWheelFrame sets it back to 0.
    EXPECT_EQ(cp_getMouseWheel(), 3) << "the turn of the wheel events the frame took from the ring";
    cp_beginWheelFrame();
    EXPECT_EQ(cp_getMouseWheel(), 0);
    int x = 0, y = 0;
    cp_getMousePos(&x, &y);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 80);

    controller.mouseButton(CP_MOUSE_MIDDLE, false, 30, 40);
    controller.mouseButton(8, true, 30, 40); // no such button here
    EXPECT_EQ(cp_getMouseButtons(), 0);
    // A touch is the left button, and while it is down a hover does not move the mouse.
    controller.touchesBegan({at(-1, 5, 6)}, {at(-1, 5, 6)});
    // A hover that got through would put x at 200; the 10 expected below is the touch's 5 times
    // the scale factor.
    controller.mouseMoved(100, 100, 0, 0, 0);
    EXPECT_EQ(cp_getMouseButtons(), CP_MOUSE_LEFT);
    EXPECT_FALSE(cp_getMouseButton(CP_MOUSE_RIGHT | CP_MOUSE_MIDDLE));
    cp_getMousePos(&x, &y);
    EXPECT_EQ(x, 10);
    controller.touchesEnded({at(-1, 5, 6)}, {at(-1, 5, 6)});
    drainEvents();
}
