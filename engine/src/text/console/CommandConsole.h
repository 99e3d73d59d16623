// A text console in the manner of an old home computer's screen editor: the user types anywhere
// on a character screen, Enter takes the whole row under the cursor as a command line, and the
// console answers "\nREADY.\n" after every line and "\n?SYNTAX ERROR\n" after a line nobody
// handled. It owns two character consoles: a large buffer without a font that holds all text
// and the editing cursor, and a window with the font that shows a scrolled part of it.
//
// Each entered line goes first to the line handlers that other parts of the program add, then
// to the built-in interpreter (CLS, the platform commands, HELP and the directory commands).
// The command table only feeds HELP: its owners execute their commands in their handlers.
//
// The debug console overlay is a console drawn over the game that opens fully opaque on its
// key and fades out when it closes (the Overlay operations).
//
// Safety: prompts, error texts and every name from the file system are printed as data;
// entered lines are cut to 1023 bytes and tokens to 254; the directory commands reach only the
// save and resource folders; and while input may come from a remote sender the directory
// commands and the line handlers added as local-only are out of reach. Game thread only.
#pragma once

#include "CharConsole.h"

#include <map>
#include <string>
#include <vector>

class AFont;
class SpriteSheet;

class CommandConsole {
public:
    using LineHandler = bool (*)(const char* line);
    using PrintListener = CharConsole::PrintListener;
    struct HelpTexts {
        std::string shortHelp;
        std::string longHelp;
    };

    static constexpr int kLineBufferSize = 1024;
    static constexpr size_t kHistoryLimit = 1024;
    // What the console keeps of its text to show again in a grid of another size.
    static constexpr size_t kTranscriptLimit = 64 * 1024;

    CommandConsole();
    ~CommandConsole();
    CommandConsole(const CommandConsole&) = delete;
    CommandConsole& operator=(const CommandConsole&) = delete;

    // Builds both consoles (all text is lost) and restores every setting: no handlers, no
    // history, only CLS in the table, input off, prompt and error text as at start.
    void Init(int x, int y, int width, int height, int cellWidth, int cellHeight, int bufferColumns, double scale,
              int bufferRows, AFont* font, bool design);
    void SetPosition(int x, int y);
    void Free();
    void Reset();
    // Once a frame: fading, entered lines, pointer clicks, scrolling and the cursor.
    void Update(double seconds);
    void Draw();
    // Key-down and character events while key input is on; true when consumed.
    bool HandleEvent(const CP_EVENT& event);
    void TypeText(const char* text);
    void KeyPress(int key, int modifiers);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Print(const char* text);
    void PrintReady();
    // The built-in interpreter; true when it handled the line.
    bool Execute(const char* line);

    void AddCommand(const char* name, const char* shortHelp, const char* longHelp);
    void RemoveCommand(const char* name);
    bool HasCommand(const char* name) const;
    // The command table, in byte order of the names.
    const std::map<std::string, HelpTexts>& GetCommands() const { return commands; }
    void SetHelpCommand(bool on);
    bool IsHelpCommand() const { return helpCommand; }
    void SetSystemCommands(bool on);
    void SetFileCommands(bool on);
    // A local-only handler is not called while remote input is on.
    void AddLineHandler(LineHandler handler, bool atFront, bool localOnly = false);
    // Removes the first entry equal to the handler; null removes every one.
    void RemoveLineHandler(LineHandler handler);
    void AddPrintListener(PrintListener listener) { buffer.AddPrintListener(listener); }
    void RemovePrintListener(PrintListener listener) { buffer.RemovePrintListener(listener); }

    // The switch for input forwarded from another machine: while it is on, the directory
    // commands and the local-only line handlers are out of reach.
    void SetRemoteInput(bool on) { remoteInput = on; }
    bool IsRemoteInput() const { return remoteInput; }

    void SetKeyInput(bool on);
    void SetPointerInput(bool on) { pointerInput = on; }
    void SetLineInput(bool on);
    void SetCursorVisible(bool on);
    void SetCursor(int col, int row);
    int GetCursorColumn() const { return buffer.GetCursorColumn(); }
    int GetCursorRow() const { return buffer.GetCursorRow(); }
    void Clear();
    void SetTextColor(int color);
    void SetBackground(bool on, int color);
    void SetCursorColor(int color) { window.SetCursorColor(color); }
    void SetColorCodes(bool on) { buffer.SetColorCodes(on); }
    void SetWrap(bool on) { buffer.SetWrap(on); }
    void SetPrompt(const char* text) { prompt = text ? text : ""; }
    void SetErrorText(const char* text) { errorText = text ? text : ""; }
    void SetFading(bool on) { fading = on; }
    void SetFadeTime(double seconds) { fadeTime = seconds; }
    void SetAlpha(double value);
    double GetAlpha() const { return window.GetAlpha(); }
    void SetFullAlpha(double value) { fullAlpha = value; }
    void Show();
    void Hide();
    bool IsFading() const { return fading; }
    bool IsFadedOut() const { return fading && fadeAlpha <= 0; }
    void SetFallbackFont(AFont* font, double scale);
    void SetCurrentDir(const char* directory) { currentDirectory = directory ? directory : ""; }
    const std::string& GetCurrentDir() const { return currentDirectory; }
    void SetPathKind(int kind) { pathKind = kind; }
    int GetPathKind() const { return pathKind; }
    // Where "CD -default" goes.
    void SetRootDir(int kind, const char* directory);
    void GetRect(int* x1, int* y1, int* x2, int* y2) const;

    // The text of a buffer row, blank cells as spaces, trailing spaces removed.
    std::string GetBufferLine(int row) const;
    const CharConsole& GetBuffer() const { return buffer; }
    const CharConsole& GetWindow() const { return window; }
    const std::vector<std::string>& GetHistory() const { return history; }
    // The text the console showed since it was set up (printed, and the lines entered), its
    // oldest part dropped past kTranscriptLimit.
    const std::string& GetTranscript() const { return transcript; }
    // A console set up again (for a new screen size) shows the text and takes the entered
    // lines of the one before, its lines wrapped to its own width.
    void Restore(const std::string& shown, const std::vector<std::string>& entered);
    int GetScrollRow() const { return scrollRow; }
    int GetScrollColumn() const { return scrollColumn; }

    // ---- the overlay ----
    // Sets the console up over a design rectangle of the sheet with the font at a scale, the
    // line handler, extra scroll-back rows and a minimum width in columns, the two toggle keys
    // and the title. It starts closed and invisible.
    void InitOverlay(const SpriteSheet& sheet, int x, int y, int width, int height, AFont* font,
                     LineHandler lineHandler, double scale, int extraRows, int minimumColumns, int openKey,
                     int closeKey, const char* title);
    void SetDimWhenClosed(bool on);
    bool IsOpen() const;
    void SetOpen(bool open);
    // The toggle keys (with Control) and, while open, every key event; true when consumed.
    bool HandleOverlayEvent(const CP_EVENT& event);
    void UpdateOverlay(double seconds) { Update(seconds); }
    // Over a background of the colour (alpha scaled by the console's), unless faded out.
    void DrawOverlay(double r, double g, double b, double a);
    void FreeOverlay();

private:
    void setPositionRect(int x, int y);
    void runLine(const char* line);
    void keepShown(const char* text);
    void afterEvent();
    void scrollToShow(int col, int row);
    void placeWindowCursor();
    void refreshWindow();
    void recallHistory(int step);
    void paste();
    bool fontHas(uint32_t codePoint) const;
    void printHelp(int parameterCount, const char* parameter, bool* handled);
    void listDirectory();
    void changeDirectory(const char* argument);
    void makeDirectory(const char* name);
    bool systemCommand(const char* command, int parameterCount, const char* parameter, const char* rest,
                       bool* handled);
    bool reachable(int kind) const;

    int x = 0, y = 0;
    int width = 0, height = 0, cellWidth = 0, cellHeight = 0;
    SpriteSheet* sheet = nullptr;
    bool design = false;
    AFont* font = nullptr;
    AFont* fallbackFont = nullptr;
    int rectX1 = 0, rectY1 = 0, rectX2 = 0, rectY2 = 0;
    int screenX1 = 0, screenY1 = 0, screenX2 = 0, screenY2 = 0;
    int screenWidth = 0, screenHeight = 0, screenCellWidth = 0, screenCellHeight = 0;
    int scrollColumn = 0, scrollRow = 0;
    bool dirty = false;
    bool scrollToCursor = false;
    bool cursorMoved = false;
    bool cursorShown = false;
    int windowColumns = 0, windowRows = 0;
    CharConsole window;
    int bufferColumns = 0, bufferRows = 0;
    CharConsole buffer;
    bool keyInput = false;
    bool pointerInput = false;
    char formatBuffer[CharDisplay::kFormatBufferSize] = {};
    char lineBuffer[kLineBufferSize] = {};
    bool pointerLatch = false;
    bool lineInput = false;
    struct Handler {
        LineHandler function;
        bool localOnly;
    };
    std::vector<Handler> lineHandlers;
    std::vector<std::string> history;
    size_t historyIndex = 0;
    std::string transcript;
    bool fading = false;
    double fadeAlpha = 0;
    double fadeTime = 0;
    double fullAlpha = 0;
    double alpha = 0;
    std::string prompt;
    std::string errorText;
    bool helpCommand = false;
    std::map<std::string, HelpTexts> commands; // byte order of the names
    bool systemCommands = false;
    bool fileCommands = false;
    std::string currentDirectory;
    int pathKind = 0;
    std::string defaultDirectory;
    int defaultPathKind = 0;
    bool remoteInput = false;
    // The overlay.
    bool dimWhenClosed = false;
    int openKey = 0;
    int closeKey = 0;
};
