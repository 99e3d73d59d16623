// The text-edit engine on its own: caret movement by keys, editing at the ends and in overwrite
// mode, the input mask, the length limit, queued edits waiting for a fresh layout, and the
// text operations at their limits.
#include "EzTextFixture.h"

#include "text/layout/EzTextEdit.h"

#include <vector>

namespace {

// The edit engine under test is separate from the fixture's own block but shares its sheets, font
// cache and box size. Each test queues input with Key, Type or Press and then calls Frame, since
// the input takes effect on text and caret only when Update runs. Text and caret are read and
// written directly on the engine.
class EzTextEditTest : public EzTextTest {
protected:
    void SetUp() override
    {
        EzTextTest::SetUp();
        ASSERT_TRUE(edit.Init(&design, &vector, &cache, &glyphs, nullptr, true, 0, 0, 400, 200));
        edit.block.font = FONT_LATO_BOLD;
        edit.block.pointSize = 20;
        // The counter shows that a key was reported even where neither text nor caret changed.
        edit.SetCallback(EzTextEdit::ON_ALWAYS, [this] { ++always; });
        edit.SetFocus(true);
        Frame();
    }
    // A layout when one is due, then the step, as the widget runs them each frame.
    void Frame()
    {
        // The order matters: an edit leaves the layout out of date, and Update holds back further
        // queued input until a new one is made. One Frame therefore brings the layout up to date
        // and lets the next waiting edit through.
        if (edit.NeedsLayout()) {
            edit.Layout("", fontFolder.c_str(), FONT_DEJAVU_SANS, &errors);
            edit.BuildGeometry(true, Matrix4());
        }
        edit.Update(Matrix4(), 0.01);
    }
    // Writes the text straight into the block, so neither the mask nor the length limit is applied
    // to it. The counter is cleared last, so a test counts just the reports of its own keys.
    void SetText(const std::string& text, int cursor)
    {
        edit.block.text = text;
        edit.cursorPosition = cursor;
        Frame();
        Frame();
        always = 0;
    }
    void Key(int code, int mods = 0)
    {
        CP_EVENT event = {};
        event.type = CP_EVENT_KEYDOWN;
        event.code = code;
        event.mods = mods;
        // A failed ASSERT leaves only this helper, so the test itself goes on; the key code in the
        // message tells which call it was.
        ASSERT_TRUE(edit.HandleInput(event, Matrix4(), false)) << code;
    }
    // The result is not checked here, because some tests type characters that the mask or the
    // length limit refuses.
    void Type(uint32_t character)
    {
        CP_EVENT event = {};
        event.type = CP_EVENT_CHAR;
        cp_setEventChar(event, character);
        edit.HandleInput(event, Matrix4(), false);
    }
    // A press of the primary button at a point of the box; whether the engine took it.
    bool Press(double x, double y)
    {
        CP_EVENT event = {};
        event.type = CP_EVENT_BUTTONDOWN;
        event.mods = 1;
        // The cast cuts the fraction off, so a point lands up to one unit left of or above the one
        // asked for. The presses keep some distance from the edges they test for this reason.
        event.x = int16_t(x);
        event.y = int16_t(y);
        return edit.HandleInput(event, Matrix4(), true);
    }
    // Keys, each in a frame of its own.
    void Keys(std::initializer_list<int> codes)
    {
        for (int code : codes) {
            Key(code);
            Frame();
        }
    }

    EzTextEdit edit;
    int always = 0;
};

constexpr int BACKSPACE = 8, ENTER = 10, END = 19, HOME = 20, LEFT = 21, UP = 22, RIGHT = 23, DOWN = 24,
              INSERT = 25, DELETE = 127;

// Eight reports in all: one LEFT, then END and two RIGHTs make four, HOME five, BACKSPACE six, END
// seven and DELETE eight.
TEST_F(EzTextEditTest, TheCaretStopsAtBothEndsAndStillReports)
{
    SetText("abc", 0);
    Keys({LEFT});
    EXPECT_EQ(edit.cursorPosition, 0);
    EXPECT_EQ(always, 1);
    Keys({END, RIGHT, RIGHT});
    EXPECT_EQ(edit.cursorPosition, 3);
    Keys({HOME});
    EXPECT_EQ(edit.cursorPosition, 0);
    Keys({BACKSPACE});
    Key(END);
    Frame();
    Keys({DELETE});
    EXPECT_EQ(edit.block.text, "abc") << "nothing before the start or after the end";
    EXPECT_EQ(always, 8) << "every key reports, even those that change nothing";
}

TEST_F(EzTextEditTest, VerticalMovesKeepTheirColumnAndStayOnTheEdgeLines)
{
    // Three lines: a long one, a short one, a long one.
    SetText("abcdefgh\nab\nabcdefgh", 6);
    // The first line takes positions 0 to 8 with its break, the second 9 to 11, and the third
    // starts at 12. Column 6 does not exist on the short line, so the caret waits at 11, and the
    // next DOWN gives 12 + 6 = 18 because the column is remembered.
    Keys({DOWN});
    EXPECT_EQ(edit.cursorPosition, 11) << "the end of the short line";
    Keys({DOWN});
    EXPECT_EQ(edit.cursorPosition, 18) << "back in the column it started from";
    Keys({DOWN});
    EXPECT_EQ(edit.cursorPosition, 18) << "the last line moves along itself";
    // Only two lines lie above the last one, so the third UP is pressed on the first line and must
    // leave the caret at 0.
    Keys({HOME, UP, UP, UP});
    EXPECT_EQ(edit.cursorPosition, 0);
}

TEST_F(EzTextEditTest, OverwriteReplacesButNeverALineBreakOrTheEnd)
{
    SetText("ab\ncd", 0);
    Keys({INSERT});
    Type('x');
    Frame();
    EXPECT_EQ(edit.block.text, "xb\ncd");
    // Position 2 is the line break of "xb\ncd". Replacing it would join the two lines, so the
    // character goes in front of it and the text grows to six characters, which makes 6 the end
    // position used next.
    edit.cursorPosition = 2;
    Type('y');
    Frame();
    EXPECT_EQ(edit.block.text, "xby\ncd") << "inserted before the line break";
    edit.cursorPosition = 6;
    Type('z');
    Frame();
    EXPECT_EQ(edit.block.text, "xby\ncdz");
}

TEST_F(EzTextEditTest, TheMaskFiltersTypingOnly)
{
    edit.inputMask = "0123456789";
    edit.multilineFlag = true;
    SetText("", 0);
    for (char c : std::string("1a2"))
        Type(uint32_t(c));
    // Two of the three characters pass the mask, and each one needs a frame of its own, hence two
    // frames.
    Frame();
    Frame();
    EXPECT_EQ(edit.block.text, "12");
    Keys({ENTER});
    edit.InsertTextBlock(0, "x");
    EXPECT_EQ(edit.block.text, "x12\n") << "a line break and the text operations pass the mask";
    // 0xD800 is a surrogate and 0x110000 lies one past the last Unicode code point, so neither can
    // be written as UTF-8.
    EXPECT_FALSE(edit.InputGlyph(0xD800));
    EXPECT_FALSE(edit.InputGlyph(0x110000));
}

TEST_F(EzTextEditTest, AFullFieldRefusesTypingButInsertsAreCutToTheLimit)
{
    edit.maximumLength = 3;
    SetText("ab", 2);
    Type('c');
    Type('d');
    Frame();
    Frame();
    EXPECT_EQ(edit.block.text, "abc");
    EXPECT_EQ(edit.cursorPosition, 3);
    // The insert is made at the front and the result is cut at its end: "xyabc" becomes "xya", so
    // old text gives way to the new.
    edit.InsertTextBlock(0, "xy");
    EXPECT_EQ(edit.block.text, "xya");
}

TEST_F(EzTextEditTest, EditsQueuedInOneFrameWaitForTheLayoutBetweenThem)
{
    SetText("abc", 3);
    // Both keys are queued before any frame. The first deletion makes the layout stale, so the
    // second waits one frame more.
    Key(BACKSPACE);
    Key(BACKSPACE);
    Frame();
    EXPECT_EQ(edit.block.text, "ab");
    Frame();
    EXPECT_EQ(edit.block.text, "a");
}

TEST_F(EzTextEditTest, TextOperationsLimitTheirIndices)
{
    // Indices count characters, not bytes: the accented letter is two bytes but one position, so
    // the text has five positions. The last index is included, a last index below the first gives
    // the first character alone, and a negative first index counts as 0.
    SetText("h\xC3\xA9llo", 5);
    EXPECT_EQ(edit.GetTextBlock(3, 1), "l");
    EXPECT_EQ(edit.GetTextBlock(-5, 1), "h\xC3\xA9");
    edit.RemoveTextBlock(1, 2);
    EXPECT_EQ(edit.block.text, "hlo");
    EXPECT_EQ(edit.cursorPosition, 3);
    edit.TruncateText(0);
    EXPECT_EQ(edit.block.text, "");
    EXPECT_EQ(edit.cursorPosition, 0);
    EXPECT_EQ(edit.GetTextBlock(0, 4), "");
    edit.RemoveTextBlock(0, 0);
    EXPECT_EQ(edit.cursorPosition, 0);
}

TEST_F(EzTextEditTest, AnOnScreenKeysCharacterAddsNothingToItsKeyDown)
{
    // The platform sends an on-screen key as its key-down and its code as a character.
    SetText("ab", 2);
    // The cases run on one text, so their order matters: RETURN adds a break, BACKSPACE takes that
    // break away again, SHIFT changes nothing and 'c' is added once.
    const struct {
        int key;
        const char* text;
    } cases[] = {{CP_KEY_RETURN, "ab\n"}, {CP_KEY_BACKSPACE, "ab"}, {CP_KEY_SHIFT, "ab"}, {'c', "abc"}};
    for (const auto& c : cases) {
        CP_EVENT down = {};
        down.type = CP_EVENT_KEYDOWN;
        down.code = c.key;
        edit.HandleInput(down, Matrix4(), false);
        Type(uint32_t(c.key));
        Frame();
        Frame();
        EXPECT_EQ(edit.block.text, c.text) << c.key;
    }
}

TEST_F(EzTextEditTest, APressPicksTheNearestLineThenTheNearestPositionOnIt)
{
    // Positions: "Player" 0-5, its line break 6, "ab" 7-8, line break 9, "xyz" 10-12, the end 13.
    SetText("Player\nab\nxyz", 0);
    const auto& boxes = edit.block.GetCharBoxes();
    // Thirteen characters, line breaks included, and one box for the end position.
    ASSERT_EQ(boxes.size(), 14u);
    auto middle = [&](int i) { return (boxes[size_t(i)].y1 + boxes[size_t(i)].y2) / 2; };
    // All points are worked out from the layout before the first press. A press on a letter gives
    // the position before it, even in its right half; the position after the last letter needs a
    // press beyond that letter's box.
    const struct {
        const char* where;
        double x, y;
        int caret;
    } cases[] = {
        {"just right of the first line's last letter", boxes[5].x2 + 3, middle(5), 6},
        {"at the right edge, on the first line", 399, middle(0), 6},
        {"in the right half of the first line's last letter", boxes[5].x2 - 1, middle(5), 5},
        {"in the left half of the fourth letter", boxes[3].x1 + 1, middle(3), 3},
        {"left of the second line", 0, middle(7), 7},
        {"right of the second line's end", 399, middle(8), 9},
        {"below the text on the right", 399, 199, 13},
        {"below the text on the left", 0, 199, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_TRUE(Press(c.x, c.y));
        Frame();
        EXPECT_EQ(edit.cursorPosition, c.caret);
    }
}

TEST_F(EzTextEditTest, ThePressThatGivesTheFocusPlacesTheCaret)
{
    SetText("Player", 0);
    edit.SetFocus(false);
    Frame();
    // The point is right of the last letter, so the caret has to move from 0 to 6 with the same
    // press that brings the focus.
    EXPECT_TRUE(Press(edit.block.GetCharBoxes()[5].x2 + 20, 10)) << "taken, so it reaches nothing below";
    EXPECT_TRUE(edit.HasFocus());
    Frame();
    EXPECT_EQ(edit.cursorPosition, 6);
    Type('X');
    Frame();
    EXPECT_EQ(edit.block.text, "PlayerX");
    EXPECT_FALSE(Press(399, 210)) << "outside the box";
}

} // namespace
