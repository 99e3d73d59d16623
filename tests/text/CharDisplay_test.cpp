/*
 * Checks the character grid and the console editor built on it, mostly without a font, as text
 * storage alone. Small grids are filled from strings, one operation runs, and the result is read
 * back as strings with '.' for a blank cell, so a failure shows the whole grid. The display tests
 * cover printing, colour codes, scrolling, copying and the layout in screen pixels. The console
 * tests then send keys and events and look at the cells, the cursor and the queue of entered
 * lines.
 */
#include "FakeFont.h"

#include "core/utf8Text.h"
#include "graphics/banks/SpriteSheet.h"
#include "text/console/CharConsole.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A row of the grid, blank cells as '.'.
std::string row(const CharDisplay& d, int r)
{
    // A cell holding 0 is blank. A printed full stop would look the same, so the test texts avoid
    // it.
    std::string out;
    for (int c = 0; c < d.GetColumns(); ++c) {
        const uint32_t cp = d.GetCellChar(c, r);
        if (cp == 0)
            out += '.';
        else
            appendUtf8(out, cp);
    }
    return out;
}

std::vector<std::string> rows(const CharDisplay& d)
{
    std::vector<std::string> out;
    for (int r = 0; r < d.GetRows(); ++r)
        out.push_back(row(d, r));
    return out;
}

// Fills the rows with text, one string a row.
void fill(CharDisplay& d, const std::vector<std::string>& lines)
{
    // Clearing first is what makes a '.' blank, because the loop skips those cells instead of
    // writing them. Each byte becomes one cell, so the strings must be plain ASCII.
    d.ClearAll();
    for (size_t r = 0; r < lines.size(); ++r)
        for (size_t c = 0; c < lines[r].size(); ++c)
            if (lines[r][c] != '.')
                d.SetCellChar(int(c), int(r), uint32_t(lines[r][c]));
}

} // namespace

// Prints near the edges of a 4 x 3 grid, with and without wrap.
TEST(CharDisplay, PlacesTextWithWrapNewLinesAndScrolling)
{
    struct Case {
        const char* name;
        bool wrap;
        int col, row;
        const char* text;
        std::vector<std::string> expected;
    };
    // In the third case 'a' goes into the last cell (3, 2); 'b' then needs a new row, so the grid
    // scrolls, 'a' ends up on row 1 and 'b' starts row 2. In the last case 2 + 3 + 4 + 1 bytes
    // make four characters, which exactly fill the four columns.
    const Case cases[] = {
        {"past the edge without wrap is dropped", false, 3, 0, "ab", {"...a", "....", "...."}},
        {"wrap continues on the next row", true, 3, 0, "ab", {"...a", "b...", "...."}},
        {"wrap on the last row scrolls first", true, 3, 2, "ab", {"....", "...a", "b..."}},
        {"a new line on the last row scrolls", false, 0, 2, "x\ny", {"....", "x...", "y..."}},
        {"multi-byte characters take one cell each", false, 0, 0, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z",
         {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", "....", "...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharDisplay d;
        // The arguments begin with position, columns, rows and cell size. The font may be null,
        // because placing text does not need one.
        d.Setup(0, 0, 4, 3, 8, 8, nullptr, 1, false);
        d.SetWrap(c.wrap);
        d.Print(c.col, c.row, c.text);
        EXPECT_EQ(rows(d), c.expected);
    }
}

// Bytes that do not form a whole UTF-8 sequence are kept, each as the code point of its own value,
// instead of being dropped or replaced.
TEST(CharDisplay, LoneBytesAndCutSequencesAreTheirOwnCodePoints)
{
    CharDisplay d;
    d.Setup(0, 0, 4, 1, 8, 8, nullptr, 1, false);
    // The literal is split because a hex escape takes in every hex digit that follows, and 'a' is
    // one: "\xA9a" would be a single escape. The four bytes fill the four cells.
    d.Print(0, 0, "\xA9" "a\xE2\x82");
    EXPECT_EQ(d.GetCellChar(0, 0), 0xA9u);
    EXPECT_EQ(d.GetCellChar(1, 0), uint32_t('a'));
    EXPECT_EQ(d.GetCellChar(2, 0), 0xE2u); // the end of the text cut the sequence
    EXPECT_EQ(d.GetCellChar(3, 0), 0x82u);
}

TEST(CharDisplay, ColourCodesSelectColoursAndAreNotPrinted)
{
    struct Case {
        const char* text;
        bool codes;
        std::string cells;
        // One colour for each cell to check; the blank cells after the text are left out.
        std::vector<int> colors;
    };
    // Letters carry on after the digits, so ^a is colour 10. A caret before a character that names
    // no colour (^^, ^Z) vanishes together with it and leaves colour 1, and a caret at the very
    // end vanishes alone. With codes off, "^2A" is three ordinary cells.
    const Case cases[] = {
        {"^2A^aB", true, "AB......", {2, 10}},
        {"^^X", true, "X.......", {1}},
        {"AB^", true, "AB......", {1, 1}},
        {"^ZQ", true, "Q.......", {1}},
        {"^2A", false, "^2A.....", {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CharDisplay d;
        d.Setup(0, 0, 8, 1, 8, 8, nullptr, 1, false);
        d.SetColorCodes(c.codes);
        d.Print(0, 0, c.text);
        EXPECT_EQ(row(d, 0), c.cells);
        for (size_t i = 0; i < c.colors.size(); ++i)
            EXPECT_EQ(d.GetCellColor(int(i), 0), c.colors[i]) << "cell " << i;
    }
}

TEST(CharDisplay, PrintingWithoutBackgroundKeepsTheCellsBackground)
{
    CharConsole console;
    console.Setup(0, 0, 4, 1, 8, 8, nullptr, 1, false);
    // Gives the first two cells a background for the later print to leave alone.
    console.SetBackground(true, 5);
    console.Print(0, 0, "ab");
    console.SetBackground(false, 0);
    // Replaces the 'a' while the background is off: the character changes, but the cell's flag and
    // its colour 5 stay.
    console.Print(0, 0, "X");
    const CharCell* cell = console.GetCell(0, 0);
    // An ASSERT, not an EXPECT, because the lines below read through the pointer.
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->codePoint, uint32_t('X'));
    EXPECT_EQ(cell->hasBackground, 1);
    EXPECT_EQ(cell->background, 5);
}

TEST(CharDisplay, PrintStartsInColourOneButAConsoleKeepsItsColour)
{
    CharDisplay display;
    display.Setup(0, 0, 4, 1, 8, 8, nullptr, 1, false);
    display.SetColorCodes(true);
    display.Print(0, 0, "^3a");
    // The ^3 of the print before must not carry over, since Print on a display starts again in
    // colour 1.
    display.Print(1, 0, "b");
    EXPECT_EQ(display.GetCellColor(1, 0), 1);

    CharConsole console;
    console.Setup(0, 0, 4, 1, 8, 8, nullptr, 1, false);
    console.SetColorCodes(true);
    console.PrintAtCursor("^3a");
    // The cursor stands in column 1 after the first text, and the colour 3 chosen there still
    // holds.
    console.PrintAtCursor("b");
    EXPECT_EQ(console.GetCellColor(1, 0), 3);
}

TEST(CharDisplay, ScrollsRegionsAndWholeGrids)
{
    const std::vector<std::string> start = {"abcd", "efgh", "ijkl"};
    struct Case {
        const char* name;
        // A pointer to the member function lets one table drive the four scroll directions, which
        // share one signature: count, clear, then the region's corners.
        void (CharDisplay::*scroll)(int, bool, int, int, int, int);
        int count;
        bool clear;
        int x1, y1, x2, y2;
        std::vector<std::string> expected;
    };
    // Corners of -1 mean the whole grid, others are inclusive, and 99 is pulled in to the last
    // cell. Scrolling columns 1 to 2 down moves "bc" and "fg" one row lower and blanks the top of
    // the region, while columns 0 and 3 keep their letters. Without clearing, the vacated row
    // keeps its old text, so "ijkl" appears twice.
    const Case cases[] = {
        {"up, whole grid", &CharDisplay::ScrollUp, 1, true, -1, -1, -1, -1, {"efgh", "ijkl", "...."}},
        {"up without clearing", &CharDisplay::ScrollUp, 1, false, -1, -1, -1, -1, {"efgh", "ijkl", "ijkl"}},
        {"down, a region", &CharDisplay::ScrollDown, 1, true, 1, 0, 2, 2, {"a..d", "ebch", "ifgl"}},
        {"left twice, one row", &CharDisplay::ScrollLeft, 2, true, 0, 1, 3, 1, {"abcd", "gh..", "ijkl"}},
        {"right, clamped corners", &CharDisplay::ScrollRight, 1, true, 2, 2, 99, 99, {"abcd", "efgh", "ij.k"}},
        {"a one-row region only clears", &CharDisplay::ScrollUp, 1, true, 0, 1, 3, 1, {"abcd", "....", "ijkl"}},
        {"count 0 does nothing", &CharDisplay::ScrollUp, 0, true, -1, -1, -1, -1, {"abcd", "efgh", "ijkl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharDisplay d;
        d.Setup(0, 0, 4, 3, 8, 8, nullptr, 1, false);
        // A new display is filled for each case, so no case depends on the one before it.
        fill(d, start);
        (d.*c.scroll)(c.count, c.clear, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(rows(d), c.expected);
    }
}

// Copies from a 4 x 3 grid into one of 3 x 2, so that both grids have something to cut off.
TEST(CharDisplay, CopiesBlocksClippedToBothGrids)
{
    CharDisplay source;
    source.Setup(0, 0, 4, 3, 8, 8, nullptr, 1, false);
    fill(source, {"abcd", "efgh", "ijkl"});
    CharDisplay target;
    target.Setup(0, 0, 3, 2, 8, 8, nullptr, 1, false);
    // The source block is cut at (3, 2), leaving bcd, fgh and jkl. Placed at (1, -1), its first
    // row lies above the target, and the last letter of the other rows lies past column 2, which
    // leaves fg and jk.
    source.CopyCells(target, 1, -1, 1, 0, 9, 9); // block b..l, its first row above the target
    EXPECT_EQ(rows(target), (std::vector<std::string>{".fg", ".jk"}));
    // Starts blank again, so that any cell copied by the next call would show.
    target.ClearAll();
    // Column 4 is one past the source's last column, and the block's end at column 2 lies before
    // its start, so nothing is copied.
    source.CopyCells(target, 0, 0, 4, 0, 2, 2); // starts outside the source
    EXPECT_EQ(rows(target), (std::vector<std::string>{"...", "..."}));
}

// Writing outside the grid does nothing, and reading there gives fixed values: 0 for a character
// or a colour, -1 for a rectangle.
TEST(CharDisplay, CellAccessorsIgnoreTheOutside)
{
    CharDisplay d;
    d.Setup(0, 0, 2, 2, 8, 8, nullptr, 1, false);
    d.SetCellChar(5, 0, 'x');
    d.SetCellColor(-1, 0, 3);
    EXPECT_EQ(d.GetCellChar(5, 0), 0u);
    EXPECT_EQ(d.GetCellColor(0, 9), 0);
    // Column 2 is the first one outside a grid of two columns.
    const CharCellRect r = d.GetCellRect(2, 0);
    EXPECT_EQ(r.x1, -1);
    EXPECT_EQ(r.y2, -1);
    EXPECT_EQ(d.ColumnAt(10), -1); // no sprite sheet
}

TEST(CharDisplay, LaysOutCellsInScreenPixelsThroughTheDesignTransform)
{
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(800, 480, 256));
    // The factor is 1600 / 800 = 960 / 480 = 2, so a cell of 8 x 16 covers 16 x 32 screen pixels.
    sheet.ComputeTransform(1600, 960); // twice the design size
    FakeFont font(&sheet);
    CharDisplay d;
    d.Setup(10, 20, 3, 2, 8, 16, &font, 1, true);
    const CharCellRect r = d.GetCellRect(2, 1);
    // Column 2 starts two cells of 16 pixels from the grid's corner, and row 1 starts one cell of
    // 32 pixels below it.
    EXPECT_EQ(r.x1, int(sheet.ToScreenX(10)) + 2 * 16);
    EXPECT_EQ(r.y1, int(sheet.ToScreenY(20)) + 32);
    // The right edge is the cell's last pixel, so the difference is 16 - 1.
    EXPECT_EQ(r.x2 - r.x1, 15);
    EXPECT_EQ(d.ColumnAt(r.x1 + 3), 2);
    // That inclusive last pixel still belongs to the cell's own row and not to the next one.
    EXPECT_EQ(d.RowAt(r.y2), 1);
    int x1, y1, x2, y2;
    // (2, 1) is the last cell of the 3 x 2 grid, so the bounds must end where it ends.
    d.GetBounds(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x2, r.x2);
    EXPECT_EQ(y2, r.y2);
}

// ---- the console editor ----

struct EditCase {
    const char* name;
    // Three rows of four cells, written the way fill reads them and rows returns them.
    std::vector<std::string> before;
    int col, row;
    int key, mods;
    std::vector<std::string> after;
    int afterCol, afterRow;
};

// Runs one key on a small grid for each case and compares the whole text and the cursor. With
// shift, the editing keys work across rows instead of inside one.
TEST(CharConsole, EditorKeysMoveTextAndTheCursor)
{
    constexpr int S = CP_MOD_LSHIFT;
    // Tab from (2, 0) blanks (2, 0), (3, 0), (0, 1) and (1, 1) and stops at (2, 1). Plain insert
    // drops the 'd' it pushes off the row, while shift-insert puts it at the front of the next
    // row. Shift-backspace and shift-delete append the lower row after the last letter and pull up
    // the rows below it.
    const EditCase cases[] = {
        {"backspace deletes before the cursor", {"abcd", "....", "...."}, 2, 0, CP_KEY_BACKSPACE, 0,
         {"acd.", "....", "...."}, 1, 0},
        {"backspace at (0, 0) deletes under the cursor", {"abcd", "....", "...."}, 0, 0, CP_KEY_BACKSPACE, 0,
         {"bcd.", "....", "...."}, 0, 0},
        {"backspace at column 0 below only moves up", {"abcd", "ef..", "...."}, 0, 1, CP_KEY_BACKSPACE, 0,
         {"abcd", "ef..", "...."}, 3, 0},
        {"shift-backspace joins onto the row above", {"ab..", "cd..", "xy.."}, 0, 1, CP_KEY_BACKSPACE, S,
         {"abcd", "xy..", "...."}, 2, 0},
        {"tab blanks four cells across rows", {"abcd", "efgh", "...."}, 2, 0, CP_KEY_TAB, 0,
         {"ab..", "..gh", "...."}, 2, 1},
        {"end goes after the last letter", {"ab..", "....", "...."}, 0, 0, CP_KEY_END, 0,
         {"ab..", "....", "...."}, 2, 0},
        {"end on a blank row goes to column 0", {"....", "....", "...."}, 3, 0, CP_KEY_END, 0,
         {"....", "....", "...."}, 0, 0},
        {"home goes to the first letter", {"..ab", "....", "...."}, 3, 0, CP_KEY_HOME, 0,
         {"..ab", "....", "...."}, 2, 0},
        {"left from column 0 goes to the row above", {"....", "....", "...."}, 0, 1, CP_KEY_LEFT, 0,
         {"....", "....", "...."}, 3, 0},
        {"right from the last cell stays", {"....", "....", "...."}, 3, 2, CP_KEY_RIGHT, 0,
         {"....", "....", "...."}, 3, 2},
        {"insert opens a blank under the cursor", {"abcd", "....", "...."}, 1, 0, CP_KEY_INSERT, 0,
         {"a.bc", "....", "...."}, 1, 0},
        {"shift-insert carries the last letter down", {"abcd", "ef..", "...."}, 1, 0, CP_KEY_INSERT, S,
         {"a.bc", "def.", "...."}, 1, 0},
        {"delete pulls the row in", {"abcd", "....", "...."}, 1, 0, CP_KEY_DELETE, 0, {"acd.", "....", "...."}, 1,
         0},
        {"shift-delete joins the next row", {"ab..", "cd..", "xy.."}, 2, 0, CP_KEY_DELETE, S,
         {"abcd", "xy..", "...."}, 2, 0},
        {"shift-enter splits the row", {"abcd", "....", "...."}, 2, 0, CP_KEY_RETURN, S,
         {"ab..", "cd..", "...."}, 0, 1},
        {"enter on the last row scrolls", {"abcd", "efgh", "ijkl"}, 1, 2, CP_KEY_RETURN, 0,
         {"efgh", "ijkl", "...."}, 0, 2},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        CharConsole console;
        console.Setup(0, 0, 4, 3, 8, 8, nullptr, 1, false);
        fill(console, c.before);
        // The cursor is placed after the filling and just before the key, since the result depends
        // on where it stands.
        console.SetCursor(c.col, c.row);
        // KeyPress goes straight to the editor, so SetKeyInput is not needed here as it is for
        // HandleEvent.
        console.KeyPress(c.key, c.mods);
        EXPECT_EQ(rows(console), c.after);
        EXPECT_EQ(console.GetCursorColumn(), c.afterCol);
        EXPECT_EQ(console.GetCursorRow(), c.afterRow);
    }
}

// With the line queue on, Enter stores the text of the cursor's row, to be fetched in order by
// PopLine.
TEST(CharConsole, EnterQueuesTheRowWithoutTrailingBlanks)
{
    CharConsole console;
    console.Setup(0, 0, 40, 3, 8, 8, nullptr, 1, false);
    console.SetLineQueue(true);
    console.PrintAtCursor("dir");
    console.KeyPress(CP_KEY_RETURN, 0);
    console.KeyPress(CP_KEY_RETURN, 0); // a blank row
    char line[8];
    ASSERT_TRUE(console.PopLine(line, sizeof line));
    EXPECT_STREQ(line, "dir");
    // An entered blank row is a line of its own: PopLine returns true with an empty text, and
    // false only once the queue is empty.
    ASSERT_TRUE(console.PopLine(line, sizeof line));
    EXPECT_STREQ(line, "");
    EXPECT_FALSE(console.PopLine(line, sizeof line));

    console.SetCursor(0, 0);
    console.PrintAtCursor("abcdefghij");
    // Enter takes the whole row, not just the part before the cursor, so the cursor can go back to
    // column 0 first.
    console.SetCursor(0, 0);
    console.KeyPress(CP_KEY_RETURN, 0);
    char small[4];
    // Four bytes hold three letters and the closing 0; the text is cut to fit, and the call still
    // succeeds.
    ASSERT_TRUE(console.PopLine(small, sizeof small));
    EXPECT_STREQ(small, "abc");
}

TEST(CharConsole, TypingUsesColourOneAndAnyKeyShowsTheCursor)
{
    CharConsole console;
    console.Setup(0, 0, 4, 2, 8, 8, nullptr, 1, false);
    // Typing must ignore this colour: the 'z' below is stored in colour 1.
    console.SetTextColor(2);
    EXPECT_FALSE(console.IsCursorVisible());
    console.KeyPress(200, 0); // no meaning here
    EXPECT_TRUE(console.IsCursorVisible());
    // (3, 1) is the last cell of the 4 x 2 grid.
    console.SetCursor(3, 1);
    console.TypeChar('z');
    // From the last cell the grid scrolls and the cursor starts the last row.
    EXPECT_EQ(console.GetCellChar(3, 0), uint32_t('z'));
    EXPECT_EQ(console.GetCellColor(3, 0), 1);
    EXPECT_EQ(console.GetCursorColumn(), 0);
    EXPECT_EQ(console.GetCursorRow(), 1);
}

TEST(CharConsole, EventsReachTheEditorOnlyWithKeyInput)
{
    CharConsole console;
    console.Setup(0, 0, 4, 2, 8, 8, nullptr, 1, false);
    CP_EVENT typed = {};
    typed.type = CP_EVENT_CHAR;
    // The key code and the character differ on purpose; the cell must receive the character 'q',
    // not the code 'Q'.
    typed.code = 'Q';
    cp_setEventChar(typed, 'q');
    // Without key input the event is left for others and types nothing.
    EXPECT_FALSE(console.HandleEvent(typed));
    console.SetKeyInput(true);
    EXPECT_TRUE(console.HandleEvent(typed));
    EXPECT_EQ(console.GetCellChar(0, 0), uint32_t('q'));
    CP_EVENT enterChar = typed;
    // Enter also arrives as a character, but its work belongs to the key-down event.
    enterChar.code = CP_KEY_RETURN;
    cp_setEventChar(enterChar, '\n');
    EXPECT_TRUE(console.HandleEvent(enterChar)); // consumed, typed nothing
    // A second 'q' would stand here if the event refused at first had been typed after all.
    EXPECT_EQ(console.GetCellChar(1, 0), 0u);
    CP_EVENT move = {};
    move.type = CP_EVENT_POINTERMOVE;
    EXPECT_FALSE(console.HandleEvent(move));
}

TEST(CharConsole, AnOnScreenKeyboardsControlKeysTypeNoCells)
{
    // As the platform sends an on-screen key: its key-down, then its code as a character
    // event with code 0.
    CharConsole console;
    console.Setup(0, 0, 8, 2, 8, 8, nullptr, 1, false);
    console.SetKeyInput(true);
    console.SetLineQueue(true);
    // Both halves of a key press must be consumed, even where one of them has no visible effect.
    auto press = [&](int key) {
        CP_EVENT down = {};
        down.type = CP_EVENT_KEYDOWN;
        down.code = key;
        EXPECT_TRUE(console.HandleEvent(down));
        CP_EVENT typed = {};
        typed.type = CP_EVENT_CHAR;
        cp_setEventChar(typed, uint32_t(key));
        EXPECT_TRUE(console.HandleEvent(typed));
    };
    // Backspace removes the 'B' on its key-down and shift does nothing, so "AC" is left. A cell at
    // column 2 would mean that a control key's code had been typed as a character.
    for (int key : {int('A'), int('B'), int(CP_KEY_BACKSPACE), int(CP_KEY_SHIFT), int('C')})
        press(key);
    EXPECT_EQ(console.GetCellChar(0, 0), uint32_t('A'));
    EXPECT_EQ(console.GetCellChar(1, 0), uint32_t('C'));
    EXPECT_EQ(console.GetCellChar(2, 0), 0u);
    // The cursor stands at column 2 after "AC", and tab's four blanks take it to 6.
    press(CP_KEY_TAB);
    EXPECT_EQ(console.GetCursorColumn(), 6) << "the tab key's blanks only";
    press(CP_KEY_RETURN);
    char line[16];
    ASSERT_TRUE(console.PopLine(line, sizeof line));
    // The blanks left by tab are at the end of the row, so the queued line does not contain them.
    EXPECT_STREQ(line, "AC");
    for (int col = 0; col < 8; ++col)
        EXPECT_EQ(console.GetCellChar(col, 1), 0u) << "nothing typed on the new row";
}

TEST(CharConsole, BlinkFlipsEveryHalfSecond)
{
    CharConsole console;
    console.Setup(0, 0, 4, 2, 8, 8, nullptr, 1, false);
    console.Update(2.0);
    EXPECT_TRUE(console.IsCursorLit()); // hidden cursors do not blink
    console.SetCursorVisible(true);
    // 1.3 s holds two flips of 0.5 s, which bring the cursor back to lit, and the remaining 0.3 s
    // carries over.
    console.Update(1.3);
    EXPECT_TRUE(console.IsCursorLit()); // flipped twice, 0.3 s left
    // 0.3 + 0.19 = 0.49 s, just short of the next flip; the 0.02 s after it reaches 0.51 and turns
    // the cursor off.
    console.Update(0.19);
    EXPECT_TRUE(console.IsCursorLit());
    console.Update(0.02);
    EXPECT_FALSE(console.IsCursorLit());
}

TEST(CharConsole, ClearLineClampsAndSetupDropsListeners)
{
    // Static, so the listener can use it without a capture; it is emptied first because it
    // outlives one run of the test.
    static std::string heard;
    heard.clear();
    CharConsole console;
    console.Setup(0, 0, 4, 25, 8, 8, nullptr, 1, false);
    console.AddPrintListener([](const char* text) { heard += text; });
    console.Print(0, 24, "abcd");
    EXPECT_EQ(heard, "abcd");
    // Row 99 is clamped to the last row, 24; the call blanks that row and leaves the cursor on it.
    console.ClearLine(99);
    EXPECT_EQ(console.GetCursorRow(), 24);
    EXPECT_EQ(console.GetCellChar(0, 24), 0u);
    // A second Setup forgets the listeners, so the 'x' printed next is not heard.
    console.Setup(0, 0, 4, 25, 8, 8, nullptr, 1, false);
    console.PrintAtCursor("x");
    EXPECT_EQ(heard, "abcd");
}
