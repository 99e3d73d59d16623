/*
 * Checks what the on-screen keyboard's text field sends to the game. Inserted and deleted text
 * becomes key and character events in the ring, while closing the keyboard is passed on through
 * flags in the app delegate. Unlike hardware keys, a typed letter's character event carries the
 * key code, and its case is told by a shift press before it. The ring and the delegate are shared
 * by the process, so the fixture cleans up on both sides of a test.
 */
#include "KeyboardField.h"

#include "EventLog.h"
#include "platform/cp_app.h"

#include <gtest/gtest.h>

namespace {

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        drainEvents();
        cp_flushInput();
        field.setKeyboardVisible();
    }
    void TearDown() override
    {
        // Hiding comes first, so that any flag it sets is cleared below too. A hide flag left
        // standing could reach a later test in the same process as a return key.
        field.setKeyboardHidden();
        cp_AppDelegate& d = cp_getAppDelegate();
        d.keyboardIsEditing = d.keyboardDidHideFlag = d.doneEditing = d.keyboardWillHideFlag = false;
        drainEvents();
    }
    KeyboardField field;
};

} // namespace

TEST_F(Keyboard, LowerCaseLetterGivesItsKeyAndCharacter)
{
    EXPECT_EQ(cp_getKeyboardState(), 1);
    EXPECT_TRUE(field.insertText(U"a"));
    // 65 is 'A', not the 'a' that was typed, which would be 97.
    expectEvents(drainEvents(), {{CP_EVENT_KEYDOWN, 65, 0, 0}, {CP_EVENT_CHAR, 0, 0, 65}});
    EXPECT_EQ(cp_getChar(), 65u);
}

TEST_F(Keyboard, UpperCaseLetterPressesShift)
{
    field.insertText(U"A");
    // Shift, key 16, sends a character event of its own, and the modifier 0x18 is on the key
    // events alone.
    expectEvents(drainEvents(), {{CP_EVENT_KEYDOWN, 16, 0x18, 0},
                                 {CP_EVENT_CHAR, 0, 0, 16},
                                 {CP_EVENT_KEYDOWN, 65, 0x18, 0},
                                 {CP_EVENT_CHAR, 0, 0, 65}});
}

TEST_F(Keyboard, PunctuationIsSentAsItsUnshiftedKey)
{
    field.insertText(U"!");
    // The character event holds '1' too, so only the shift modifier on the key press tells '!'
    // from '1'.
    expectEvents(drainEvents(), {{CP_EVENT_KEYDOWN, 16, 0x18, 0},
                                 {CP_EVENT_CHAR, 0, 0, 16},
                                 {CP_EVENT_KEYDOWN, '1', 0x18, 0},
                                 {CP_EVENT_CHAR, 0, 0, '1'}});
}

TEST_F(Keyboard, CharactersOutsideTheBasicPlaneAreOneCharacterEvent)
{
    field.insertText(U"\U0001F600");
    // 0x1F600 does not fit in 16 bits but must not be split in two; with no key to stand for it,
    // no key press is sent.
    expectEvents(drainEvents(), {{CP_EVENT_CHAR, 0, 0, 0x1F600}});
}

TEST_F(Keyboard, DeletingSendsOneBackspacePerCharacter)
{
    field.deleteBackward(3);
    expectEvents(drainEvents(), {{CP_EVENT_KEYDOWN, 8, 0, 0},
                                 {CP_EVENT_CHAR, 0, 0, 8},
                                 {CP_EVENT_KEYDOWN, 8, 0, 0},
                                 {CP_EVENT_CHAR, 0, 0, 8},
                                 {CP_EVENT_KEYDOWN, 8, 0, 0},
                                 {CP_EVENT_CHAR, 0, 0, 8}});
}

TEST_F(Keyboard, ASecondSpaceLeavesOneSpace)
{
    field.insertText(U"x");
    field.insertText(U" ");
    const size_t length = field.Text().size();
    drainEvents();
    // The text refuses the second space and stays "x " at its end, but the game is still sent the
    // key press.
    EXPECT_FALSE(field.insertText(U" "));
    EXPECT_EQ(field.Text().size(), length);
    EXPECT_EQ(field.Text().back(), U' ');
    expectEvents(drainEvents(), {{CP_EVENT_KEYDOWN, 32, 0, 0}, {CP_EVENT_CHAR, 0, 0, 32}});
}

TEST_F(Keyboard, ReturnEndsEditingThroughTheHideFlags)
{
    field.returnPressed();
    cp_AppDelegate& d = cp_getAppDelegate();
    EXPECT_TRUE(d.doneEditing);
    EXPECT_TRUE(d.keyboardDidHideFlag);
    EXPECT_TRUE(d.keyboardIsEditing) << "the game thread ends editing when it sends the return key";
    EXPECT_FALSE(field.IsFirstResponder());
}

TEST_F(Keyboard, ComingBackToTheForegroundEndsEditing)
{
    // Sets the same two flags as the return key does, though the player pressed nothing.
    field.forceKeyboardToResignOnAppForeground();
    const cp_AppDelegate& d = cp_getAppDelegate();
    EXPECT_TRUE(d.doneEditing);
    EXPECT_TRUE(d.keyboardDidHideFlag) << "the game thread turns this into the return key";
    EXPECT_FALSE(field.IsFirstResponder());
}
