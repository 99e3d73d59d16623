// A character display with a text cursor: a print position that moves with the text, a
// current print colour and background, a blinking cursor block, print listeners that see every
// printed text first, and a full-screen editor driven by key events in which Enter can queue
// the cursor row's text as an entered line.
#pragma once

#include "CharDisplay.h"

#include "platform/input/cp_event.h"

#include <deque>
#include <string>

class CharConsole : public CharDisplay {
public:
    using PrintListener = void (*)(const char* text);

    CharConsole();
    ~CharConsole() override;

    // CharDisplay
    void Clear() override;
    // Empties the entered-line queue (the cells stay until the next Setup).
    void Free() override;
    // The grid, then the cursor at (0, 0), colour 1, no background, hidden cursor of colour 1
    // blinking every 0.5 s, key input off and no listeners. The line queue is kept.
    void Setup(int x, int y, int columns, int rows, int cellWidth, int cellHeight, AFont* font, double scale,
               bool design) override;
    void Update(double seconds) override;
    void Draw() override;
    // Moves the cursor to (col, row) clamped, tells the listeners, then prints from the
    // cursor in the console's colour and background.
    void Print(int col, int row, const char* text) override;
    // The cursor to (0, row clamped), that row blanked.
    void ClearLine(int row) override;

    void PrintAtCursor(const char* text);
    void ClearCursorLine();
    void SetCursor(int col, int row);
    int GetCursorColumn() const { return cursorColumn; }
    int GetCursorRow() const { return cursorRow; }
    void SetTextColor(int color) { textColor = color; }
    void SetBackground(bool on, int color);
    void SetCursorVisible(bool on);
    bool IsCursorVisible() const { return cursorVisible; }
    bool IsCursorLit() const { return blinkOn; }
    void SetCursorColor(int color) { cursorColor = color; }
    void SetKeyInput(bool on) { keyInput = on; }
    void SetLineQueue(bool on) { lineQueue = on; }
    // The oldest entered line, cut to size - 1 bytes; false when none is queued.
    bool PopLine(char* buffer, size_t size);
    void DropLines() { lines.clear(); }
    size_t QueuedLineCount() const { return lines.size(); }
    void AddPrintListener(PrintListener listener);
    // Removes the first entry equal to the listener; null removes every one.
    void RemovePrintListener(PrintListener listener);

    // Key and character events while key input is on; true when used.
    bool HandleEvent(const CP_EVENT& event);
    void KeyPress(int key, int modifiers);
    void TypeChar(uint32_t codePoint);

private:
    void clampCursor();
    void restartBlink();
    // The column after the row's last non-blank cell (scanning stops at column 1), the last
    // column when the row is full.
    int endOfRow(int row);
    bool isBlank(int col, int row) { return cellAt(col, row).codePoint == 0; }
    // Whether every cell of the row but the last is blank.
    bool rowIsBlank(int row);
    void backspace(bool shift);
    void tab();
    void enter(bool shift);
    void home();
    void insert(bool shift);
    void deleteKey(bool shift);
    void queueCursorRow();

    int cursorColumn = 0, cursorRow = 0;
    int textColor = 1;
    bool hasBackground = false;
    int backgroundColor = 0;
    bool cursorVisible = false;
    int cursorColor = 1;
    bool blinkOn = true;
    double blinkPeriod = 0.5;
    double blinkTimer = 0;
    bool keyInput = false;
    bool lineQueue = false;
    std::deque<std::string> lines;
    std::vector<PrintListener> listeners;
};
