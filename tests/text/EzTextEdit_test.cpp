// The text-edit engine on its own: caret movement by keys, editing at the ends and in overwrite
// mode, the input mask, the length limit, queued edits waiting for a fresh layout, and the
// text operations at their limits.
#include "EzTextFixture.h"

#include "text/EzTextEdit.h"

#include <vector>

namespace {

class EzTextEditTest : public EzTextTest {
protected:
    void SetUp() override
    {
        EzTextTest::SetUp();
        ASSERT_TRUE(edit.Init(&design, &vector, &cache, &glyphs, nullptr, true, 0, 0, 400, 200));
        edit.block.font = FONT_LATO_BOLD;
        edit.block.pointSize = 20;
        edit.SetCallback(EzTextEdit::ON_ALWAYS, [this] { ++always; });
        edit.SetFocus(true);
        Frame();
    }
    // A layout when one is due, then the step, as the widget runs them each frame.
    void Frame()
    {
        if (edit.NeedsLayout()) {
            edit.Layout("", fontFolder.c_str(), FONT_DEJAVU_SANS, &errors);
            edit.BuildGeometry(true, Matrix4());
        }
        edit.Update(Matrix4(), 0.01);
    }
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
        ASSERT_TRUE(edit.HandleInput(event, Matrix4(), false)) << code;
    }
    void Type(uint32_t character)
    {
        CP_EVENT event = {};
        event.type = CP_EVENT_CHAR;
        cp_setEventChar(event, character);
        edit.HandleInput(event, Matrix4(), false);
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
    Keys({DOWN});
    EXPECT_EQ(edit.cursorPosition, 11) << "the end of the short line";
    Keys({DOWN});
    EXPECT_EQ(edit.cursorPosition, 18) << "back in the column it started from";
    Keys({DOWN});
    EXPECT_EQ(edit.cursorPosition, 18) << "the last line moves along itself";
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
    Frame();
    Frame();
    EXPECT_EQ(edit.block.text, "12");
    Keys({ENTER});
    edit.InsertTextBlock(0, "x");
    EXPECT_EQ(edit.block.text, "x12\n") << "a line break and the text operations pass the mask";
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
    edit.InsertTextBlock(0, "xy");
    EXPECT_EQ(edit.block.text, "xya");
}

TEST_F(EzTextEditTest, EditsQueuedInOneFrameWaitForTheLayoutBetweenThem)
{
    SetText("abc", 3);
    Key(BACKSPACE);
    Key(BACKSPACE);
    Frame();
    EXPECT_EQ(edit.block.text, "ab");
    Frame();
    EXPECT_EQ(edit.block.text, "a");
}

TEST_F(EzTextEditTest, TextOperationsLimitTheirIndices)
{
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

} // namespace
