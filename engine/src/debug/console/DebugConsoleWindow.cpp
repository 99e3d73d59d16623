/*
 * Keeps a bounded text log in one process-wide window object and draws it above an input line.
 * Text comes in through two hooks on the attached console, one for what it prints and one for the
 * lines it receives. Commands go the other way, typed into that console as key presses, so their
 * echo and output return through the hooks. The log is drawn before the input line is handled, so
 * a command's effect shows in the next frame.
 */
#include "DebugConsoleWindow.h"

#include "platform/cp_app.h"
#include "platform/input/cp_clipboard.h"
#include "platform/input/cp_event.h"
#include "text/console/CommandConsole.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

DebugConsoleWindow g_window;

// Whether the font has the two glyphs of the whitespace form yet; added once per process.
bool g_whitespaceGlyphsMissing = true;

// whitespaceForm writes these two code points in UTF-8: 0x100 is C4 80 and 0x101 is C4 81, so both
// places change together.
constexpr ImWchar kTabGlyph = 0x100;
constexpr ImWchar kSpaceGlyph = 0x101;

bool beginsWith(const char* text, const char* start)
{
    return strncasecmp(text, start, std::strlen(start)) == 0;
}

// Spaces, tabs and line ends drawn as visible marks.
std::string whitespaceForm(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Bytes of longer UTF-8 characters are all 0x80 or above, so none is mistaken for a blank.
        // The real line end stays behind its mark, so the text still breaks there.
        if (c == ' ')
            out += "\xC4\x81";
        else if (c == '\t')
            out += "\xC4\x80";
        else if (c == '\n')
            out += "\xC2\xAC\n";
        else
            out += c;
    }
    return out;
}

// The tab mark borrows the look of glyph 155 with the tab's advance, the space mark that of a
// raised full stop.
void addWhitespaceGlyphs()
{
    ImFont* font = ImGui::GetFont();
    const ImFontGlyph* tab = font->FindGlyph('\t');
    const ImFontGlyph* dot = font->FindGlyphNoFallback('.');
    const ImFontGlyph* arrow = font->FindGlyphNoFallback(155);
    if (!arrow)
        arrow = font->FindGlyphNoFallback('>');
    if (arrow && tab)
        font->AddGlyph(nullptr, kTabGlyph, arrow->X0, arrow->Y0, arrow->X1, arrow->Y1, arrow->U0, arrow->V0, arrow->U1,
                       arrow->V1, tab->AdvanceX);
    if (dot)
        font->AddGlyph(nullptr, kSpaceGlyph, dot->X0 + 1, dot->Y0 - 2, dot->X1 + 1, dot->Y1 - 2, dot->U0, dot->V0,
                       dot->U1, dot->V1, dot->AdvanceX);
    // AddGlyph only appends to the glyph list; text finds the new code points once the lookup
    // table is rebuilt.
    font->BuildLookupTable();
}

int inputCallback(ImGuiInputTextCallbackData* data)
{
    return static_cast<DebugConsoleWindow*>(data->UserData)->InputCallback(data);
}

} // namespace

DebugConsoleWindow& getDebugConsoleWindow()
{
    return g_window;
}

DebugConsoleWindow::DebugConsoleWindow() : filter(std::make_unique<ImGuiTextFilter>()) {}

// Defined here because the header only declares ImGuiTextFilter, and deleting the filter needs its
// full type.
DebugConsoleWindow::~DebugConsoleWindow() = default;

void DebugConsoleWindow::addEntry(std::string text)
{
    // The number keeps rising when entries are dropped or cleared, so ids stay distinct until the
    // counter wraps. The longest, "##4294967295", takes 13 bytes with its terminator.
    char id[16];
    std::snprintf(id, sizeof id, "##%u", ++entryCounter);
    log.push_back({id, std::move(text)});
    // The oldest entry goes once there are 1025; the newest stays, so AddLog can keep appending to
    // back().
    if (log.size() > kLogLines)
        log.pop_front();
}

void DebugConsoleWindow::AddLog(const char* text)
{
    if (log.empty())
        addEntry("");
    // With an empty last entry, "a\nb" leaves "a\n" and "b". A final line end leaves an empty
    // entry for the next call to fill; null counts as empty text.
    for (const char* p = text ? text : ""; *p; ++p) {
        log.back().text += *p;
        if (*p == '\n')
            addEntry("");
    }
}

void DebugConsoleWindow::AddLogf(const char* format, ...)
{
    char text[kFormatSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Line ends inside the text do not split it, and a later AddLog goes on in this same entry.
    addEntry(text);
}

void DebugConsoleWindow::ExecCommand(const char* command)
{
    cp_assertGameThread("DebugConsoleWindow::ExecCommand");
    historyPos = -1;
    // An equal earlier command is dropped, whatever its case, so the command moves to the end:
    // with a, b, c, running "B" leaves a, c, B. The argument must not point into the history, as
    // the erase disturbs that text before it is used again.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (strcasecmp(it->c_str(), command) == 0) {
            history.erase(std::next(it).base());
            break;
        }
    }
    history.emplace_back(command);
    // The mode follows the typed prefixes alone, and the command goes to the console in either
    // mode. A cls clears before the typing below, so its own echo lands in the emptied log.
    if (!luaMode) {
        if (beginsWith(command, "zoomlua") || beginsWith(command, "weaplua"))
            luaMode = true;
        else if (beginsWith(command, "cls"))
            log.clear();
    } else if (beginsWith(command, "quit()")) {
        luaMode = false;
    }
    if (console) {
        // A line the console's cursor is in the middle of is broken first, without submitting it.
        if (console->GetCursorColumn() != 0) {
            console->KeyPress(CP_KEY_RETURN, CP_MOD_SHIFT);
            AddLog("\n");
        }
        console->TypeText(command);
        console->KeyPress(CP_KEY_RETURN, 0);
    }
    // From the input line this is set after the log was drawn, so the next frame scrolls.
    scrollToBottom = true;
}

int DebugConsoleWindow::InputCallback(ImGuiInputTextCallbackData* data)
{
    // Tab does nothing in Lua mode, as completion knows only the console's command names.
    if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory)
        browseHistory(data, data->EventKey == ImGuiKey_UpArrow);
    else if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion && !luaMode)
        completeWord(data);
    return 0;
}

void DebugConsoleWindow::browseHistory(ImGuiInputTextCallbackData* data, bool up)
{
    const int previous = historyPos;
    // With three commands, Up goes from -1 to 2, 1, 0 and stays at 0; Down from 1 goes to 2, then
    // to -1, the empty line. With no history, Up computes -1 and nothing changes.
    if (up) {
        if (historyPos == -1)
            historyPos = int(history.size()) - 1;
        else if (historyPos > 0)
            --historyPos;
    } else if (historyPos != -1) {
        if (++historyPos >= int(history.size()))
            historyPos = -1;
    }
    if (previous == historyPos)
        return;
    data->DeleteChars(0, data->BufTextLen);
    data->InsertChars(0, historyPos >= 0 ? history[size_t(historyPos)].c_str() : "");
}

void DebugConsoleWindow::completeWord(ImGuiInputTextCallbackData* data)
{
    const char* wordEnd = data->Buf + data->CursorPos;
    const char* wordStart = wordEnd;
    // The word runs back from the cursor to a space, tab, comma or semicolon.
    while (wordStart > data->Buf) {
        const char c = wordStart[-1];
        if (c == ' ' || c == '\t' || c == ',' || c == ';')
            break;
        --wordStart;
    }
    const size_t wordLength = size_t(wordEnd - wordStart);
    std::vector<const char*> candidates;
    // An empty word has length 0 and matches every command, so Tab on an empty line lists them
    // all. Without a console there are no candidates.
    if (console)
        for (const auto& [name, help] : console->GetCommands())
            if (strncasecmp(name.c_str(), wordStart, wordLength) == 0)
                candidates.push_back(name.c_str());
    if (candidates.empty()) {
        AddLogf("No match for \"%.*s\"!\n", int(wordLength), wordStart);
        return;
    }
    const int wordPos = int(wordStart - data->Buf);
    if (candidates.size() == 1) {
        // Deleting the word moves the cursor back to its start, and each insert moves it past the
        // new text.
        data->DeleteChars(wordPos, int(wordLength));
        data->InsertChars(data->CursorPos, candidates[0]);
        data->InsertChars(data->CursorPos, " ");
        return;
    }
    // As far as every candidate agrees, without regard to case.
    size_t match = wordLength;
    // Starts at the typed length, where all candidates already agree. For "ma" with "mapList" and
    // "mapRotate" it stops at 3, at L against R. The end of the first name also stops it, and a
    // shorter candidate's terminator differs from c, so no name is read past its end.
    for (;;) {
        const int c = std::toupper(static_cast<unsigned char>(candidates[0][match]));
        const bool allAgree =
            c != 0 && std::all_of(candidates.begin(), candidates.end(), [&](const char* candidate) {
                return std::toupper(static_cast<unsigned char>(candidate[match])) == c;
            });
        if (!allAgree)
            break;
        ++match;
    }
    if (match > 0) {
        data->DeleteChars(wordPos, int(wordLength));
        data->InsertChars(data->CursorPos, candidates[0], candidates[0] + match);
    }
    AddLogf("Possible matches:\n");
    for (const char* candidate : candidates)
        AddLogf("- %s\n", candidate);
    AddLogf("\n");
}

void DebugConsoleWindow::drawLog(bool copyPressed)
{
    std::string copied;
    ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize();
    for (const Entry& entry : log) {
        // The filter sees the stored text, not the marked form, and also decides what Copy takes.
        if (!filter->PassFilter(entry.text.c_str()))
            continue;
        const std::string shown = showWhitespace ? whitespaceForm(entry.text) : entry.text;
        const ImVec2 screen = ImGui::GetCursorScreenPos();
        const ImVec2 local = ImGui::GetCursorPos();
        const float width = ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ScrollbarSize;
        const float wrap = wordWrap ? width : -1.0f;
        const ImVec2 size = ImGui::CalcTextSize(shown.c_str(), nullptr, false, wrap);
        // The dummy takes up the text's space even when scrolled out, which keeps the scroll range
        // right while the drawing of hidden entries is skipped.
        ImGui::Dummy(size);
        if (ImGui::IsItemVisible()) {
            ImGui::SetCursorPos(local);
            // The cursor went back over the dummy, so this row covers the text; a click copies
            // that one entry as stored, without marks.
            if (ImGui::Selectable(entry.id.c_str(), false, 0, ImVec2(std::max(width, size.x), size.y)))
                cp_setClipboardText(entry.text.c_str());
            ImGui::GetWindowDrawList()->AddText(font, fontSize, screen, IM_COL32_WHITE, shown.c_str(), nullptr,
                                                wordWrap ? width : 0.0f);
        }
        // Outside the visibility test, so that entries scrolled out of view are copied too.
        if (copyPressed)
            copied += entry.text;
    }
    if (copyPressed)
        cp_setClipboardText(copied.c_str());
}

void DebugConsoleWindow::Draw(bool* open)
{
    cp_assertGameThread("DebugConsoleWindow::Draw");
    ImGui::SetNextWindowSize(ImVec2(520, 600), ImGuiCond_FirstUseEver);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.06f, 0.06f, 0.06f, backgroundOpacity));
    // End is due even when Begin answers false, and the colour pushed for Begin is popped on both
    // ways out.
    if (!ImGui::Begin("DebugConsole", open)) {
        ImGui::End();
        ImGui::PopStyleColor();
        return;
    }
    if (ImGui::SmallButton("Clear"))
        log.clear();
    ImGui::SameLine();
    const bool copyPressed = ImGui::SmallButton("Copy");
    ImGui::SameLine();
    if (ImGui::SmallButton("Options"))
        ImGui::OpenPopup("Options");
    ImGui::Separator();
    if (ImGui::BeginPopup("Options")) {
        ImGui::Checkbox("Word-wrap", &wordWrap);
        if (ImGui::Checkbox("Show Whitespace", &showWhitespace) && g_whitespaceGlyphsMissing) {
            addWhitespaceGlyphs();
            g_whitespaceGlyphsMissing = false;
        }
        ImGui::PushItemWidth(100);
        ImGui::SliderFloat("Background Opacity", &backgroundOpacity, 0.0f, 1.0f, "%.3f");
        ImGui::PopItemWidth();
        ImGui::EndPopup();
    }
    filter->Draw("Filter (\"incl,-excl\")", 180);
    ImGui::Separator();

    const float footer = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("ScrollingRegion", ImVec2(0, -footer), false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysVerticalScrollbar);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 1));
    drawLog(copyPressed);
    // Follows new text only while the view is already at the bottom, so a reader who scrolled up
    // is not moved.
    if (scrollToBottom || (autoScroll && ImGui::GetScrollY() >= ImGui::GetScrollMaxY()))
        ImGui::SetScrollHereY(1.0f);
    scrollToBottom = false;
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::Separator();

    ImGui::PushItemWidth(-50);
    bool reclaimFocus = false;
    const ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCompletion |
                                      ImGuiInputTextFlags_CallbackHistory;
    if (ImGui::InputText("Input", inputBuffer, sizeof inputBuffer, flags, inputCallback, this)) {
        size_t length = std::strlen(inputBuffer);
        // Completion leaves a space behind the name; cutting it lets "cls " and "cls" count as one
        // command in the history.
        while (length > 0 && inputBuffer[length - 1] == ' ')
            inputBuffer[--length] = '\0';
        ExecCommand(inputBuffer);
        inputBuffer[0] = '\0';
        reclaimFocus = true;
    }
    ImGui::PopItemWidth();
    ImGui::SetItemDefaultFocus();
    // Enter ends the editing; -1 names the widget just submitted, which is the input line.
    if (reclaimFocus)
        ImGui::SetKeyboardFocusHere(-1);
    ImGui::End();
    ImGui::PopStyleColor();
}

void mirrorConsolePrint(const char* text)
{
    g_window.AddLog(text);
}

bool echoConsoleLine(const char* line)
{
    g_window.AddLog("# ");
    g_window.AddLog(line);
    g_window.AddLog("\n");
    return false;
}

void attachDebugConsoleWindow(CommandConsole& console)
{
    // Taking the hooks off first keeps repeated calls from registering them twice, and lets the
    // line handler be added anew at the front.
    detachDebugConsoleWindow(console);
    console.AddPrintListener(mirrorConsolePrint);
    console.AddLineHandler(echoConsoleLine, true);
    g_window.SetConsole(&console);
}

void detachDebugConsoleWindow(CommandConsole& console)
{
    console.RemovePrintListener(mirrorConsolePrint);
    console.RemoveLineHandler(echoConsoleLine);
}

void debugConsoleDBToolCallback(bool* open)
{
    g_window.Draw(open);
    // Handlers added since take the front; the window's echo goes first again.
    if (CommandConsole* console = g_window.GetConsole())
        attachDebugConsoleWindow(*console);
}
