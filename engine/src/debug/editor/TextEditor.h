// A text editor widget for the immediate-mode interface: a multi-line text with line numbers,
// syntax colouring by a language definition, a cursor and a selection moved by keys and the
// mouse, typing with automatic indentation, overwrite mode, the clipboard, and undo and redo.
//
// Positions are (line, column), both from 0; a column counts characters (UTF-8 code points),
// a tab being one character that is drawn up to the next tab stop. Positions given from
// outside are clamped to the text.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class TextEditor {
public:
    enum class PaletteIndex : uint8_t {
        Default,
        Keyword,
        Number,
        String,
        CharLiteral,
        Punctuation,
        Preprocessor,
        Identifier,
        KnownIdentifier,
        Comment,
        MultiLineComment,
        Background,
        Cursor,
        Selection,
        LineNumber,
        CurrentLineFill,
        CurrentLineEdge,
        Whitespace,
        Max
    };
    // Colours packed as the immediate-mode library packs them: red in the lowest byte.
    using Palette = std::array<uint32_t, size_t(PaletteIndex::Max)>;

    struct Coordinates {
        int line = 0;
        int column = 0;
        auto operator<=>(const Coordinates&) const = default;
    };

    // How one language is coloured. The token reader looks at the text from `begin` and, when
    // a token starts there, sets its end and colour; words it reads as identifiers become
    // keywords or known identifiers by the two lists.
    struct LanguageDefinition {
        using TokenReader = bool (*)(const char* begin, const char* end, const char** tokenEnd, PaletteIndex* color);
        std::string name;
        std::set<std::string> keywords;
        std::set<std::string> identifiers;
        std::string commentStart, commentEnd, singleLineComment;
        char preprocessorChar = '#';
        bool autoIndentation = true;
        bool caseSensitive = true;
        TokenReader readToken = nullptr;

        // The built-in definitions, by name: "C++", "C", "Lua", "GLSL", "HLSL", "SQL", "XML".
        static const LanguageDefinition& CPlusPlus();
        static const LanguageDefinition& C();
        static const LanguageDefinition& Lua();
        static const LanguageDefinition& GLSL();
        static const LanguageDefinition& HLSL();
        static const LanguageDefinition& SQL();
        static const LanguageDefinition& XML();
    };

    static const Palette& GetDarkPalette();
    static const Palette& GetLightPalette();
    static const Palette& GetRetroBluePalette();

    static constexpr int kTabSize = 4;
    // The bytes of the UTF-8 character that starts with the byte (1 for a stray one).
    static size_t CharBytes(unsigned char lead);
    static constexpr size_t kUndoLimit = 4096;

    TextEditor();

    void SetLanguageDefinition(const LanguageDefinition& definition);
    const LanguageDefinition& GetLanguageDefinition() const { return language; }
    void SetColorizerEnable(bool on);
    bool IsColorizerEnabled() const { return colorizer; }
    void SetPalette(const Palette& colors) { palette = colors; }
    const Palette& GetPalette() const { return palette; }
    void SetShowWhitespaces(bool on) { showWhitespace = on; }
    bool IsShowingWhitespaces() const { return showWhitespace; }
    void SetReadOnly(bool on) { readOnly = on; }
    bool IsReadOnly() const { return readOnly; }
    void SetOverwrite(bool on) { overwrite = on; }
    bool IsOverwrite() const { return overwrite; }

    void SetText(const std::string& text);
    std::string GetText() const;
    int GetTotalLines() const { return int(lines.size()); }
    const std::string& GetLine(int line) const { return lines[size_t(line)]; }

    Coordinates GetCursorPosition() const { return state.cursor; }
    void SetCursorPosition(Coordinates position);
    void SetSelection(Coordinates start, Coordinates end);
    Coordinates GetSelectionStart() const { return state.selectionStart; }
    Coordinates GetSelectionEnd() const { return state.selectionEnd; }
    bool HasSelection() const { return state.selectionEnd > state.selectionStart; }
    std::string GetSelectedText() const;
    void SelectAll();

    // Editing as the keys do it; none of them changes a read-only text.
    void InsertText(const std::string& text);
    void EnterCharacter(uint32_t character);
    void Backspace();
    void Delete(); // the selection, else the character after the cursor
    void Copy() const;
    void Cut();
    void Paste();

    bool CanUndo() const { return !readOnly && undoIndex > 0; }
    bool CanRedo() const { return !readOnly && undoIndex < undoRecords.size(); }
    void Undo(int steps = 1);
    void Redo(int steps = 1);

    // The colour of each byte of a line after the last colouring.
    PaletteIndex GetColorAt(int line, int byteIndex);

    // Draws the widget as a child region of the current window (0 x 0 fills the rest of it) and
    // takes its keys and mouse while it has the focus.
    void Render(const char* id, float width = 0, float height = 0, bool border = false);

private:
    struct State {
        Coordinates selectionStart, selectionEnd, cursor;
    };
    struct UndoRecord {
        std::string added;
        Coordinates addedStart, addedEnd;
        std::string removed;
        Coordinates removedStart, removedEnd;
        State before, after;
    };

    Coordinates clamp(Coordinates position) const;
    int lineLength(int line) const; // in characters
    size_t byteIndex(int line, int column) const;
    int columnOf(int line, size_t byteIndex) const;
    Coordinates insertAt(Coordinates where, const std::string& text);
    void deleteRange(Coordinates start, Coordinates end);
    std::string textBetween(Coordinates start, Coordinates end) const;
    void deleteSelectionInto(UndoRecord& record);
    // Backspace and Delete: the selection, else the range, as one undo step.
    void removeSelectionOr(Coordinates start, Coordinates end);
    void record(UndoRecord record);
    void setCursorAndSelection(Coordinates cursor, Coordinates anchor);
    void colorize();
    Coordinates wordStart(Coordinates at) const;
    Coordinates wordEnd(Coordinates at) const;

    // Drawing and input, in TextEditorRender.cpp.
    void handleKeys();
    void handleMouse(float textStart);
    void moveCursor(Coordinates to, bool select);
    float columnToX(int line, int column) const;
    int xToColumn(int line, float x) const;

    std::vector<std::string> lines;
    std::vector<std::vector<PaletteIndex>> colors;
    bool colorsDirty = true;
    size_t longestLine = 0; // in bytes, as of the last colouring
    LanguageDefinition language;
    Palette palette;
    State state;
    Coordinates anchor; // the fixed end of a selection made with Shift or by dragging
    std::vector<UndoRecord> undoRecords;
    size_t undoIndex = 0;
    bool colorizer = true;
    bool showWhitespace = false;
    bool readOnly = false;
    bool overwrite = false;
    bool scrollToCursor = false;
    bool dragging = false;
    float charAdvance = 7;
    float lineHeight = 13;
};
