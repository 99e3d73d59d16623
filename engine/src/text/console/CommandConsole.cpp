/*
 * Runs the console's frame cycle, from entered text to the visible grid. Events and typed text
 * change the font-less buffer, whose queue of entered lines Update drains through runLine:
 * handlers first, then Execute, then the error text if nobody took the line, and the prompt.
 * Printing also goes into the buffer and into a transcript kept for a later Restore. Changes to
 * the text or the scroll position set a dirty flag, and the next Update copies the visible part
 * into the window, the grid that Draw shows. Init must come before use, since it sizes both grids
 * and works out the screen geometry.
 */
#include "CommandConsole.h"

#include "platform/cp_app.h"
#include "text/fonts/AFont.h"

#include "core/utf8Text.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/input/cp_clipboard.h"
#include "platform/input/cp_inputstate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kPrompt = "\nREADY.\n";
constexpr const char* kErrorText = "\n?SYNTAX ERROR\n";
// What the copy key puts on the clipboard.
constexpr const char* kGreeting = "Kelvador debug console\n";

bool isShift(int modifiers)
{
    return (modifiers & CP_MOD_SHIFT) != 0;
}

// Control and Alt are interchangeable here: either one alone makes a key a console command.
bool isCommandModifier(int modifiers)
{
    return (modifiers & (CP_MOD_CONTROL | CP_MOD_ALT)) != 0;
}

// The longest start of the text that fits the size without cutting a UTF-8 sequence.
std::string cutUtf8(const std::string& text, size_t size)
{
    if (text.size() <= size)
        return text;
    // The byte at the cut decides. While it is a continuation byte (10xxxxxx) the cut moves back,
    // so it ends on a lead byte, which is then left out with its whole sequence. With size 1023
    // and a three-byte character at offsets 1021 to 1023, the result is 1021 bytes long.
    size_t end = size;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

CommandConsole::CommandConsole()
{
    Reset();
}

CommandConsole::~CommandConsole()
{
    Free();
}

// Only clears values; the cell arrays are released by Free, which calls this afterwards. The
// thread check also binds the constructor and destructor, as both end up here, so a console must
// be created and destroyed on the game thread.
void CommandConsole::Reset()
{
    cp_assertGameThread("CommandConsole::Reset");
    x = y = width = height = cellWidth = cellHeight = 0;
    sheet = nullptr;
    design = false;
    font = fallbackFont = nullptr;
    rectX1 = rectY1 = rectX2 = rectY2 = 0;
    screenX1 = screenY1 = screenX2 = screenY2 = 0;
    screenWidth = screenHeight = screenCellWidth = screenCellHeight = 0;
    scrollColumn = scrollRow = 0;
    dirty = scrollToCursor = cursorMoved = cursorShown = false;
    windowColumns = windowRows = 0;
    window.Clear();
    bufferColumns = bufferRows = 0;
    buffer.Clear();
    keyInput = pointerInput = false;
    formatBuffer[0] = 0;
    lineBuffer[0] = 0;
    pointerLatch = lineInput = false;
    lineHandlers.clear();
    history.clear();
    historyIndex = 0;
    transcript.clear();
    fading = false;
    // Zero opacity belongs to a console that has not been set up; Init raises all of these but the
    // fade time to 1.
    fadeAlpha = fadeTime = fullAlpha = alpha = 0;
    prompt.clear();
    errorText.clear();
    helpCommand = false;
    commands.clear();
    systemCommands = fileCommands = false;
    currentDirectory.clear();
    pathKind = 0;
    defaultDirectory.clear();
    defaultPathKind = 0;
    remoteInput = false;
    dimWhenClosed = false;
    openKey = closeKey = 0;
}

// Leaves the same field values as a newly constructed console, so Init can set it up again.
void CommandConsole::Free()
{
    window.Free();
    buffer.Free();
    Reset();
}

void CommandConsole::Init(int newX, int newY, int newWidth, int newHeight, int newCellWidth, int newCellHeight,
                          int newBufferColumns, double scale, int newBufferRows, AFont* newFont, bool newDesign)
{
    width = newWidth;
    height = newHeight;
    cellWidth = newCellWidth;
    cellHeight = newCellHeight;
    font = newFont;
    design = newDesign;
    // The size, design flag and sheet must be stored before setPositionRect, which reads all of
    // them to work out the rectangles.
    sheet = font ? font->GetSpriteSheet() : nullptr;
    setPositionRect(newX, newY);
    // Design sizes are converted to whole screen pixels, with fractions cut off. Without a sheet
    // there is nothing to scale by, so the sizes are taken as pixels.
    if (design && sheet) {
        screenWidth = int(sheet->ScaleX(width));
        screenHeight = int(sheet->ScaleY(height));
        screenCellWidth = int(sheet->ScaleX(cellWidth));
        screenCellHeight = int(sheet->ScaleY(cellHeight));
    } else {
        screenWidth = width;
        screenHeight = height;
        screenCellWidth = cellWidth;
        screenCellHeight = cellHeight;
    }
    bufferColumns = std::max(newBufferColumns, 0);
    bufferRows = std::max(newBufferRows, 0);
    // The buffer has no font and is not drawn by the console, so a cell size of 1 by 1 is enough.
    // Its position does not matter either.
    buffer.Setup(0, 0, bufferColumns, bufferRows, 1, 1, nullptr, 1.0, false);
    buffer.SetKeyInput(false);
    buffer.SetLineQueue(false);
    buffer.DropLines();
    // The window shows as many whole cells as fit, but no more than the buffer holds: 640 pixels
    // with 8-pixel cells give 80 columns, or 60 if the buffer has only 60. A cell size of zero
    // gives an empty window instead of a division by zero.
    windowColumns = screenCellWidth > 0 ? std::min(screenWidth / screenCellWidth, bufferColumns) : 0;
    windowRows = screenCellHeight > 0 ? std::min(screenHeight / screenCellHeight, bufferRows) : 0;
    // The window gets the unscaled position and cell size together with the design flag, because
    // CharDisplay does its own conversion through the sheet. Passing the screen values would scale
    // them twice.
    window.Setup(x, y, windowColumns, windowRows, cellWidth, cellHeight, font, scale, design);
    window.SetKeyInput(false);
    window.SetLineQueue(false);
    window.SetFallbackFont(fallbackFont, 1.0);
    scrollColumn = scrollRow = 0;
    dirty = true;
    // Setup writes colours 0 to 19, so these two must be set after it.
    window.SetColor(0, 0, 0, 0);
    window.SetColor(1, 255, 255, 255);
    buffer.SetCursor(0, 0);
    lineHandlers.clear();
    history.clear();
    historyIndex = 0;
    keyInput = pointerInput = lineInput = false;
    window.SetCursorVisible(false);
    cursorShown = false;
    fading = false;
    alpha = 1.0;
    window.SetAlpha(1.0);
    fadeAlpha = 1.0;
    fullAlpha = 1.0;
    prompt = kPrompt;
    errorText = kErrorText;
    helpCommand = false;
    commands.clear();
    AddCommand("CLS", "Clear the text from the console", "Clear the text from the console\n");
    SetSystemCommands(false);
    SetFileCommands(false);
    currentDirectory.clear();
    defaultDirectory.clear();
    pathKind = defaultPathKind = 0;
}

// Updates the console's own rectangles but not the window's cells. Corners are inclusive: x 10
// with width 100 gives a right edge of 109. The design corners are converted one by one, so the
// screen rectangle follows the sheet's current transform at the time of the call.
void CommandConsole::setPositionRect(int newX, int newY)
{
    x = newX;
    y = newY;
    rectX1 = x;
    rectY1 = y;
    rectX2 = x + width - 1;
    rectY2 = y + height - 1;
    if (design && sheet) {
        screenX1 = int(sheet->ToScreenX(rectX1));
        screenY1 = int(sheet->ToScreenY(rectY1));
        screenX2 = int(sheet->ToScreenX(rectX2));
        screenY2 = int(sheet->ToScreenY(rectY2));
    } else {
        screenX1 = rectX1;
        screenY1 = rectY1;
        screenX2 = rectX2;
        screenY2 = rectY2;
    }
}

void CommandConsole::SetPosition(int newX, int newY)
{
    setPositionRect(newX, newY);
    // The window keeps a rectangle for each cell, and these stay at the old place until Layout
    // recomputes them.
    window.Layout(x, y);
}

// Gives screen pixels, as worked out when the position was last set. All four pointers are written
// unchecked and must not be null.
void CommandConsole::GetRect(int* x1, int* y1, int* x2, int* y2) const
{
    *x1 = screenX1;
    *y1 = screenY1;
    *x2 = screenX2;
    *y2 = screenY2;
}

void CommandConsole::Draw()
{
    cp_assertGameThread("CommandConsole::Draw");
    window.Draw();
}

void CommandConsole::SetFallbackFont(AFont* newFont, double scale)
{
    fallbackFont = newFont;
    window.SetFallbackFont(newFont, scale);
}

void CommandConsole::SetRootDir(int kind, const char* directory)
{
    defaultPathKind = kind;
    defaultDirectory = directory ? directory : "";
}

// ---- frame ----

void CommandConsole::Update(double seconds)
{
    cp_assertGameThread("CommandConsole::Update");
    // Fading runs before the entered lines, so a line that prints in this frame brings the console
    // back to full opacity after the step. With a fade time of 2 seconds, a frame of 0.5 takes
    // 0.25 off the alpha; a fade time of zero or less ends the fade at once.
    if (fading) {
        fadeAlpha = fadeTime > 0 ? std::max(0.0, fadeAlpha - seconds / fadeTime) : 0.0;
        window.SetAlpha(fadeAlpha);
    }
    if (lineInput) {
        while (buffer.PopLine(lineBuffer, sizeof lineBuffer))
            runLine(lineBuffer);
    } else {
        // Lines entered while line input is off are thrown away, so they do not run when it is
        // switched on later.
        buffer.DropLines();
    }
    if (pointerInput) {
        if (cp_inputGetMouseButton()) {
            // The latch lets one press act once. It is set even when the press lies outside the
            // window, so dragging into the window with the button held does not move the cursor.
            if (!pointerLatch) {
                pointerLatch = true;
                CP_INPUT_POS pos;
                cp_inputGetMousePos(&pos);
                int x1, y1, x2, y2;
                window.GetBounds(&x1, &y1, &x2, &y2);
                if (pos.x >= x1 && pos.x <= x2 && pos.y >= y1 && pos.y <= y2) {
                    // Window cells are offset by the scroll position: with scrollRow 40, a click
                    // on window row 3 puts the cursor on buffer row 43.
                    buffer.SetCursor(scrollColumn + window.ColumnAt(pos.x), scrollRow + window.RowAt(pos.y));
                    cursorMoved = true;
                    dirty = true;
                }
            }
        } else {
            pointerLatch = false;
        }
    }
    // Scrolling comes before the refresh, which copies from the scroll position and places the
    // cursor relative to it.
    if (scrollToCursor) {
        scrollToShow(buffer.GetCursorColumn(), buffer.GetCursorRow());
        scrollToCursor = false;
    }
    if (dirty)
        refreshWindow();
    window.Update(seconds);
}

// Runs one entered line. An empty line does nothing: it gets no history entry and no prompt.
void CommandConsole::runLine(const char* line)
{
    if (!*line)
        return;
    // The typed characters went straight into the buffer, not through Print, so the transcript has
    // to be given the line here.
    keepShown(line);
    keepShown("\n");
    history.emplace_back(line);
    if (history.size() > kHistoryLimit)
        history.erase(history.begin());
    // One past the newest entry, so the first step back recalls the line just entered.
    historyIndex = history.size();
    bool handled = false;
    // Every handler sees the line, even after one took it; a handler may change the list.
    const std::vector<Handler> handlers = lineHandlers;
    for (const Handler& h : handlers) {
        if (h.localOnly && remoteInput)
            continue;
        if (h.function(line))
            handled = true;
    }
    // Execute is tried only when no handler took the line. The error text goes through "%s" so
    // that a percent sign in it is printed as it stands.
    if (!handled && !Execute(line) && !errorText.empty())
        Printf("%s", errorText.c_str());
    PrintReady();
}

// Moves the view by the least amount that makes the cell visible and leaves it alone if the cell
// already is. With 25 window rows and scrollRow 0, row 30 gives scrollRow 6, so rows 6 to 30 show.
void CommandConsole::scrollToShow(int col, int row)
{
    if (row < scrollRow)
        scrollRow = row;
    else if (windowRows > 0 && row > scrollRow + windowRows - 1)
        scrollRow = row - windowRows + 1;
    if (col < scrollColumn)
        scrollColumn = col;
    else if (windowColumns > 0 && col > scrollColumn + windowColumns - 1)
        scrollColumn = col - windowColumns + 1;
}

void CommandConsole::refreshWindow()
{
    // CopyCells clips to both grids, so window cells it does not reach would keep old text without
    // this clearing.
    window.ClearAll();
    buffer.CopyCells(window, 0, 0, scrollColumn, scrollRow, windowColumns, windowRows);
    placeWindowCursor();
    dirty = false;
}

void CommandConsole::placeWindowCursor()
{
    const int col = buffer.GetCursorColumn() - scrollColumn;
    const int row = buffer.GetCursorRow() - scrollRow;
    if (col >= 0 && col < windowColumns && row >= 0 && row < windowRows) {
        window.SetCursor(col, row);
        if (cursorShown && cursorMoved) {
            window.SetCursorVisible(true);
            cursorMoved = false;
        }
    } else {
        // Outside the view the cursor is hidden, and cursorMoved is set so that the branch above
        // switches it on again once it is back in view, provided cursorShown still allows it.
        window.SetCursorVisible(false);
        cursorMoved = true;
    }
}

// ---- printing ----

void CommandConsole::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Longer results are cut to 1023 bytes plus the terminator. Text of any length can go directly
    // to Print.
    std::vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
    va_end(args);
    Print(formatBuffer);
}

// Besides placing the text, this scrolls to its end at once and restores full opacity, so output
// is seen even on a console that was fading or hidden. If fading is on, the fade starts again from
// there.
void CommandConsole::Print(const char* text)
{
    keepShown(text);
    buffer.PrintAtCursor(text);
    scrollToShow(buffer.GetCursorColumn(), buffer.GetCursorRow());
    fadeAlpha = alpha = fullAlpha;
    window.SetAlpha(fullAlpha);
    dirty = true;
}

void CommandConsole::keepShown(const char* text)
{
    transcript += text ? text : "";
    if (transcript.size() <= kTranscriptLimit)
        return;
    // The oldest whole lines go.
    const size_t cut = transcript.find('\n', transcript.size() - kTranscriptLimit);
    // The search starts at the first byte that would fit. At 64 bytes over the limit it starts at
    // offset 64; a newline at offset 70 removes 71 bytes, so the rest begins with a whole line.
    // Without a newline exactly the 64 bytes go.
    transcript.erase(0, cut == std::string::npos ? transcript.size() - kTranscriptLimit : cut + 1);
}

void CommandConsole::Restore(const std::string& shown, const std::vector<std::string>& entered)
{
    buffer.ClearAll();
    buffer.SetCursor(0, 0);
    // Print adds the text to the transcript again, so the old one must go first. For that reason
    // the text passed in must not be this console's own transcript.
    transcript.clear();
    Print(shown.c_str());
    history = entered;
    historyIndex = history.size();
}

void CommandConsole::PrintReady()
{
    if (!prompt.empty())
        Printf("%s", prompt.c_str());
}

// ---- settings ----

void CommandConsole::AddCommand(const char* name, const char* shortHelp, const char* longHelp)
{
    // A name already in the table gets the new texts, and null texts are stored as empty ones.
    if (!name)
        return;
    commands[name] = {shortHelp ? shortHelp : "", longHelp ? longHelp : ""};
}

void CommandConsole::RemoveCommand(const char* name)
{
    if (name)
        commands.erase(name);
}

bool CommandConsole::HasCommand(const char* name) const
{
    return name && commands.count(name) != 0;
}

// Handlers are called in list order, and each one added at the front goes before the earlier ones.
// Duplicates are kept, so a handler added twice is called twice and has to be removed twice.
void CommandConsole::AddLineHandler(LineHandler handler, bool atFront, bool localOnly)
{
    if (!handler)
        return;
    if (atFront)
        lineHandlers.insert(lineHandlers.begin(), {handler, localOnly});
    else
        lineHandlers.push_back({handler, localOnly});
}

void CommandConsole::RemoveLineHandler(LineHandler handler)
{
    if (!handler) {
        lineHandlers.clear();
        return;
    }
    const auto found =
        std::find_if(lineHandlers.begin(), lineHandlers.end(), [&](const Handler& h) { return h.function == handler; });
    if (found != lineHandlers.end())
        lineHandlers.erase(found);
}

// The flag gates HandleEvent here, and the buffer has its own switch that must agree with it.
void CommandConsole::SetKeyInput(bool on)
{
    keyInput = on;
    buffer.SetKeyInput(on);
}

// Switching on also prints the prompt, so calling it again while already on prints another one.
void CommandConsole::SetLineInput(bool on)
{
    buffer.SetLineQueue(on);
    lineInput = on;
    window.SetCursorVisible(on);
    cursorShown = on;
    if (on)
        PrintReady();
}

void CommandConsole::SetCursorVisible(bool on)
{
    window.SetCursorVisible(on);
    cursorShown = on;
}

void CommandConsole::SetCursor(int col, int row)
{
    buffer.SetCursor(col, row);
    dirty = true;
}

void CommandConsole::Clear()
{
    buffer.ClearAll();
    dirty = true;
}

void CommandConsole::SetTextColor(int color)
{
    window.SetTextColor(color);
    buffer.SetTextColor(color);
}

void CommandConsole::SetBackground(bool on, int color)
{
    window.SetBackground(on, color);
    buffer.SetBackground(on, color);
}

// Does not touch the fade's own value, so while fading is on the next Update replaces this alpha.
void CommandConsole::SetAlpha(double value)
{
    alpha = value;
    window.SetAlpha(value);
}

void CommandConsole::Show()
{
    fadeAlpha = alpha = fullAlpha;
    window.SetAlpha(fullAlpha);
}

// With the fade value at zero, IsFadedOut is true at once if fading is on.
void CommandConsole::Hide()
{
    fadeAlpha = alpha = 0;
    window.SetAlpha(0);
}

std::string CommandConsole::GetBufferLine(int row) const
{
    std::string line;
    for (int col = 0; col < bufferColumns; ++col) {
        const uint32_t c = buffer.GetCellChar(col, row);
        if (c == 0)
            line += ' ';
        else
            appendUtf8(line, c);
    }
    // For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// ---- input ----

// A space is an empty cell: the console's bitmap font needs no picture for it.
bool CommandConsole::fontHas(uint32_t codePoint) const
{
    // A space needs no glyph: its cell stays blank, as a bitmap font advances over it.
    if (codePoint == ' ')
        return true;
    return (font && font->HasCharacter(int(codePoint))) || (fallbackFont && fallbackFont->HasCharacter(int(codePoint)));
}

// Stops at the first malformed sequence; what came before it stays typed. Even null or empty text
// ends in afterEvent and so makes the console visible.
void CommandConsole::TypeText(const char* text)
{
    if (text) {
        const char* p = text;
        const char* end = text + std::strlen(text);
        while (p < end) {
            const char* start = p;
            const uint32_t c = decodeUtf8(p, end);
            // A replacement character that was not written as one marks a malformed sequence.
            if (c == kReplacementCharacter && !(p - start == 3 && std::memcmp(start, "\xEF\xBF\xBD", 3) == 0))
                break;
            // A character that neither font can draw is skipped, and typing goes on with the next
            // one.
            if (fontHas(c))
                buffer.TypeChar(c);
        }
    }
    afterEvent();
}

void CommandConsole::KeyPress(int key, int modifiers)
{
    buffer.KeyPress(key, modifiers);
}

// The first matching case wins, so the console's own key combinations must stand before the
// general key-down case that hands keys to the buffer. Characters reach the buffer only if a font
// can draw them. Once past the first check, every event runs afterEvent, even one that is not
// consumed.
bool CommandConsole::HandleEvent(const CP_EVENT& event)
{
    cp_assertGameThread("CommandConsole::HandleEvent");
    if (!keyInput || (event.type != CP_EVENT_KEYDOWN && event.type != CP_EVENT_CHAR))
        return false;
    bool consumed = false;
    const int key = event.code;
    const bool shift = isShift(event.mods);
    if (event.type == CP_EVENT_KEYDOWN && key == CP_KEY_ESCAPE) {
        consumed = false;
    } else if (event.type == CP_EVENT_KEYDOWN && shift &&
               (key == CP_KEY_UP || key == CP_KEY_LEFT || key == CP_KEY_RIGHT || key == CP_KEY_DOWN)) {
        // The scroll position may leave the valid range here and in the page case; afterEvent
        // clamps it.
        scrollRow += key == CP_KEY_UP ? -1 : key == CP_KEY_DOWN ? 1 : 0;
        scrollColumn += key == CP_KEY_LEFT ? -1 : key == CP_KEY_RIGHT ? 1 : 0;
        consumed = true;
    } else if (event.type == CP_EVENT_KEYDOWN && (key == CP_KEY_PAGEDOWN || key == CP_KEY_PAGEUP)) {
        const int direction = key == CP_KEY_PAGEDOWN ? 1 : -1;
        scrollRow += direction * windowRows;
        if (!shift) {
            scrollRow += direction * windowRows;
            buffer.SetCursor(buffer.GetCursorColumn(), buffer.GetCursorRow() + direction * windowRows);
        }
        consumed = true;
    } else if (event.type == CP_EVENT_KEYDOWN && isCommandModifier(event.mods) &&
               (key == CP_KEY_UP || key == CP_KEY_DOWN)) {
        recallHistory(key == CP_KEY_UP ? -1 : 1);
        consumed = true;
    } else if (event.type == CP_EVENT_KEYDOWN && isCommandModifier(event.mods) && key == 'V') {
        paste();
    } else if (event.type == CP_EVENT_KEYDOWN && isCommandModifier(event.mods) && key == 'C') {
        cp_setClipboardText(kGreeting);
    } else if (event.type == CP_EVENT_KEYDOWN) {
        consumed = buffer.HandleEvent(event);
    } else if (fontHas(cp_eventChar(event))) {
        consumed = buffer.HandleEvent(event);
    }
    afterEvent();
    return consumed;
}

void CommandConsole::afterEvent()
{
    // The last valid scroll position is buffer size minus window size: 200 buffer rows and 25
    // window rows allow 0 to 175. The inner max keeps the upper bound from going below zero, which
    // std::clamp requires.
    scrollColumn = std::clamp(scrollColumn, 0, std::max(bufferColumns - windowColumns, 0));
    scrollRow = std::clamp(scrollRow, 0, std::max(bufferRows - windowRows, 0));
    // The scrolling itself waits for the next Update, which brings the cursor into view before it
    // copies the cells.
    scrollToCursor = true;
    cursorMoved = true;
    fadeAlpha = alpha = fullAlpha;
    window.SetAlpha(fullAlpha);
    dirty = true;
}

// The index runs from 0, the oldest entry, to history.size(), which stands for an empty line. With
// three entries and the index at 3, a step back recalls entry 2; further steps stop at 0, and
// stepping forward past entry 2 just leaves the row blank.
void CommandConsole::recallHistory(int step)
{
    if (history.empty())
        return;
    if (step < 0)
        historyIndex = historyIndex > 0 ? historyIndex - 1 : 0;
    else
        historyIndex = std::min(historyIndex + 1, history.size());
    // The cursor goes to column 0 first, so the recalled line starts at the left edge of the
    // emptied row.
    buffer.SetCursor(0, buffer.GetCursorRow());
    buffer.ClearCursorLine();
    if (historyIndex < history.size())
        Print(history[historyIndex].c_str());
}

// Tabs become four spaces before the text is cut, so the 1023-byte limit counts the expanded text.
// The result is printed, not typed, so it does not pass the font check that typed characters get.
void CommandConsole::paste()
{
    std::string text;
    for (char c : cp_getClipboardText()) {
        if (c == '\t')
            text += "    ";
        else
            text += c;
    }
    // A pasted text is bounded like a typed line.
    Print(cutUtf8(text, kLineBufferSize - 1).c_str());
}
