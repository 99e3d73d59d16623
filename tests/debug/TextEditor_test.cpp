/*
 * Tests the text editor widget in two ways: by calling editing methods on a bare TextEditor, and
 * by sending keys, characters and clicks through Dear ImGui frames to one drawn in a window. The
 * direct tests set a text, place the cursor or a selection, edit, and compare text, positions or
 * colours. Lines and columns start at 0; columns count characters, while colour lookups take byte
 * offsets. The input fixture draws the widget once and clicks into it before each test, because
 * keys reach it only when it has the focus.
 */
#include "ImGuiFrame.h"

#include "debug/editor/TextEditor.h"
#include "platform/input/cp_clipboard.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

namespace {

using Coordinates = TextEditor::Coordinates;
using Color = TextEditor::PaletteIndex;

TEST(TextEditorText, LinesAndColumnsCountCharacters)
{
    TextEditor editor;
    // The accented letter takes two bytes in UTF-8, so the middle line has five bytes but four
    // columns.
    editor.SetText("one\r\nt\xC3\xA9st\n\tx");
    EXPECT_EQ(editor.GetTotalLines(), 3);
    EXPECT_EQ(editor.GetText(), "one\nt\xC3\xA9st\n\tx") << "line ends are kept as LF";
    editor.SetCursorPosition({1, 3});
    editor.SelectAll();
    EXPECT_EQ(editor.GetSelectedText(), editor.GetText());
    // The tab counts as one column here, whatever its drawn width, so "\tx" ends at column 2.
    EXPECT_EQ(editor.GetSelectionEnd(), (Coordinates{2, 2}));
    // Columns 1 to 3 cover two characters but three bytes; counting bytes would cut the selection
    // short.
    editor.SetSelection({1, 1}, {1, 3});
    EXPECT_EQ(editor.GetSelectedText(), "\xC3\xA9s");
}

TEST(TextEditorText, PositionsAreClampedToTheText)
{
    TextEditor editor;
    editor.SetText("ab\ncdef");
    struct Case {
        Coordinates given, expected;
    };
    // Column 9 of "ab" falls back to its end, column 2. A line past the last gives the end of the
    // whole text, {1, 4}, and not column 0 of the last line. Negative values give the start.
    const Case cases[] = {{{1, 3}, {1, 3}}, {{0, 9}, {0, 2}}, {{5, 0}, {1, 4}}, {{-2, -1}, {0, 0}}};
    for (const Case& c : cases) {
        editor.SetCursorPosition(c.given);
        EXPECT_EQ(editor.GetCursorPosition(), c.expected) << c.given.line << "," << c.given.column;
    }
    // A new text keeps the cursor where the text has its place.
    editor.SetCursorPosition({1, 2});
    editor.SetText("xyz\nuvw\n");
    EXPECT_EQ(editor.GetCursorPosition(), (Coordinates{1, 2}));
    editor.SetText("x");
    EXPECT_EQ(editor.GetCursorPosition(), (Coordinates{0, 1}));
}

TEST(TextEditorEditing, TypingDeletingAndUndoingEveryStep)
{
    TextEditor editor;
    editor.SetText("  if x");
    editor.SetCursorPosition({0, 6});
    editor.EnterCharacter(':');
    editor.EnterCharacter('\n'); // indented like the line it breaks
    editor.EnterCharacter('y');
    EXPECT_EQ(editor.GetText(), "  if x:\n  y");
    // Two columns of copied indentation plus the typed letter make column 3.
    EXPECT_EQ(editor.GetCursorPosition(), (Coordinates{1, 3}));
    // The first three calls remove the letter and the two indentation spaces, one character per
    // call.
    editor.Backspace();
    editor.Backspace();
    editor.Backspace();
    editor.Backspace(); // joins the lines
    EXPECT_EQ(editor.GetText(), "  if x:");
    editor.SetCursorPosition({0, 2});
    editor.SetOverwrite(true);
    editor.EnterCharacter('I');
    editor.EnterCharacter('F');
    EXPECT_EQ(editor.GetText(), "  IF x:");
    editor.SetOverwrite(false);
    // Columns 5 to 7 hold "x:", so the space before them remains at the end of the line.
    editor.SetSelection({0, 5}, {0, 7});
    editor.Delete();
    EXPECT_EQ(editor.GetText(), "  IF ");

    // Setting the text is not an undo step: when nothing is left to undo, the text is the one
    // given to SetText, not an empty one.
    while (editor.CanUndo())
        editor.Undo();
    EXPECT_EQ(editor.GetText(), "  if x");
    EXPECT_EQ(editor.GetCursorPosition(), (Coordinates{0, 6}));
    // Only ten edits were made, so a count above the recorded steps simply stops at the newest
    // state.
    editor.Redo(100);
    EXPECT_EQ(editor.GetText(), "  IF ");
    EXPECT_FALSE(editor.CanRedo());
}

TEST(TextEditorEditing, TheClipboardAndReadOnlyMode)
{
    TextEditor editor;
    editor.SetText("alpha beta");
    editor.SetSelection({0, 0}, {0, 6});
    editor.Cut();
    EXPECT_EQ(cp_getClipboardText(), "alpha ");
    EXPECT_EQ(editor.GetText(), "beta");
    editor.SetCursorPosition({0, 4});
    editor.Paste();
    EXPECT_EQ(editor.GetText(), "betaalpha ");

    editor.SetReadOnly(true);
    // The cut and the paste were both recorded, so it is read-only mode that makes this false.
    EXPECT_FALSE(editor.CanUndo());
    // With everything selected, a delete, paste or typed character that got through would visibly
    // change the text.
    editor.SelectAll();
    editor.Copy();
    EXPECT_EQ(cp_getClipboardText(), "betaalpha ");
    editor.Delete();
    editor.Paste();
    editor.EnterCharacter('x');
    editor.Backspace();
    editor.Undo();
    EXPECT_EQ(editor.GetText(), "betaalpha ");
}

// The colour of the first byte of each piece of a line.
std::string colorsOf(TextEditor& editor, int line, std::initializer_list<int> bytes)
{
    // Each palette index becomes one letter, counted from 'A', so a row of colours can be compared
    // as one string. The offsets are bytes, not columns.
    std::string out;
    for (int b : bytes)
        out += char('A' + int(editor.GetColorAt(line, b)));
    return out;
}

TEST(TextEditorColours, LanguagesColourTheirTokens)
{
    TextEditor editor;
    editor.SetLanguageDefinition(TextEditor::LanguageDefinition::CPlusPlus());
    editor.SetText("#include <x>\nint n = 0x1F; // note\nauto s = \"a//b\"; /* open\nstill */ printf('c');");
    const char K = 'A' + int(Color::Keyword), N = 'A' + int(Color::Number), S = 'A' + int(Color::String),
               C = 'A' + int(Color::Comment), M = 'A' + int(Color::MultiLineComment),
               P = 'A' + int(Color::Preprocessor), I = 'A' + int(Color::Identifier),
               F = 'A' + int(Color::KnownIdentifier), L = 'A' + int(Color::CharLiteral);
    EXPECT_EQ(colorsOf(editor, 0, {0, 1, 9}), std::string() + P + P + P);
    EXPECT_EQ(colorsOf(editor, 1, {0, 4, 8, 14}), std::string() + K + I + N + C);
    // Byte 11 is the "//" inside the quotes and must stay string coloured; byte 17 opens a comment
    // that runs on into the next line.
    EXPECT_EQ(colorsOf(editor, 2, {0, 9, 11, 17, 22}), std::string() + K + S + S + M + M);
    EXPECT_EQ(colorsOf(editor, 3, {0, 6, 9, 16}), std::string() + M + M + F + L);

    editor.SetLanguageDefinition(TextEditor::LanguageDefinition::Lua());
    editor.SetText("local t --[[ a\nb ]] -- c\nprint('s')");
    EXPECT_EQ(colorsOf(editor, 0, {0, 6, 8}), std::string() + K + I + M);
    EXPECT_EQ(colorsOf(editor, 1, {0, 3, 5}), std::string() + M + M + C);
    // Single quotes make a string in Lua, where the C++ definition above gives a character
    // literal.
    EXPECT_EQ(colorsOf(editor, 2, {0, 6}), std::string() + F + S);

    editor.SetLanguageDefinition(TextEditor::LanguageDefinition::SQL());
    editor.SetText("select Count(x) from t");
    EXPECT_EQ(colorsOf(editor, 0, {0, 7, 13, 16}), std::string() + K + F + I + K) << "any letter case";

    editor.SetLanguageDefinition(TextEditor::LanguageDefinition::XML());
    editor.SetText("<a href=\"x\">&amp;<!-- c -->");
    // Byte 12 starts the entity, which shares the character literal colour.
    EXPECT_EQ(colorsOf(editor, 0, {0, 1, 8, 12, 17}), std::string() + char('A' + int(Color::Punctuation)) + I + S + L + M);

    editor.SetColorizerEnable(false);
    EXPECT_EQ(editor.GetColorAt(0, 1), Color::Default);
}

TEST(TextEditorColours, ThePlainDefinitionColoursNothingAndHasNoName)
{
    TextEditor editor;
    editor.SetText("int x = \"s\"; // c");
    EXPECT_EQ(editor.GetLanguageDefinition().name, "");
    // The text is exactly 17 bytes long, so the loop visits the keyword, the string and the
    // comment.
    for (int b = 0; b < 17; ++b)
        EXPECT_EQ(editor.GetColorAt(0, b), Color::Default) << b;
}

// The widget in a window, with keys and the mouse.
class TextEditorInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.SetText("first line\nsecond");
        body = [this] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 400));
            ImGui::Begin("Editor");
            editor.Render("TextEditor");
            ImGui::End();
        };
        // The window has to exist from an earlier frame before a click can land on it.
        imgui.Frame(body);
        // A click on the text's first line gives the widget the focus.
        imgui.Click(ImVec2(300, 35), body);
    }
    ImGuiFrame imgui;
    TextEditor editor;
    ImGuiFrame::Body body;
};

TEST_F(TextEditorInput, TypedCharactersAndEditingKeys)
{
    imgui.Key(CP_KEY_HOME, 0, body);
    imgui.Type(">> ", body);
    EXPECT_EQ(editor.GetText(), ">> first line\nsecond");
    imgui.Key(CP_KEY_DOWN, 0, body);
    // Typing ">> " left the cursor at column 3 and Down kept it there, so Shift+End selects the
    // rest of "second" from that column.
    imgui.Key(CP_KEY_END, CP_MOD_LSHIFT, body);
    EXPECT_EQ(editor.GetSelectedText(), "ond");
    imgui.Key(CP_KEY_DELETE, 0, body);
    imgui.Key(CP_KEY_RETURN, 0, body);
    imgui.Type("x", body);
    EXPECT_EQ(editor.GetText(), ">> first line\nsec\nx");
    // Two undos take back the "x" and then the line break; the single redo below restores only the
    // break.
    imgui.Key('Z', CP_MOD_LCONTROL, body);
    imgui.Key('Z', CP_MOD_LCONTROL, body);
    EXPECT_EQ(editor.GetText(), ">> first line\nsec");
    imgui.Key('Y', CP_MOD_LCONTROL, body);
    EXPECT_EQ(editor.GetText(), ">> first line\nsec\n");
    imgui.Key(CP_KEY_INSERT, 0, body);
    EXPECT_TRUE(editor.IsOverwrite());
}

TEST_F(TextEditorInput, ADoubleClickSelectsAWord)
{
    imgui.DoubleClick(ImVec2(90, 35), body);
    EXPECT_FALSE(editor.GetSelectedText().empty());
    // Which word lies under the pointer depends on the font, so the test asks only for a selection
    // without a space.
    EXPECT_EQ(editor.GetSelectedText().find(' '), std::string::npos) << editor.GetSelectedText();
}

} // namespace
