// Drawing of the text editor widget and its keys and mouse.
#include "TextEditor.h"

#include "platform/input/cp_event.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// Pixels between the line numbers and the text. Render adds it to textStart and takes it off again
// when it aligns the numbers to the right.
constexpr float kGutterSpace = 10;

// GetKeyIndex turns the ImGui key into the index the platform layer has registered for it.
// IsKeyPressed repeats by default, so a held arrow key keeps moving the cursor.
bool keyPressed(ImGuiKey key)
{
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key));
}

// Width at the current font and size, without wrapping. A null end measures up to the terminating
// zero, which Render uses for the "#" sample.
float glyphWidth(const char* p, const char* end)
{
    return ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, -1.0f, p, end).x;
}

} // namespace

// Pixel offset of a column from the start of the text. Columns count characters, not bytes, so a
// UTF-8 character of three bytes is one column. A column past the end gives the full width of the
// line. The line must exist, and charAdvance must have been measured by Render first, because the
// tab width is divided by.
float TextEditor::columnToX(int line, int column) const
{
    const std::string& text = lines[size_t(line)];
    const float tabWidth = kTabSize * charAdvance;
    float x = 0;
    size_t at = 0;
    // A tab goes to the next multiple of tabWidth: with a width of 28, x 10 becomes 28, and x 28
    // becomes 56, so a tab always takes some room. The std::min keeps a character that is cut off
    // at the end of the line from reading past the text.
    for (int c = 0; c < column && at < text.size(); ++c) {
        const size_t length = CharBytes(static_cast<unsigned char>(text[at]));
        if (text[at] == '\t')
            x = (std::floor(x / tabWidth) + 1) * tabWidth;
        else
            x += glyphWidth(&text[at], &text[std::min(at + length, text.size())]);
        at += length;
    }
    return x;
}

// The reverse of columnToX. Both must measure tabs and characters just as the drawing loop in
// Render does, or a click would land beside the character that is seen.
int TextEditor::xToColumn(int line, float x) const
{
    const std::string& text = lines[size_t(line)];
    const float tabWidth = kTabSize * charAdvance;
    float position = 0;
    int column = 0;
    for (size_t at = 0; at < text.size(); ++column) {
        const size_t length = CharBytes(static_cast<unsigned char>(text[at]));
        const float next = text[at] == '\t' ? (std::floor(position / tabWidth) + 1) * tabWidth
                                            : position + glyphWidth(&text[at], &text[std::min(at + length, text.size())]);
        // The middle of a character decides. For one that spans 10 to 18, an x of 13 gives the
        // column before it and 14 goes on to the column after it. A negative x, from a click on
        // the line numbers, gives column 0; an x beyond the text falls out of the loop with the
        // column after the last character.
        if (x < (position + next) / 2)
            return column;
        position = next;
        at += length;
    }
    return column;
}

// With select the fixed end stays at anchor and the selection reaches to the new cursor; without
// it both ends are the new position, which leaves nothing selected.
void TextEditor::moveCursor(Coordinates to, bool select)
{
    // Callers pass unchecked positions, such as line -1 for the up arrow on the first line or a
    // column longer than the line they move to, and depend on this clamp.
    to = clamp(to);
    setCursorAndSelection(to, select ? anchor : to);
}

// Runs at most one command per frame, the first branch that matches, and then takes the typed
// characters. The order of the branches matters where one test includes another.
void TextEditor::handleKeys()
{
    ImGuiIO& io = ImGui::GetIO();
    // Asks ImGui to report the keyboard as in use, so that the application can leave these keys to
    // the editor.
    ImGui::CaptureKeyboardFromApp(true);
    const bool ctrl = io.KeyCtrl, shift = io.KeyShift, alt = io.KeyAlt;
    const Coordinates cursor = state.cursor;
    // One line less than fits, so that a line of the old view stays visible after paging: a height
    // of 300 with lines of 20 gives 14. The lower bound of 1 keeps the keys working in a window
    // too small for two lines.
    const int page = std::max(1, int(ImGui::GetWindowHeight() / lineHeight) - 1);
    // Alt-Backspace has to be tested here, before the Backspace branch further down, which looks
    // at no modifier and would delete text instead of undoing.
    if ((ctrl && !alt && keyPressed(ImGuiKey_Z)) || (alt && !ctrl && keyPressed(ImGuiKey_Backspace)))
        Undo();
    else if (ctrl && !alt && keyPressed(ImGuiKey_Y))
        Redo();
    else if (keyPressed(ImGuiKey_UpArrow))
        moveCursor({cursor.line - 1, cursor.column}, shift);
    else if (keyPressed(ImGuiKey_DownArrow))
        moveCursor(cursor.line + 1 < GetTotalLines() ? Coordinates{cursor.line + 1, cursor.column} : cursor, shift);
    else if (keyPressed(ImGuiKey_PageUp))
        moveCursor({cursor.line - page, cursor.column}, shift);
    else if (keyPressed(ImGuiKey_PageDown))
        moveCursor({std::min(cursor.line + page, GetTotalLines() - 1), cursor.column}, shift);
    else if (keyPressed(ImGuiKey_LeftArrow)) {
        // Without Shift a selection collapses to its start and the cursor goes no further. Ctrl
        // looks for the word from one column to the left, so that pressing it at the start of a
        // word reaches the one before. At column 0 the move goes to the end of the previous line.
        Coordinates to = cursor;
        if (HasSelection() && !shift)
            to = state.selectionStart;
        else if (cursor.column > 0)
            to = ctrl ? wordStart({cursor.line, cursor.column - 1}) : Coordinates{cursor.line, cursor.column - 1};
        else if (cursor.line > 0)
            to = {cursor.line - 1, lineLength(cursor.line - 1)};
        moveCursor(to, shift);
    } else if (keyPressed(ImGuiKey_RightArrow)) {
        // Mirrors the left arrow: a selection collapses to its end, and from the end of a line the
        // cursor goes to column 0 of the next. On the last line it stays where it is.
        Coordinates to = cursor;
        if (HasSelection() && !shift)
            to = state.selectionEnd;
        else if (cursor.column < lineLength(cursor.line))
            to = ctrl ? wordEnd(cursor) : Coordinates{cursor.line, cursor.column + 1};
        else if (cursor.line + 1 < GetTotalLines())
            to = {cursor.line + 1, 0};
        moveCursor(to, shift);
    } else if (keyPressed(ImGuiKey_Home))
        moveCursor(ctrl ? Coordinates{0, 0} : Coordinates{cursor.line, 0}, shift);
    else if (keyPressed(ImGuiKey_End))
        moveCursor(ctrl ? Coordinates{GetTotalLines(), 0} : Coordinates{cursor.line, lineLength(cursor.line)}, shift);
    else if (keyPressed(ImGuiKey_Delete))
        Delete();
    else if (keyPressed(ImGuiKey_Backspace))
        Backspace();
    else if (ImGui::IsKeyPressed(CP_KEY_INSERT))
        overwrite = !overwrite;
    else if (ctrl && keyPressed(ImGuiKey_C))
        Copy();
    else if (ctrl && keyPressed(ImGuiKey_X))
        Cut();
    else if (ctrl && keyPressed(ImGuiKey_V))
        Paste();
    else if (ctrl && keyPressed(ImGuiKey_A))
        SelectAll();
    else if (keyPressed(ImGuiKey_Enter))
        EnterCharacter('\n');
    else if (!ctrl && !alt && keyPressed(ImGuiKey_Tab))
        EnterCharacter('\t');
    // Ctrl alone marks a command, so its characters are not typed. Ctrl with Alt is let through
    // because Windows reports AltGr that way, and many keyboard layouts need it for characters
    // such as @ or {.
    if (!ctrl || alt) {
        // Control characters are left out here because Enter and Tab are already handled as keys
        // above; they would be inserted twice otherwise.
        for (const ImWchar c : io.InputQueueCharacters)
            if (c >= 32 && c != 127)
                EnterCharacter(c);
        // Emptied so that no widget drawn later in this frame receives the same characters.
        io.InputQueueCharacters.resize(0);
    }
}

// textStart is the width of the line number column. The cursor position ImGui gives inside the
// child window already moves with scrolling, so no scroll offset is added.
void TextEditor::handleMouse(float textStart)
{
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    auto positionAt = [&](ImVec2 mouse) {
        const int line = std::clamp(int(std::floor((mouse.y - origin.y) / lineHeight)), 0, GetTotalLines() - 1);
        return Coordinates{line, xToColumn(line, mouse.x - origin.x - textStart)};
    };
    if (ImGui::IsWindowHovered() && ImGui::IsMouseClicked(0)) {
        const Coordinates at = positionAt(io.MousePos);
        // A double click selects the word and does not set dragging, so small movements before the
        // button is released do not replace that selection.
        if (ImGui::IsMouseDoubleClicked(0)) {
            SetSelection(wordStart(at), wordEnd(at));
        } else {
            moveCursor(at, io.KeyShift);
            dragging = true;
        }
    } else if (dragging && ImGui::IsMouseDown(0)) {
        // Asks for no hovering, so a drag that began in the text goes on outside the window, with
        // the line held within the text by positionAt.
        moveCursor(positionAt(io.MousePos), true);
    }
    if (!ImGui::IsMouseDown(0))
        dragging = false;
}

// Measures first, then handles keys and mouse, then colours, then draws. Input before drawing
// shows an edit in the same frame, and colorize must run after the edits because the drawing loop
// looks up a colour for the bytes of the changed text.
void TextEditor::Render(const char* id, float width, float height, bool border)
{
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(palette[size_t(PaletteIndex::Background)]));
    // No item spacing, so that the line height measured below is the bare font height and
    // selection bars of neighbouring lines touch.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::BeginChild(id, ImVec2(width, height), border,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysHorizontalScrollbar |
                          ImGuiWindowFlags_NoMove);
    charAdvance = glyphWidth("#", nullptr);
    lineHeight = ImGui::GetTextLineHeightWithSpacing();
    char number[24];
    std::snprintf(number, sizeof number, " %d ", GetTotalLines());
    // Taken from the highest line number, so the text of all lines starts at one x; the column
    // widens when the count gains a digit.
    const float textStart = ImGui::CalcTextSize(number).x + kGutterSpace;
    const bool focused = ImGui::IsWindowFocused();
    if (focused)
        handleKeys();
    handleMouse(textStart);
    colorize();

    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float scrollY = ImGui::GetScrollY();
    const float windowHeight = ImGui::GetWindowHeight();
    const int first = std::max(0, int(scrollY / lineHeight));
    const int last = std::min(GetTotalLines() - 1, first + int(windowHeight / lineHeight) + 1);
    const float lineEnd = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() + ImGui::GetScrollX();
    float widest = 0;
    for (int line = first; line <= last; ++line) {
        const std::string& text = lines[size_t(line)];
        const ImVec2 start(origin.x, origin.y + float(line) * lineHeight);
        const ImVec2 textAt(start.x + textStart, start.y);
        if (line >= state.selectionStart.line && line <= state.selectionEnd.line && HasSelection()) {
            // Lines after the first are marked from their beginning, and lines before the last get
            // one character more than their text, so that a selected empty line can be seen.
            const float from = line == state.selectionStart.line ? columnToX(line, state.selectionStart.column) : 0;
            const float to = line == state.selectionEnd.line ? columnToX(line, state.selectionEnd.column)
                                                              : columnToX(line, lineLength(line)) + charAdvance;
            // A selection that ends at column 0 leaves no width on its last line, and nothing is
            // drawn there.
            if (to > from)
                draw->AddRectFilled(ImVec2(textAt.x + from, start.y), ImVec2(textAt.x + to, start.y + lineHeight),
                                    palette[size_t(PaletteIndex::Selection)]);
        }
        if (line == state.cursor.line) {
            if (focused && !HasSelection()) {
                draw->AddRectFilled(start, ImVec2(lineEnd, start.y + lineHeight),
                                    palette[size_t(PaletteIndex::CurrentLineFill)]);
                draw->AddRect(start, ImVec2(lineEnd, start.y + lineHeight),
                              palette[size_t(PaletteIndex::CurrentLineEdge)]);
            }
            // Shows the cursor for the first half of each second. It is a thin bar for inserting
            // and a block of one character for overwriting.
            if (focused && std::fmod(ImGui::GetTime(), 1.0) < 0.5) {
                const float x = textAt.x + columnToX(line, state.cursor.column);
                const float w = overwrite ? charAdvance : 1.0f;
                draw->AddRectFilled(ImVec2(x, start.y), ImVec2(x + w, start.y + lineHeight),
                                    palette[size_t(PaletteIndex::Cursor)]);
            }
        }
        std::snprintf(number, sizeof number, "%d ", line + 1);
        draw->AddText(ImVec2(textAt.x - kGutterSpace - ImGui::CalcTextSize(number).x, start.y),
                      palette[size_t(PaletteIndex::LineNumber)], number);

        // Colours are held per byte, like the text; a character of several bytes is drawn in the
        // colour of its first one.
        const std::vector<PaletteIndex>& lineColors = colors[size_t(line)];
        const float tabWidth = kTabSize * charAdvance;
        float x = 0;
        for (size_t at = 0; at < text.size();) {
            const size_t length = std::min(CharBytes(static_cast<unsigned char>(text[at])), text.size() - at);
            const ImVec2 glyphAt(textAt.x + x, textAt.y);
            if (text[at] == '\t') {
                const float next = (std::floor(x / tabWidth) + 1) * tabWidth;
                // The arrow is only decoration drawn inside the tab's room; x moves on by the same
                // amount with or without it.
                if (showWhitespace) {
                    const float y = glyphAt.y + lineHeight / 2;
                    const ImU32 mark = palette[size_t(PaletteIndex::Whitespace)];
                    draw->AddLine(ImVec2(glyphAt.x + 1, y), ImVec2(textAt.x + next - 2, y), mark);
                    draw->AddLine(ImVec2(textAt.x + next - 5, y - 3), ImVec2(textAt.x + next - 2, y), mark);
                    draw->AddLine(ImVec2(textAt.x + next - 5, y + 3), ImVec2(textAt.x + next - 2, y), mark);
                }
                x = next;
            } else {
                const float w = glyphWidth(&text[at], &text[at] + length);
                if (text[at] == ' ' && showWhitespace)
                    draw->AddCircleFilled(ImVec2(glyphAt.x + w / 2, glyphAt.y + lineHeight / 2), 1.5f,
                                          palette[size_t(PaletteIndex::Whitespace)], 4);
                else if (text[at] != ' ')
                    draw->AddText(glyphAt, palette[size_t(lineColors[at])], &text[at], &text[at] + length);
                x += w;
            }
            at += length;
        }
        widest = std::max(widest, x);
    }
    // The whole text's extent, so that the scroll bars cover every line.
    widest = std::max(widest, float(longestLine) * charAdvance);
    // Drawing through the draw list does not tell ImGui how large the content is, so this empty
    // item reserves the size. Two characters are added so that the cursor after the longest line
    // has room.
    ImGui::Dummy(ImVec2(textStart + widest + 2 * charAdvance, float(GetTotalLines()) * lineHeight));

    // Without focus the flag stays set, and the scrolling is done once the window has it.
    if (scrollToCursor && focused) {
        const float y = float(state.cursor.line) * lineHeight;
        if (y < scrollY)
            ImGui::SetScrollY(y);
        else if (y + 2 * lineHeight > scrollY + windowHeight)
            ImGui::SetScrollY(y + 2 * lineHeight - windowHeight);
        // Sideways the cursor is kept clear of the line number column on the left and four
        // characters away from the right edge.
        const float x = textStart + columnToX(state.cursor.line, state.cursor.column);
        const float windowWidth = ImGui::GetWindowWidth();
        if (x < ImGui::GetScrollX() + textStart)
            ImGui::SetScrollX(std::max(0.0f, x - textStart));
        else if (x + 4 * charAdvance > ImGui::GetScrollX() + windowWidth)
            ImGui::SetScrollX(x + 4 * charAdvance - windowWidth);
        scrollToCursor = false;
    }
    // The child is ended whatever BeginChild returned, and the style changes are popped to match
    // the two pushes at the top.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}
