/*
 * Stores a text as UTF-8 lines without their breaks, edits it at line and column positions and
 * works out a colour for each byte. An edit fills an undo record, changes the lines through
 * insertAt and deleteRange, places the cursor and only then stores the record, which captures the
 * cursor state of that moment. Undo and Redo replay the same two primitives and restore the stored
 * state. Changes to text or language only mark the colours stale; colorize rebuilds them on the
 * next request.
 */
#include "TextEditor.h"

#include "core/utf8Text.h"
#include "platform/input/cp_clipboard.h"

#include <algorithm>
#include <cctype>

namespace {

enum class CharClass { Word, Blank, Other };

// Bytes from 0x80 up count as word characters, so a word search that steps by single bytes cannot
// stop inside a multi-byte character.
CharClass classOf(unsigned char c)
{
    if (std::isalnum(c) || c == '_' || c >= 0x80)
        return CharClass::Word;
    if (c == ' ' || c == '\t')
        return CharClass::Blank;
    return CharClass::Other;
}

// Even an empty text gives one line. A carriage return is dropped before a line feed and at the
// end of the text, but kept elsewhere: "a\r\nb" gives two lines, "a\rb" one.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n')
            parts.emplace_back();
        else if (c != '\r' || (i + 1 < text.size() && text[i + 1] != '\n'))
            parts.back() += c;
    }
    return parts;
}

bool startsWith(const char* p, const char* end, const std::string& text)
{
    // An empty marker must not match, or colorize would find comments of length zero everywhere.
    return !text.empty() && size_t(end - p) >= text.size() && std::equal(text.begin(), text.end(), p);
}

std::string upperCase(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// The high bits give the length: 0xC3 & 0xE0 is 0xC0, so 2. The result is never 0, so loops that
// step by it always advance.
size_t TextEditor::CharBytes(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Starts with one empty line, because clamp needs at least one.
TextEditor::TextEditor() : lines(1), palette(GetDarkPalette()) {}

void TextEditor::SetLanguageDefinition(const LanguageDefinition& definition)
{
    language = definition;
    colorsDirty = true;
}

void TextEditor::SetColorizerEnable(bool on)
{
    colorizer = on;
    colorsDirty = true;
}

void TextEditor::SetText(const std::string& text)
{
    lines = splitLines(text);
    // The records hold positions in the old text and would not fit the new one.
    undoRecords.clear();
    undoIndex = 0;
    colorsDirty = true;
    const Coordinates cursor = clamp(state.cursor);
    state = {cursor, cursor, cursor};
    anchor = cursor;
    scrollToCursor = true;
}

std::string TextEditor::GetText() const
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

int TextEditor::lineLength(int line) const
{
    return columnOf(line, lines[size_t(line)].size());
}

// In "aéb" column 2 is byte 3. The final min covers a truncated last character, whose lead byte
// promises more bytes than remain.
size_t TextEditor::byteIndex(int line, int column) const
{
    const std::string& text = lines[size_t(line)];
    size_t at = 0;
    for (int c = 0; c < column && at < text.size(); ++c)
        at += CharBytes(static_cast<unsigned char>(text[at]));
    return std::min(at, text.size());
}

// Counts the characters that begin before the index, so an index inside a character includes that
// character.
int TextEditor::columnOf(int line, size_t index) const
{
    const std::string& text = lines[size_t(line)];
    int column = 0;
    for (size_t at = 0; at < index && at < text.size(); at += CharBytes(static_cast<unsigned char>(text[at])))
        ++column;
    return column;
}

TextEditor::Coordinates TextEditor::clamp(Coordinates position) const
{
    const int last = int(lines.size()) - 1;
    if (position.line > last)
        return {last, lineLength(last)};
    position.line = std::max(position.line, 0);
    position.column = std::clamp(position.column, 0, lineLength(position.line));
    return position;
}

// Returns the position just after the inserted text: "x\ny" put at (0, 2) of "abcd" gives "abx"
// and "ycd" and returns (1, 1).
TextEditor::Coordinates TextEditor::insertAt(Coordinates where, const std::string& text)
{
    where = clamp(where);
    const std::vector<std::string> parts = splitLines(text);
    std::string& first = lines[size_t(where.line)];
    const size_t at = byteIndex(where.line, where.column);
    const std::string tail = first.substr(at);
    first.erase(at);
    first += parts[0];
    // Inserting can move the strings in memory, so `first` must not be used from here on.
    for (size_t i = 1; i < parts.size(); ++i)
        lines.insert(lines.begin() + where.line + long(i), parts[i]);
    const int endLine = where.line + int(parts.size()) - 1;
    std::string& last = lines[size_t(endLine)];
    // Taken before the tail goes back on, so that the returned column excludes it.
    const size_t endByte = last.size();
    last += tail;
    colorsDirty = true;
    return {endLine, columnOf(endLine, endByte)};
}

void TextEditor::deleteRange(Coordinates start, Coordinates end)
{
    start = clamp(start);
    end = clamp(end);
    if (end <= start)
        return;
    const size_t from = byteIndex(start.line, start.column);
    const size_t to = byteIndex(end.line, end.column);
    if (start.line == end.line) {
        lines[size_t(start.line)].erase(from, to - from);
    } else {
        // Joins the head of the first line to the tail of the last, then drops the lines after the
        // first: (0, 1) to (2, 1) in "abc", "d", "efg" leaves "afg".
        lines[size_t(start.line)] = lines[size_t(start.line)].substr(0, from) + lines[size_t(end.line)].substr(to);
        lines.erase(lines.begin() + start.line + 1, lines.begin() + end.line + 1);
    }
    colorsDirty = true;
}

std::string TextEditor::textBetween(Coordinates start, Coordinates end) const
{
    start = clamp(start);
    end = clamp(end);
    if (end <= start)
        return "";
    const size_t from = byteIndex(start.line, start.column);
    const size_t to = byteIndex(end.line, end.column);
    if (start.line == end.line)
        return lines[size_t(start.line)].substr(from, to - from);
    std::string text = lines[size_t(start.line)].substr(from);
    for (int line = start.line + 1; line < end.line; ++line)
        text += "\n" + lines[size_t(line)];
    return text + "\n" + lines[size_t(end.line)].substr(0, to);
}

// The cursor may lie on either side of `fixed`; the selection ends are sorted because HasSelection
// and deleteRange expect start before end. Nothing is clamped here, so callers pass positions
// inside the text.
void TextEditor::setCursorAndSelection(Coordinates cursor, Coordinates fixed)
{
    state.cursor = cursor;
    anchor = fixed;
    state.selectionStart = std::min(cursor, fixed);
    state.selectionEnd = std::max(cursor, fixed);
    scrollToCursor = true;
}

void TextEditor::SetCursorPosition(Coordinates position)
{
    position = clamp(position);
    setCursorAndSelection(position, position);
}

void TextEditor::SetSelection(Coordinates start, Coordinates end)
{
    start = clamp(start);
    end = clamp(end);
    // The cursor goes to the later end, whichever order the ends were given in.
    setCursorAndSelection(std::max(start, end), std::min(start, end));
}

void TextEditor::SelectAll()
{
    // The line one past the last relies on clamp to become the end of the text.
    SetSelection({0, 0}, {GetTotalLines(), 0});
}

std::string TextEditor::GetSelectedText() const
{
    return textBetween(state.selectionStart, state.selectionEnd);
}

void TextEditor::deleteSelectionInto(UndoRecord& change)
{
    // The text and both ends are saved first, since the calls below remove the text and collapse
    // the selection.
    change.removed = GetSelectedText();
    change.removedStart = state.selectionStart;
    change.removedEnd = state.selectionEnd;
    deleteRange(state.selectionStart, state.selectionEnd);
    setCursorAndSelection(change.removedStart, change.removedStart);
}

// Call it after the edit has placed the cursor, as it takes the current state as the one Redo
// restores.
void TextEditor::record(UndoRecord change)
{
    change.after = state;
    // Drops the undone steps, so a new edit ends redo: with 5 records and undoIndex 3, two go and
    // the new one becomes the fourth.
    undoRecords.resize(undoIndex);
    undoRecords.push_back(std::move(change));
    if (undoRecords.size() > kUndoLimit)
        undoRecords.erase(undoRecords.begin());
    undoIndex = undoRecords.size();
}

// Replacing a selection makes one record with both the removed and the added text, so a single
// Undo reverts it. An empty text just deletes the selection.
void TextEditor::InsertText(const std::string& text)
{
    if (readOnly)
        return;
    UndoRecord change;
    change.before = state;
    if (HasSelection())
        deleteSelectionInto(change);
    if (!text.empty()) {
        change.added = text;
        change.addedStart = state.cursor;
        change.addedEnd = insertAt(state.cursor, text);
        setCursorAndSelection(change.addedEnd, change.addedEnd);
    }
    if (!change.added.empty() || !change.removed.empty())
        record(std::move(change));
}

void TextEditor::EnterCharacter(uint32_t character)
{
    if (readOnly)
        return;
    UndoRecord change;
    change.before = state;
    // Overwriting takes the one character after the cursor. At the end of a line, or for a line
    // break, the character is inserted instead, so lines are not joined.
    if (HasSelection()) {
        deleteSelectionInto(change);
    } else if (overwrite && character != '\n' && state.cursor.column < lineLength(state.cursor.line)) {
        const Coordinates next = {state.cursor.line, state.cursor.column + 1};
        change.removed = textBetween(state.cursor, next);
        change.removedStart = state.cursor;
        change.removedEnd = next;
        deleteRange(state.cursor, next);
    }
    std::string text;
    if (character == '\n') {
        text = "\n";
        if (language.autoIndentation) {
            const std::string& line = lines[size_t(state.cursor.line)];
            // Only blanks before the cursor are copied. At column 2 of "    x" the new line gets
            // two spaces, and the other two move down with the tail, which keeps the indentation
            // at four.
            const size_t limit = byteIndex(state.cursor.line, state.cursor.column);
            for (size_t i = 0; i < limit && (line[i] == ' ' || line[i] == '\t'); ++i)
                text += line[i];
        }
    } else {
        appendUtf8(text, character);
    }
    change.added = text;
    change.addedStart = state.cursor;
    change.addedEnd = insertAt(state.cursor, text);
    setCursorAndSelection(change.addedEnd, change.addedEnd);
    record(std::move(change));
}

// Records a step even for an empty range, so callers return early when there is nothing to remove.
void TextEditor::removeSelectionOr(Coordinates start, Coordinates end)
{
    UndoRecord change;
    change.before = state;
    if (HasSelection()) {
        deleteSelectionInto(change);
    } else {
        change.removed = textBetween(start, end);
        change.removedStart = start;
        change.removedEnd = end;
        deleteRange(start, end);
        setCursorAndSelection(start, start);
    }
    record(std::move(change));
}

void TextEditor::Backspace()
{
    if (readOnly)
        return;
    const Coordinates end = state.cursor;
    Coordinates start = end;
    if (end.column > 0)
        start.column -= 1;
    else if (end.line > 0)
        start = {end.line - 1, lineLength(end.line - 1)};
    else if (!HasSelection())
        return;
    removeSelectionOr(start, end);
}

void TextEditor::Delete()
{
    if (readOnly)
        return;
    const Coordinates start = state.cursor;
    Coordinates end = start;
    if (start.column < lineLength(start.line))
        end.column += 1;
    else if (start.line + 1 < GetTotalLines())
        end = {start.line + 1, 0};
    else if (!HasSelection())
        return;
    removeSelectionOr(start, end);
}

void TextEditor::Copy() const
{
    if (HasSelection())
        cp_setClipboardText(GetSelectedText().c_str());
}

void TextEditor::Cut()
{
    if (readOnly || !HasSelection())
        return;
    // Copy must come first, as Delete removes the selection it reads.
    Copy();
    Delete();
}

void TextEditor::Paste()
{
    const std::string text = cp_getClipboardText();
    if (!text.empty())
        InsertText(text);
}

void TextEditor::Undo(int steps)
{
    while (steps-- > 0 && CanUndo()) {
        const UndoRecord& change = undoRecords[--undoIndex];
        // The added text goes first because it went in after the removal; only then does
        // removedStart fit the lines again.
        if (!change.added.empty())
            deleteRange(change.addedStart, change.addedEnd);
        if (!change.removed.empty())
            insertAt(change.removedStart, change.removed);
        state = change.before;
        // The state stores no anchor, so it is taken as the selection end opposite the cursor:
        // cursor (0, 5) in (0, 2) to (0, 5) gives (0, 2).
        anchor = state.cursor == state.selectionEnd ? state.selectionStart : state.selectionEnd;
        scrollToCursor = true;
    }
}

void TextEditor::Redo(int steps)
{
    while (steps-- > 0 && CanRedo()) {
        const UndoRecord& change = undoRecords[undoIndex++];
        // Repeats the order of the edit: removal first, then insertion.
        if (!change.removed.empty())
            deleteRange(change.removedStart, change.removedEnd);
        if (!change.added.empty())
            insertAt(change.addedStart, change.added);
        state = change.after;
        anchor = state.cursor == state.selectionEnd ? state.selectionStart : state.selectionEnd;
        scrollToCursor = true;
    }
}

// Walks back over bytes of the same class: in "foo  bar" column 4 gives 3. At the end of a line
// the position comes back unchanged.
TextEditor::Coordinates TextEditor::wordStart(Coordinates at) const
{
    at = clamp(at);
    const std::string& text = lines[size_t(at.line)];
    size_t i = byteIndex(at.line, at.column);
    if (i >= text.size())
        return at;
    const CharClass kind = classOf(static_cast<unsigned char>(text[i]));
    while (i > 0 && classOf(static_cast<unsigned char>(text[i - 1])) == kind)
        --i;
    return {at.line, columnOf(at.line, i)};
}

// The end is exclusive: in "foo  bar" column 4 gives 5, where "bar" begins.
TextEditor::Coordinates TextEditor::wordEnd(Coordinates at) const
{
    at = clamp(at);
    const std::string& text = lines[size_t(at.line)];
    size_t i = byteIndex(at.line, at.column);
    if (i >= text.size())
        return at;
    const CharClass kind = classOf(static_cast<unsigned char>(text[i]));
    while (i < text.size() && classOf(static_cast<unsigned char>(text[i])) == kind)
        ++i;
    return {at.line, columnOf(at.line, i)};
}

// The index counts bytes, not columns. The first call after a change recolours the whole text.
TextEditor::PaletteIndex TextEditor::GetColorAt(int line, int index)
{
    colorize();
    if (line < 0 || size_t(line) >= colors.size() || index < 0 || size_t(index) >= colors[size_t(line)].size())
        return PaletteIndex::Default;
    return colors[size_t(line)][size_t(index)];
}

void TextEditor::colorize()
{
    if (!colorsDirty)
        return;
    colorsDirty = false;
    colors.assign(lines.size(), {});
    longestLine = 0;
    for (const std::string& line : lines)
        longestLine = std::max(longestLine, line.size());
    // Carried from line to line, so an edit in one line can recolour all those below; hence the
    // full pass.
    bool inComment = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& text = lines[n];
        std::vector<PaletteIndex>& out = colors[n];
        out.assign(text.size(), PaletteIndex::Default);
        if (!colorizer)
            continue;
        const char* begin = text.data();
        const char* end = begin + text.size();
        const size_t firstSolid = text.find_first_not_of(" \t");
        // The whole line counts as preprocessor text when its first non-blank character is the
        // marker, but comments are tested earlier and keep their own colour.
        const bool preprocessor = language.preprocessorChar != '\0' && firstSolid != std::string::npos &&
                                  text[firstSolid] == language.preprocessorChar;
        auto mark = [&](const char* from, const char* to, PaletteIndex color) {
            std::fill(out.begin() + (from - begin), out.begin() + (to - begin), color);
        };
        for (const char* p = begin; p < end;) {
            if (inComment) {
                // Without an end marker the comment runs to the end of the text; searching for an
                // empty string would match at once.
                const size_t close = language.commentEnd.empty() ? std::string::npos
                                                                 : text.find(language.commentEnd, size_t(p - begin));
                const char* stop = close == std::string::npos ? end : begin + close + language.commentEnd.size();
                mark(p, stop, PaletteIndex::MultiLineComment);
                inComment = close == std::string::npos;
                p = stop;
            } else if (startsWith(p, end, language.commentStart)) {
                mark(p, p + language.commentStart.size(), PaletteIndex::MultiLineComment);
                p += language.commentStart.size();
                inComment = true;
            } else if (startsWith(p, end, language.singleLineComment)) {
                mark(p, end, PaletteIndex::Comment);
                p = end;
            } else if (preprocessor) {
                mark(p, p + 1, PaletteIndex::Preprocessor);
                ++p;
            } else {
                const char* tokenEnd = nullptr;
                PaletteIndex color = PaletteIndex::Default;
                // A token must have a length, or the loop would not advance.
                if (language.readToken && language.readToken(p, end, &tokenEnd, &color) && tokenEnd > p) {
                    if (color == PaletteIndex::Identifier) {
                        std::string word(p, tokenEnd);
                        // The word is looked up in capitals, so the lists of a case-insensitive
                        // language must hold capitals.
                        if (!language.caseSensitive)
                            word = upperCase(word);
                        if (language.keywords.count(word))
                            color = PaletteIndex::Keyword;
                        else if (language.identifiers.count(word))
                            color = PaletteIndex::KnownIdentifier;
                    }
                    mark(p, std::min(tokenEnd, end), color);
                    p = std::min(tokenEnd, end);
                } else {
                    p += CharBytes(static_cast<unsigned char>(*p));
                }
            }
        }
    }
}
