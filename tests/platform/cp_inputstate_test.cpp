#include "platform/cp_app.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"

#include <gtest/gtest.h>

namespace {

CP_EVENT event(int type, int code = 0, int mods = 0, int x = 0, int y = 0)
{
    CP_EVENT e = {};
    e.type = type;
    e.code = code;
    e.mods = mods;
    e.x = int16_t(x);
    e.y = int16_t(y);
    return e;
}

class InputState : public ::testing::Test {
protected:
    void SetUp() override
    {
        cp_inputEnable(1);
        cp_inputReset();
    }
    void TearDown() override
    {
        cp_inputReset();
        cp_inputEnable(0);
    }
    CP_INPUT_POS touch(int index)
    {
        CP_INPUT_POS p = {-7, -7};
        cp_inputGetTouchPos(index, &p);
        return p;
    }
};

} // namespace

TEST_F(InputState, KeyHitOnceAndDownUntilReleaseOrSixthAgeing)
{
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 65));
    EXPECT_TRUE(cp_inputGetKeyHit(65));
    EXPECT_FALSE(cp_inputGetKeyHit(65));
    for (int i = 0; i < 5; ++i) {
        cp_inputAgeKeys();
        EXPECT_TRUE(cp_inputGetKeyDown(65)) << "after ageing " << i + 1;
    }
    cp_inputAgeKeys();
    EXPECT_FALSE(cp_inputGetKeyDown(65));

    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 66));
    cp_inputFeedEvent(event(CP_EVENT_KEYUP, 66));
    EXPECT_FALSE(cp_inputGetKeyDown(66));
}

// A tap whose key-down and key-up reach the game in one frame, before anything looked at the
// key: the frame after it reads one hit, with the key already up; the hit lasts one frame.
TEST_F(InputState, ATapShorterThanAFrameStillGivesItsOneHit)
{
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 40));
    cp_inputFeedEvent(event(CP_EVENT_KEYUP, 40));
    cp_inputAgeKeys();
    EXPECT_FALSE(cp_inputGetKeyDown(40));
    EXPECT_TRUE(cp_inputGetKeyHit(40));
    EXPECT_FALSE(cp_inputGetKeyHit(40));

    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 41));
    cp_inputFeedEvent(event(CP_EVENT_KEYUP, 41));
    cp_inputAgeKeys();
    cp_inputAgeKeys();
    EXPECT_FALSE(cp_inputGetKeyHit(41)) << "a tap nobody read in its frame is gone the next";

    // Read while held, the release leaves nothing to read again.
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 42));
    EXPECT_TRUE(cp_inputGetKeyHit(42));
    cp_inputFeedEvent(event(CP_EVENT_KEYUP, 42));
    EXPECT_FALSE(cp_inputGetKeyHit(42));

    // A second press after an unread tap is one more press: down again, one hit.
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 43));
    cp_inputFeedEvent(event(CP_EVENT_KEYUP, 43));
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 43));
    EXPECT_TRUE(cp_inputGetKeyDown(43));
    EXPECT_TRUE(cp_inputGetKeyHit(43));
    EXPECT_FALSE(cp_inputGetKeyHit(43));
}

// A click whose touch went down and up among one frame's events, before anything asked for
// the button: the frame that follows sees the button down and the next one sees it up, as a
// button needs for a click.
TEST_F(InputState, AClickShorterThanAFrameIsSeenDownForOneFrame)
{
    ASSERT_FALSE(cp_inputGetMouseButton());
    cp_inputFeedEvent(event(CP_EVENT_TOUCHDOWN, 256, 1, 40, 50));
    cp_inputFeedEvent(event(CP_EVENT_TOUCHUP, 256, 1, 40, 50));
    cp_inputAgeKeys();
    EXPECT_TRUE(cp_inputGetMouseButton());
    EXPECT_TRUE(cp_inputGetMouseButton()) << "for every reader of that frame";
    cp_inputAgeKeys();
    EXPECT_FALSE(cp_inputGetMouseButton());

    // A touch the game saw held holds nothing past its release.
    cp_inputFeedEvent(event(CP_EVENT_TOUCHDOWN, 257, 1, 40, 50));
    cp_inputAgeKeys();
    cp_inputGetMouseButton();
    cp_inputFeedEvent(event(CP_EVENT_TOUCHUP, 257, 1, 40, 50));
    cp_inputAgeKeys();
    EXPECT_FALSE(cp_inputGetMouseButton());
}

// The window's thread takes the release while the game is still in the frame whose events
// brought the press: the frame's readers see the press all the same, and the next frame, which
// brings the release, sees it end. A busy first frame after typing lost such clicks.
TEST_F(InputState, APressTheFramesEventsBringIsSeenThoughTheWindowHasReleasedIt)
{
    cp_getAppDelegate().buttonHit = false; // the live state: already up
    cp_inputFeedEvent(event(CP_EVENT_TOUCHDOWN, 258, 1, 40, 50));
    cp_inputAgeKeys();
    EXPECT_TRUE(cp_inputGetMouseButton());
    EXPECT_TRUE(cp_inputGetMouseButton()) << "for every reader of that frame";
    cp_inputFeedEvent(event(CP_EVENT_TOUCHUP, 258, 1, 40, 50));
    cp_inputAgeKeys();
    EXPECT_FALSE(cp_inputGetMouseButton());
}

// The keys typed before a press are those at the queue's head when its event came, however many
// the game has taken since or a full queue has dropped; a press that only the window's live state
// shows comes after every key queued so far, as its event will. A quick click shows the button
// down for its frame, but is no longer held.
TEST_F(InputState, KeysTypedBeforeAPressAreTheQueuesHead)
{
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 'A'));
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 'B'));
    cp_inputFeedEvent(event(CP_EVENT_TOUCHDOWN, 256, 1, 40, 50));
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 'C'));
    cp_inputFeedEvent(event(CP_EVENT_TOUCHUP, 256, 1, 40, 50));
    cp_inputAgeKeys();
    EXPECT_TRUE(cp_inputGetMouseButton());
    EXPECT_FALSE(cp_inputGetMouseButtonHeld());
    EXPECT_EQ(cp_inputGetCharCount(), 3);
    EXPECT_EQ(cp_inputGetCharsBeforePress(), 2);
    EXPECT_EQ(cp_inputGetChar(), 'A');
    EXPECT_EQ(cp_inputGetCharsBeforePress(), 1);

    cp_inputFlushChars();
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 'D'));
    cp_inputFeedEvent(event(CP_EVENT_TOUCHDOWN, 257, 1, 40, 50));
    EXPECT_TRUE(cp_inputGetMouseButtonHeld());
    for (int i = 0; i < 100; ++i)
        cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 'E'));
    EXPECT_EQ(cp_inputGetCharCount(), 100);
    EXPECT_EQ(cp_inputGetCharsBeforePress(), 0) << "the full queue dropped the key typed before the press";
    cp_inputFeedEvent(event(CP_EVENT_TOUCHUP, 257, 1, 40, 50));
    cp_inputAgeKeys();
    cp_inputAgeKeys();

    cp_inputFlushChars();
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 'F'));
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 'G'));
    cp_getAppDelegate().buttonHit = true;
    EXPECT_TRUE(cp_inputGetMouseButtonHeld());
    EXPECT_EQ(cp_inputGetCharsBeforePress(), 2);
    cp_getAppDelegate().buttonHit = false;
}

TEST_F(InputState, AutoRepeatKeepsAKeyDownWithOneHit)
{
    for (int i = 0; i < 20; ++i) {
        cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 32));
        cp_inputAgeKeys();
        EXPECT_TRUE(cp_inputGetKeyDown(32));
    }
    EXPECT_TRUE(cp_inputGetKeyHit(32));
    EXPECT_FALSE(cp_inputGetKeyHit(32));
}

TEST_F(InputState, KeyQueueKeepsTheNewestHundred)
{
    for (int i = 0; i < 101; ++i)
        cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, i + 1));
    EXPECT_EQ(cp_inputGetChar(), 2);
    for (int i = 3; i <= 101; ++i)
        EXPECT_EQ(cp_inputGetChar(), i);
    EXPECT_EQ(cp_inputGetChar(), 0);
    cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 0x141)); // only the low byte is the key
    EXPECT_EQ(cp_inputGetChar(), 0x41);
}

TEST_F(InputState, TouchListKeepsOrderOfFirstAppearance)
{
    cp_inputFeedEvent(event(CP_EVENT_TOUCHDOWN, 256, 1, 10, 20));
    cp_inputFeedEvent(event(CP_EVENT_TOUCHDOWN, 257, 1, 30, 40));
    cp_inputFeedEvent(event(CP_EVENT_TOUCHUP, 256, 1, 10, 20));
    ASSERT_EQ(cp_inputGetTouchCount(), 1);
    EXPECT_EQ(touch(0).x, 30);
    EXPECT_EQ(touch(0).y, 40);
    EXPECT_EQ(touch(1).x, -7) << "an index at the count leaves the output untouched";

    cp_inputFeedEvent(event(CP_EVENT_TOUCHMOVE, 999, 0, 5, 6));
    EXPECT_EQ(cp_inputGetTouchCount(), 2) << "a move for an unknown id appends it";
    cp_inputFeedEvent(event(CP_EVENT_TOUCHUP, 12345, 1));
    EXPECT_EQ(cp_inputGetTouchCount(), 2) << "an unknown touch-up changes nothing";
}

TEST_F(InputState, TouchEventsOnAnEmptyListAreIgnored)
{
    cp_inputFeedEvent(event(CP_EVENT_TOUCHMOVE, 300, 0, 1, 1));
    cp_inputFeedEvent(event(CP_EVENT_TOUCHUP, 300, 1, 1, 1));
    EXPECT_EQ(cp_inputGetTouchCount(), 0);
}

TEST_F(InputState, PositionsReadAsUnsigned)
{
    cp_inputFeedEvent(event(CP_EVENT_TOUCHDOWN, 256, 1, -1, -2));
    EXPECT_EQ(touch(0).x, 65535);
    EXPECT_EQ(touch(0).y, 65534);
}

TEST_F(InputState, MouseEntryFollowsTheLeftButton)
{
    cp_inputFeedEvent(event(CP_EVENT_POINTERMOVE, 0, 0, 3, 3));
    EXPECT_EQ(cp_inputGetTouchCount(), 0) << "a move without the button changes nothing";
    cp_inputFeedEvent(event(CP_EVENT_BUTTONDOWN, 0, 1, 1, 2));
    cp_inputFeedEvent(event(CP_EVENT_POINTERMOVE, 0, 0, 7, 8));
    ASSERT_EQ(cp_inputGetTouchCount(), 1);
    EXPECT_EQ(touch(0).x, 7);
    cp_inputFeedEvent(event(CP_EVENT_BUTTONUP, 0, 1, 7, 8));
    EXPECT_EQ(cp_inputGetTouchCount(), 0);
    cp_inputFeedEvent(event(CP_EVENT_BUTTONDOWN, 0, 2, 1, 2));
    EXPECT_EQ(cp_inputGetTouchCount(), 0) << "only the left button counts";
}

// The wheel reads the turn of the wheel events fed in this frame, the way the scenes saw them:
// a frame adds its events up and the next starts unturned; disabled, the platform answers.
TEST_F(InputState, TheWheelIsTheTurnOfThisFramesFedEvents)
{
    const auto wheel = [](int notches) {
        CP_EVENT e = event(CP_EVENT_WHEEL, 0, 5);
        cp_setEventWheel(e, int16_t(notches));
        return e;
    };
    cp_inputBeginFrame();
    cp_inputFeedEvent(wheel(2));
    cp_inputFeedEvent(wheel(-3));
    cp_inputFeedEvent(wheel(0));
    EXPECT_EQ(cp_inputGetMouseWheel(), -1);
    EXPECT_EQ(cp_inputGetMouseWheel(), -1) << "every reader of the frame sees the same turn";
    cp_inputBeginFrame();
    EXPECT_EQ(cp_inputGetMouseWheel(), 0);

    cp_inputFeedEvent(wheel(4));
    cp_inputEnable(0);
    cp_beginWheelFrame();
    EXPECT_EQ(cp_inputGetMouseWheel(), 0) << "the platform's frame took no wheel event";
    cp_inputEnable(1);
}

TEST_F(InputState, FeedResultNamesKeyAndPointerEvents)
{
    const int consumed[] = {0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0};
    for (int type = 1; type <= 11; ++type)
        EXPECT_EQ(cp_inputFeedEvent(event(type, 256, 1)), consumed[type]) << "type " << type;
}

TEST(InputStateDisabled, ForwardsToThePlatform)
{
    cp_inputEnable(0);
    cp_flushInput();
    EXPECT_EQ(cp_inputFeedEvent(event(CP_EVENT_KEYDOWN, 70)), 0);
    EXPECT_FALSE(cp_inputGetKeyDown(70));
    cp_markRawKeyHit(70);
    EXPECT_TRUE(cp_inputGetKeyDown(70));
    EXPECT_TRUE(cp_inputGetKeyHit(70));
    cp_pushChar('x');
    EXPECT_EQ(cp_inputGetChar(), 'x');
    cp_flushInput();
}
