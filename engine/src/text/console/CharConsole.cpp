/*
 * Turns a character grid into a console and a small screen editor. Printed text goes to the
 * listeners and then through the base class's PrintText, which moves the cursor by reference; key
 * events go through HandleEvent to KeyPress or TypeChar, which edit the cells directly and with
 * the base class's region scrolls. Both paths share one cursor, which printing may leave past the
 * last column, so the editing side clamps it before touching a cell. Setup must run first, since a
 * cleared console has an empty grid.
 */
#include "CharConsole.h"

#include "core/utf8Text.h"
#include "graphics/gles/cp_3d.h"

#include <algorithm>
#include <cstring>

// Clear overwrites the header's initial values, so until Setup the text colour is 0 and the blink
// is off.
CharConsole::CharConsole()
{
    CharConsole::Clear();
}

CharConsole::~CharConsole()
{
    lines.clear();
    releaseArrays();
    CharConsole::Clear();
    listeners.clear();
}

void CharConsole::Clear()
{
    CharDisplay::Clear();
    cursorColumn = cursorRow = 0;
    textColor = 0;
    hasBackground = false;
    backgroundColor = 0;
    cursorVisible = false;
    cursorColor = 0;
    blinkOn = false;
    blinkPeriod = 0;
    blinkTimer = 0;
    keyInput = false;
    lineQueue = false;
    lines.clear();
    listeners.clear();
}

void CharConsole::Free()
{
    lines.clear();
}

void CharConsole::Setup(int x, int y, int columns, int rows, int cellWidth, int cellHeight, AFont* font,
                        double scale, bool design)
{
    CharDisplay::Setup(x, y, columns, rows, cellWidth, cellHeight, font, scale, design);
    cursorColumn = cursorRow = 0;
    textColor = 1;
    hasBackground = false;
    backgroundColor = 0;
    cursorVisible = false;
    cursorColor = 1;
    blinkOn = true;
    blinkPeriod = 0.5;
    blinkTimer = 0;
    keyInput = false;
    listeners.clear();
}

void CharConsole::Update(double seconds)
{
    if (!cursorVisible)
        return;
    blinkTimer += seconds;
    // Catches up after a long frame: 1.2 s at a period of 0.5 flips twice and leaves 0.2 on the
    // timer. The test for a positive period keeps the loop from running forever.
    while (blinkTimer > blinkPeriod && blinkPeriod > 0) {
        blinkOn = !blinkOn;
        blinkTimer -= blinkPeriod;
    }
}

void CharConsole::Draw()
{
    if (!font || !sheet)
        return;
    CharDisplay::Draw();
    // Drawn after the letters, so the block covers the one beneath it. When printing without wrap
    // has run past the last column, inside fails and no block is shown.
    if (!cursorVisible || !blinkOn || !inside(cursorColumn, cursorRow))
        return;
    const CharCellRect r = GetCellRect(cursorColumn, cursorRow);
    const double* c = colors[uint8_t(cursorColor)];
    cp_3d_setBlendMode(1);
    cp_3d_fillRect(r.x1, r.y1, r.x2, r.y2, c[0], c[1], c[2], alpha);
}

void CharConsole::Print(int col, int row, const char* text)
{
    SetCursor(col, row);
    PrintAtCursor(text);
}

void CharConsole::PrintAtCursor(const char* text)
{
    // A listener may remove itself or others while it runs.
    const std::vector<PrintListener> current = listeners;
    for (PrintListener listener : current)
        listener(text ? text : "");
    // The cursor and textColor go in by reference: the next print goes on where this one ends, and
    // a colour code in the text stays in force for later prints.
    PrintText(cursorColumn, cursorRow, textColor, hasBackground, backgroundColor, text);
}

void CharConsole::ClearLine(int row)
{
    cursorColumn = 0;
    cursorRow = std::clamp(row, 0, std::max(rows - 1, 0));
    CharDisplay::ClearLine(cursorRow);
}

void CharConsole::ClearCursorLine()
{
    CharDisplay::ClearLine(cursorRow);
    cursorColumn = 0;
}

void CharConsole::SetCursor(int col, int row)
{
    cursorColumn = col;
    cursorRow = row;
    clampCursor();
}

void CharConsole::SetBackground(bool on, int color)
{
    hasBackground = on;
    backgroundColor = color;
}

void CharConsole::SetCursorVisible(bool on)
{
    cursorVisible = on;
    restartBlink();
}

bool CharConsole::PopLine(char* buffer, size_t size)
{
    if (lines.empty())
        return false;
    if (size > 0) {
        const size_t n = std::min(lines.front().size(), size - 1);
        std::memcpy(buffer, lines.front().data(), n);
        buffer[n] = 0;
    }
    // The entry goes whole, so what did not fit is lost: "hello" with size 4 gives "hel". A size
    // of 0 drops the line without touching the buffer.
    lines.pop_front();
    return true;
}

void CharConsole::AddPrintListener(PrintListener listener)
{
    if (listener)
        listeners.push_back(listener);
}

void CharConsole::RemovePrintListener(PrintListener listener)
{
    if (!listener) {
        listeners.clear();
        return;
    }
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

bool CharConsole::HandleEvent(const CP_EVENT& event)
{
    if (!keyInput)
        return false;
    if (event.type == CP_EVENT_CHAR) {
        // Backspace, Tab, Enter and the like arrive as key presses too, which do their work.
        if (cp_isTypedChar(event))
            TypeChar(cp_eventChar(event));
        return true;
    }
    if (event.type == CP_EVENT_KEYDOWN) {
        KeyPress(event.code, event.mods);
        return true;
    }
    return false;
}

// The inner max keeps the range valid for an empty grid, where the cursor rests at (0, 0).
void CharConsole::clampCursor()
{
    cursorColumn = std::clamp(cursorColumn, 0, std::max(columns - 1, 0));
    cursorRow = std::clamp(cursorRow, 0, std::max(rows - 1, 0));
}

void CharConsole::restartBlink()
{
    blinkOn = true;
    blinkTimer = 0;
}

// With 80 columns, "abc" gives 3, a blank row 0 and a full row 79.
int CharConsole::endOfRow(int row)
{
    for (int col = columns - 1; col >= 0; --col)
        if (!isBlank(col, row))
            return std::min(col + 1, columns - 1);
    return 0;
}

bool CharConsole::rowIsBlank(int row)
{
    for (int col = 0; col < columns - 1; ++col)
        if (!isBlank(col, row))
            return false;
    return true;
}

void CharConsole::queueCursorRow()
{
    std::string line;
    for (int col = 0; col < columns; ++col) {
        const uint32_t c = cellAt(col, cursorRow).codePoint;
        if (c == 0)
            line += ' ';
        else
            appendUtf8(line, c);
    }
    // An all-blank row makes find_last_not_of return npos, and npos + 1 wraps to 0, so the whole
    // string goes and an empty line is queued.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
}

void CharConsole::KeyPress(int key, int modifiers)
{
    if (columns > 0 && rows > 0) {
        // The cases below index cells at the cursor, which a print may have left past the last
        // column.
        clampCursor();
        const bool shift = (modifiers & CP_MOD_SHIFT) != 0;
        switch (key) {
        case CP_KEY_BACKSPACE:
            backspace(shift);
            break;
        case CP_KEY_TAB:
            tab();
            break;
        case CP_KEY_RETURN:
            enter(shift);
            break;
        case CP_KEY_END:
            cursorColumn = endOfRow(cursorRow);
            break;
        case CP_KEY_HOME:
            home();
            break;
        case CP_KEY_LEFT:
            if (cursorColumn > 0)
                --cursorColumn;
            else if (cursorRow > 0) {
                --cursorRow;
                cursorColumn = columns - 1;
            }
            break;
        case CP_KEY_UP:
            cursorRow = std::max(cursorRow - 1, 0);
            break;
        case CP_KEY_RIGHT:
            if (cursorColumn < columns - 1)
                ++cursorColumn;
            else if (cursorRow < rows - 1) {
                ++cursorRow;
                cursorColumn = 0;
            }
            break;
        case CP_KEY_DOWN:
            cursorRow = std::min(cursorRow + 1, rows - 1);
            break;
        case CP_KEY_INSERT:
            insert(shift);
            break;
        case CP_KEY_DELETE:
            deleteKey(shift);
            break;
        default:
            break;
        }
    }
    clampCursor();
    cursorVisible = true;
    restartBlink();
}

void CharConsole::backspace(bool shift)
{
    const int row = cursorRow;
    const int col = cursorColumn;
    if (col > 0) {
        ScrollLeft(1, true, col - 1, row, columns - 1, row);
        cursorColumn = col - 1;
    } else if (row == 0) {
        ScrollLeft(1, true, 0, 0, columns - 1, 0);
    } else if (!shift) {
        // Without Shift this only steps to the end of the row above; nothing is deleted.
        cursorRow = row - 1;
        cursorColumn = columns - 1;
    } else {
        // Joins the row onto the end of the one above.
        const int join = endOfRow(row - 1);
        // With 10 columns and "abc" above, join is 3: seven cells move up and the other three
        // slide to the front of this row. If nothing is left there, the rows below close the gap.
        const int moved = columns - join;
        std::copy_n(&cellAt(0, row), moved, &cellAt(join, row - 1));
        ScrollLeft(moved, true, 0, row, columns - 1, row);
        if (rowIsBlank(row) && row != rows - 1)
            ScrollUp(1, true, 0, row, columns - 1, rows - 1);
        cursorRow = row - 1;
        cursorColumn = join;
    }
}

// Blanks four cells from the cursor on, with no tab stops: from column 78 of 80 it blanks 78, 79
// and the next row's 0 and 1, ending at column 2.
void CharConsole::tab()
{
    for (int i = 0; i < 4; ++i) {
        CharCell& cell = cellAt(cursorColumn, cursorRow);
        cell.codePoint = 0;
        cell.color = 0;
        if (++cursorColumn < columns)
            continue;
        cursorColumn = 0;
        if (++cursorRow >= rows) {
            ScrollUp(1, true, -1, -1, -1, -1);
            cursorRow = rows - 1;
        }
    }
}

void CharConsole::enter(bool shift)
{
    const int row = cursorRow;
    const int col = cursorColumn;
    if (!shift) {
        // Queued before the scroll below, which would move the text away from cursorRow. The whole
        // row is taken, wherever in it the cursor stands.
        if (lineQueue)
            queueCursorRow();
        cursorColumn = 0;
        if (row == rows - 1)
            ScrollUp(1, true, -1, -1, -1, -1);
        else
            cursorRow = row + 1;
        return;
    }
    // Splits the row at the cursor into two lines.
    int upper, lower;
    // Both branches scroll without clearing, which leaves the row's text twice, in upper and
    // lower. With no free row at the bottom the rows above give way and the top one is lost;
    // otherwise the rows below move down.
    if (row == rows - 1 || !rowIsBlank(rows - 1)) {
        ScrollUp(1, false, 0, 0, columns - 1, row);
        upper = row - 1;
        lower = row;
    } else {
        ScrollDown(1, false, 0, row, columns - 1, rows - 1);
        upper = row;
        lower = row + 1;
    }
    // The upper copy keeps the cells before the cursor, the lower one those from it on: "hello"
    // split at column 2 gives "he" and "llo". After an upward scroll in row 0 there is no upper
    // row and upper is -1.
    if (upper >= 0)
        std::fill(&cellAt(col, upper), &cellAt(0, upper) + columns, CharCell{});
    ScrollLeft(col, true, 0, lower, columns - 1, lower);
    cursorRow = lower;
    cursorColumn = 0;
}

void CharConsole::home()
{
    for (int col = 0; col < columns - 1; ++col)
        if (!isBlank(col, cursorRow)) {
            cursorColumn = col;
            return;
        }
    cursorColumn = 0;
}

void CharConsole::insert(bool shift)
{
    const int col = cursorColumn;
    if (shift) {
        int target = -1;
        if (col == columns - 1)
            target = cursorRow;
        // Looks for the first row that can take one more cell without losing its last.
        for (int row = cursorRow; target < 0 && row < rows; ++row)
            if (isBlank(columns - 1, row))
                target = row;
        if (target < 0) {
            // Each row from the cursor down is full, so the grid moves up to free a blank bottom
            // row and the cursor follows its text; in row 0 it could not, so nothing is inserted.
            if (cursorRow == 0)
                return;
            ScrollUp(1, true, -1, -1, -1, -1);
            --cursorRow;
            target = rows - 1;
        }
        // Each row below the cursor row takes the last cell of the row above as its first.
        for (int row = target; row > cursorRow; --row) {
            // Working upward reads each last cell before its own row shifts.
            ScrollRight(1, true, 0, row, columns - 1, row);
            cellAt(0, row) = cellAt(columns - 1, row - 1);
        }
    }
    ScrollRight(1, true, col, cursorRow, columns - 1, cursorRow);
}

void CharConsole::deleteKey(bool shift)
{
    const int row = cursorRow;
    const int col = cursorColumn;
    bool restBlank = true;
    for (int c = col + 1; c <= columns - 2; ++c)
        if (!isBlank(c, row))
            restBlank = false;
    if (shift && restBlank && row != rows - 1) {
        // Joins the next row onto this one at the cursor.
        const int moved = columns - col;
        std::copy_n(&cellAt(0, row + 1), moved, &cellAt(col, row));
        ScrollLeft(moved, true, 0, row + 1, columns - 1, row + 1);
        if (rowIsBlank(row + 1) && row + 1 != rows - 1)
            ScrollUp(1, true, 0, row + 1, columns - 1, rows - 1);
        return;
    }
    ScrollLeft(1, true, col, row, columns - 1, row);
}

void CharConsole::TypeChar(uint32_t codePoint)
{
    if (columns > 0 && rows > 0) {
        cursorColumn = std::max(cursorColumn, 0);
        clampCursor();
        // Overwrites in place in colour 1, not textColor, and goes on to the next row at the end
        // whether or not wrap is set.
        CharCell& cell = cellAt(cursorColumn, cursorRow);
        cell.codePoint = codePoint;
        cell.color = 1;
        if (++cursorColumn >= columns) {
            cursorColumn = 0;
            if (++cursorRow >= rows) {
                ScrollUp(1, true, -1, -1, -1, -1);
                cursorRow = rows - 1;
            }
        }
    }
    clampCursor();
    cursorVisible = true;
    restartBlink();
}
