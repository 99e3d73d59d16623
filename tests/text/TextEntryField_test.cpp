#include "GlTestScreen.h"
#include "InputRig.h"
#include "KeyboardField.h"

#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_app.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"
#include "text/fonts/TTFont.h"
#include "text/views/TextEntryField.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr double kFrame = 1 / 60.0;

CP_EVENT keyEvent(int type, int code)
{
    CP_EVENT e = {};
    e.type = type;
    e.code = code;
    return e;
}

// A field of a TrueType font in screen pixels, driven frame by frame from input events as the
// game's frame drives it.
class TextEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 20, 72, nullptr, nullptr));
        font.CacheString(" ", false);
        font.ResetDrawState();
        font.SetVirtualCoordinates(0);
        field.Init(nullptr, &font, 16, '1', 10, 10, 209, 49);
    }
    void TearDown() override { cp_inputReset(); }

    // One frame: the queued events reach the input state, the field updates, keys age.
    void frame(double dt = kFrame)
    {
        rig.Pump();
        field.Update(dt);
        cp_inputAgeKeys();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void push(std::initializer_list<CP_EVENT> events)
    {
        for (const CP_EVENT& e : events)
            cp_pushEvent(&e);
    }
    // A key pressed and released, with Shift held around it when asked; each code the field
    // reads takes one frame.
    void press(int code, bool shift = false)
    {
        if (shift)
            push({keyEvent(CP_EVENT_KEYDOWN, CP_KEY_SHIFT)});
        push({keyEvent(CP_EVENT_KEYDOWN, code)});
        frames(shift ? 2 : 1);
        push({keyEvent(CP_EVENT_KEYUP, code)});
        if (shift)
            push({keyEvent(CP_EVENT_KEYUP, CP_KEY_SHIFT)});
        frame();
    }
    void tap(double x, double y)
    {
        rig.Down(0, x, y);
        frame();
        rig.Up(0);
        frame();
    }
    double advance(const char* text)
    {
        double sum = 0;
        for (const char* p = text; *p; ++p)
            sum += font.CharacterSpaceWidth(*p);
        return sum;
    }

    InputRig rig;
    TTFont font;
    TextEntryField field;
};

} // namespace

TEST(TextEntryKeys, ShiftFollowsAUsKeyboard)
{
    const std::string keys = "1234567890',-./;=[\\]`";
    const std::string shifted = "!@#$%^&*()\"<_>?:+{|}~";
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(TextEntryField::ShiftChar(keys[i]), shifted[i]) << keys[i];
    EXPECT_EQ(TextEntryField::ShiftChar('q'), 'Q');
    EXPECT_EQ(TextEntryField::ShiftChar(' '), ' ');
    EXPECT_EQ(TextEntryField::ShiftChar('Q'), 0);
    EXPECT_EQ(TextEntryField::KeyToChar('Q'), 'q');
    EXPECT_EQ(TextEntryField::KeyToChar('7'), '7');
    EXPECT_EQ(TextEntryField::KeyToChar('['), '[');
}

TEST_F(TextEntryTest, CaseModesAndShift)
{
    struct Case {
        int mode;
        bool shift;
        int key;
        char expected;
    };
    const Case cases[] = {
        {TextEntryField::asTyped, false, 'A', 'a'},   {TextEntryField::asTyped, true, 'A', 'A'},
        {TextEntryField::upperCase, false, 'A', 'A'}, {TextEntryField::upperCase, true, 'A', 'A'},
        {TextEntryField::lowerCase, false, 'A', 'a'}, {TextEntryField::lowerCase, true, 'A', 'a'},
        {TextEntryField::asTyped, true, '1', '!'},    {TextEntryField::upperCase, false, '1', '1'},
        {TextEntryField::upperCase, true, '1', '!'},  {TextEntryField::lowerCase, true, '1', '!'},
        {7, true, 'A', 'a'},
    };
    for (const Case& c : cases) {
        field.ClearText();
        field.SetCaseMode(c.mode);
        press(c.key, c.shift);
        EXPECT_EQ(std::string(field.GetText()), std::string(1, c.expected))
            << "mode " << c.mode << (c.shift ? " with Shift" : "") << " key " << char(c.key);
    }
}

TEST_F(TextEntryTest, LengthLimitAndRefusedCharacters)
{
    for (int i = 0; i < 17; ++i)
        press('A' + i);
    EXPECT_EQ(std::string(field.GetText()), "abcdefghijklmnop");

    field.ClearText();
    field.RejectCharacters("[]");
    field.RejectCharacters("{}");
    std::vector<int> keys;
    field.SetKeyCallback([&](int code) { keys.push_back(code); });
    push({keyEvent(CP_EVENT_KEYDOWN, '[')});
    frame();
    EXPECT_TRUE(field.Changed()) << "a refused character still counts as a change";
    frame();
    EXPECT_FALSE(field.Changed());
    press('[', true);
    press('9', true);
    EXPECT_EQ(std::string(field.GetText()), "(");
    // The key handler hears each processed code: the character, Shift as its own code.
    EXPECT_EQ(keys, (std::vector<int>{'[', CP_KEY_SHIFT, '{', CP_KEY_SHIFT, '('}));
}

TEST_F(TextEntryTest, EditingKeys)
{
    std::string entered;
    field.SetEnterCallback([&](const char* text, int code) { entered = std::string(text) + "/" + std::to_string(code); });
    for (int key : {'A', 'B', 'C'})
        press(key);
    press(CP_KEY_LEFT);
    press(CP_KEY_LEFT);
    press('X');
    EXPECT_EQ(std::string(field.GetText()), "axbc");
    EXPECT_EQ(field.GetCaret(), 2);
    press(CP_KEY_DELETE);
    EXPECT_EQ(std::string(field.GetText()), "axc");
    press(CP_KEY_BACKSPACE);
    EXPECT_EQ(std::string(field.GetText()), "ac");
    EXPECT_EQ(field.GetCaret(), 1);
    for (int i = 0; i < 3; ++i)
        press(CP_KEY_LEFT);
    press(CP_KEY_BACKSPACE); // nothing before the caret
    EXPECT_EQ(std::string(field.GetText()), "ac");
    for (int i = 0; i < 4; ++i)
        press(CP_KEY_RIGHT);
    EXPECT_EQ(field.GetCaret(), 2);
    press(CP_KEY_DELETE); // nothing after it
    EXPECT_EQ(std::string(field.GetText()), "ac");

    push({keyEvent(CP_EVENT_KEYDOWN, CP_KEY_RETURN)});
    frame();
    EXPECT_TRUE(field.EnterPressed());
    EXPECT_EQ(entered, "ac/10");
    frame();
    EXPECT_FALSE(field.EnterPressed());

    field.SetCaret(-1);
    EXPECT_EQ(field.GetCaret(), 2);
    field.SetCaret(1);
    EXPECT_EQ(field.GetCaret(), 1);
    field.SetCaret(3);
    EXPECT_EQ(field.GetCaret(), 2);
}

// An update takes every key that waits, so that nothing typed is left behind when the typing
// ends: a press outside the box ends it after the keys typed before the press, whether the
// frame's events brought the press or the window's live state shows it before its event, and a
// key typed after the press is the screen's.
TEST_F(TextEntryTest, AnUpdateTakesEveryWaitingKeyAndAPressOutsideKeepsThoseTypedBeforeIt)
{
    push({keyEvent(CP_EVENT_KEYDOWN, 'A'), keyEvent(CP_EVENT_KEYDOWN, 'B'), keyEvent(CP_EVENT_KEYDOWN, 'C')});
    frame();
    EXPECT_EQ(std::string(field.GetText()), "abc");

    push({keyEvent(CP_EVENT_KEYDOWN, 'D'), keyEvent(CP_EVENT_KEYDOWN, 'E')});
    rig.Down(0, 300, 300);
    rig.Up(0);
    push({keyEvent(CP_EVENT_KEYDOWN, 'F')});
    frame();
    EXPECT_FALSE(field.HasFocus());
    EXPECT_EQ(std::string(field.GetText()), "abcde");
    frame();

    tap(100, 30);
    ASSERT_TRUE(field.HasFocus());
    push({keyEvent(CP_EVENT_KEYDOWN, 'G'), keyEvent(CP_EVENT_KEYDOWN, 'H')});
    const CP_POINT outside = {300, 300};
    cp_setTouchPositions(&outside, 1);
    cp_getAppDelegate().buttonHit = true;
    frame();
    cp_getAppDelegate().buttonHit = false;
    EXPECT_FALSE(field.HasFocus());
    EXPECT_EQ(std::string(field.GetText()), "abcdegh");
}

TEST_F(TextEntryTest, PasswordRevealsTheLastCharacterForTwoBlinks)
{
    field.SetPassword(true);
    field.SetPlaceholder("name", 0.5);
    press('A');
    press('B');
    EXPECT_EQ(field.ShownText(), "*b");
    // The reveal lasts 0.8 s from the key: two more frames were 1/30 s.
    frame(0.7);
    EXPECT_EQ(field.ShownText(), "*b");
    frame(0.1);
    EXPECT_EQ(field.ShownText(), "**");
    press('C');
    EXPECT_EQ(field.ShownText(), "**c");
    press(CP_KEY_BACKSPACE);
    EXPECT_EQ(field.ShownText(), "**");
    press('D');
    field.ClearText();
    EXPECT_EQ(field.ShownText(), "");
    EXPECT_EQ(std::string(field.GetText()), "");
}

TEST_F(TextEntryTest, TapsFocusAndPlaceTheCaret)
{
    field.SetFocus(false);
    bool focus = false;
    field.SetFocusCallback([&](bool on) { focus = on; });
    press('A'); // not focused: not read
    EXPECT_EQ(std::string(field.GetText()), "");

    rig.Down(0, 100, 30);
    frame();
    EXPECT_FALSE(field.HasFocus());
    rig.Up(0);
    frame();
    EXPECT_TRUE(field.HasFocus());
    EXPECT_TRUE(field.FocusGained());
    EXPECT_TRUE(focus);
    frame();
    EXPECT_FALSE(field.FocusGained());

    field.SetText("abcd");
    // The text starts at the box's left plus the margin.
    const int left = 10 + int(font.MaxCharacterHeight(false) * 0.5);
    tap(left + advance("ab") + 1, 30);
    EXPECT_EQ(field.GetCaret(), 2);
    tap(200, 30);
    EXPECT_EQ(field.GetCaret(), 4);
    tap(left - 1, 30);
    EXPECT_EQ(field.GetCaret(), 0);
    // A press that ends outside the box does nothing; outside it never takes the focus away.
    field.SetCaret(3);
    rig.Down(0, 200, 30);
    frame();
    rig.Move(0, 300, 300);
    frame();
    rig.Up(0);
    frame();
    EXPECT_EQ(field.GetCaret(), 3);
    EXPECT_TRUE(field.HasFocus());
}

TEST_F(TextEntryTest, ScrollKeepsTheCaretInView)
{
    field.Init(nullptr, &font, 40, '1', 10, 10, 89, 49);
    const double margin = int(font.MaxCharacterHeight(false) * 0.5);
    const double visible = 89 - margin - (10 + margin) + 1;
    for (int i = 0; i < 12; ++i)
        press('W');
    const double end = advance("wwwwwwwwwwww");
    const double endCaret = int(font.CharacterSpaceWidth('A'));
    EXPECT_DOUBLE_EQ(field.GetScroll(), end + endCaret - visible);
    // A backspace takes the removed character's advance off the scroll.
    press(CP_KEY_BACKSPACE);
    EXPECT_DOUBLE_EQ(field.GetScroll(), end - advance("w") + endCaret - visible);
    // Deleting everything brings the scroll down to 0, never below.
    for (int i = 0; i < 20; ++i)
        press(CP_KEY_BACKSPACE);
    EXPECT_EQ(std::string(field.GetText()), "");
    EXPECT_EQ(field.GetScroll(), 0);
    // At the start of a scrolled text the scroll is 0.
    field.SetText("wwwwwwwwwwww");
    field.SetCaret(12);
    EXPECT_GT(field.GetScroll(), 0);
    field.SetCaret(0);
    EXPECT_EQ(field.GetScroll(), 0);
}

TEST_F(TextEntryTest, BlinkAndReEnabling)
{
    EXPECT_FALSE(field.IsCaretVisible());
    press('A'); // a key restarts the blink, visible
    EXPECT_TRUE(field.IsCaretVisible());
    frame(0.36);
    EXPECT_TRUE(field.IsCaretVisible());
    frame(0.05);
    EXPECT_FALSE(field.IsCaretVisible());
    frame(0.4 * 1000001); // an odd number of periods flips it, however long the frame
    EXPECT_TRUE(field.IsCaretVisible());

    field.SetActive(false);
    press('B');
    push({keyEvent(CP_EVENT_KEYDOWN, 'C')});
    rig.Pump();
    field.SetActive(true);
    frames(2);
    EXPECT_EQ(std::string(field.GetText()), "a") << "what was typed while disabled is discarded";
}

// The shell's keyboard turns typed text into key events; the field with keyboard management
// opens and closes it.
TEST_F(TextEntryTest, TypingThroughTheShellKeyboard)
{
    static KeyboardField keyboard;
    cp_setKeyboardPresenter([](bool show) {
        if (show)
            keyboard.setKeyboardVisible();
        else
            keyboard.setKeyboardHidden();
    });
    field.SetFocus(false);
    field.SetManageKeyboard(true);
    field.SetFocus(true);
    EXPECT_EQ(cp_getKeyboardState(), 1);
    for (char32_t c : std::u32string(U"Hi, Bo!")) {
        keyboard.insertText(std::u32string(1, c));
        frames(8);
    }
    EXPECT_EQ(std::string(field.GetText()), "Hi, Bo!");
    // The keyboard's done key closes it; the shell's next pass turns that into a return key
    // and ends the editing state.
    keyboard.returnPressed();
    KeyboardField::genKeyboardEvent(CP_KEY_RETURN);
    cp_getAppDelegate().keyboardIsEditing = false;
    frame();
    EXPECT_TRUE(field.EnterPressed());
    EXPECT_FALSE(field.HasFocus());
    cp_AppDelegate& shell = cp_getAppDelegate();
    shell.keyboardDidHideFlag = shell.doneEditing = false;

    // Typing again, then a press anywhere outside the box (a button, another widget) ends the
    // typing and puts the keyboard away, so the keys act on the screen at once; the focus
    // callback hears of it. A press inside the box again takes the focus back.
    bool focus = true;
    field.SetFocusCallback([&](bool on) { focus = on; });
    field.SetFocus(true);
    ASSERT_TRUE(keyboard.IsFirstResponder());
    rig.Down(0, 300, 300);
    frame();
    EXPECT_FALSE(field.HasFocus());
    EXPECT_FALSE(focus);
    EXPECT_FALSE(keyboard.IsFirstResponder());
    EXPECT_TRUE(shell.keyboardDidHideFlag);
    shell.keyboardIsEditing = false;
    rig.Up(0);
    frame();
    push({keyEvent(CP_EVENT_KEYDOWN, 'X')});
    frame();
    EXPECT_EQ(std::string(field.GetText()), "Hi, Bo!") << "the key went to the screen, not the field";
    tap(100, 30);
    EXPECT_TRUE(field.HasFocus());
    EXPECT_TRUE(keyboard.IsFirstResponder());
    field.SetFocus(false);
    cp_setKeyboardPresenter(nullptr);
    shell.keyboardIsEditing = shell.keyboardDidHideFlag = shell.doneEditing = shell.keyboardWillHideFlag = false;
}

class TextEntryDrawTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        ASSERT_TRUE(sheet.Create(kWidth, kHeight, 512));
        ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 20, 72, nullptr, nullptr));
        font.AttachSpriteSheet(&sheet, false);
        ASSERT_TRUE(sheet.RecreateTextures(true));
        cp_3d_setBlendMode(1);
        cp_3d_clear(0, 0, 0, 1);
    }

    // The columns of the caret bar's colour in a row.
    static std::vector<int> caretColumns(int y)
    {
        CP_SNAPSHOT s = {};
        EXPECT_TRUE(cp_3d_getSnapshot(&s));
        std::vector<int> columns;
        for (int x = 0; x < kWidth; ++x) {
            const Rgba p = pixelAt(s, x, y);
            if (p[0] > 150 && p[1] > 150 && p[2] < 60)
                columns.push_back(x);
        }
        return columns;
    }

    SpriteSheet sheet;
    TTFont font;
};

TEST_F(TextEntryDrawTest, CaretUnderTheCharacterAndPasswordCaretAtTheEnd)
{
    TextEntryField field;
    field.Init(&sheet, &font, 16, '1', 10, 10, 209, 49);
    field.SetText("abc");
    field.SetCaret(1);
    field.Update(0.01); // visible after the focus restart below
    field.SetFocus(false);
    field.SetFocus(true);
    field.Draw();
    const int margin = int(font.MaxCharacterHeight(false) * 0.5);
    const int bottom = 49 - margin;
    std::vector<int> caret = caretColumns(bottom - 1);
    ASSERT_FALSE(caret.empty());
    const double left = 10 + margin + font.CharacterSpaceWidth('a');
    EXPECT_NEAR(caret.front(), left, 1);
    EXPECT_NEAR(caret.back() - caret.front(), font.CharacterSpaceWidth('b') + 1, 1);

    cp_3d_clear(0, 0, 0, 1);
    field.SetPassword(true);
    field.Draw();
    caret = caretColumns(bottom - 1);
    ASSERT_FALSE(caret.empty());
    EXPECT_NEAR(caret.front(), 10 + margin + 3 * font.CharacterSpaceWidth('*'), 1);
}

TEST_F(TextEntryDrawTest, PlaceholderShowsDimWhileEmpty)
{
    TextEntryField field;
    field.Init(&sheet, &font, 16, '1', 10, 10, 209, 49);
    field.SetFillColor(0, 0, 0, 0);
    field.SetBoxColor(0, 0, 0, 0);
    field.SetPlaceholder("Wwwww", 0.5);
    field.SetFocus(false);
    field.Draw();
    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    int brightest = 0;
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 210; ++x)
            brightest = std::max(brightest, pixelAt(s, x, y)[0]);
    EXPECT_GT(brightest, 100);
    EXPECT_LT(brightest, 140) << "drawn at half opacity";

    cp_3d_clear(0, 0, 0, 1);
    field.SetText("W");
    field.Draw();
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    int wide = 0;
    for (int x = 10; x < 210; ++x)
        wide += pixelAt(s, x, 35)[0] > 60;
    EXPECT_LT(wide, int(font.CharacterSpaceWidth('W')) + 2) << "the placeholder is gone";
}
