// The Text Editor tool's windows, their menus and their file actions.
#include "TextEditorInstance.h"

#include "platform/files/cp_file.h"

#include <imgui.h>

#include <cstdio>
#include <iterator>

namespace {

// A list because New adds an instance while another one is being drawn: its elements do not move,
// so references to them stay valid, as does the address that serves as window ID.
std::list<TextEditorInstance> g_instances;

// What was chosen in the File menu during this frame only. The popup cannot be opened inside the
// menu, where the ID stack of ImGui differs from the place where the picker is drawn, so
// runFileActions does it afterwards.
struct MenuChoice {
    bool open = false;
    bool save = false;
};

// Prepares the picker and notes the wish. The pending flags in the instance last over the frames
// in which the dialog is open, while choice is gone after this one.
void fileMenu(TextEditorInstance& instance, MenuChoice& choice)
{
    // EndMenu may be called only when BeginMenu returned true, hence the early return here and in
    // the other menus.
    if (!ImGui::BeginMenu("File"))
        return;
    // The new window joins the end of the list, so the loop in textEditorDBToolCallback still
    // reaches it in the same pass.
    if (ImGui::MenuItem("New"))
        g_instances.emplace_back();
    if (ImGui::MenuItem("Open")) {
        instance.picker.title = "Open File";
        instance.picker.acceptLabel = "Open";
        instance.picker.mustExist = true;
        instance.openPending = true;
        choice.open = true;
    }
    if (ImGui::MenuItem("Save")) {
        instance.picker.title = "Save As";
        instance.picker.acceptLabel = "Save";
        instance.picker.mustExist = false;
        instance.savePending = true;
        choice.save = true;
    }
    // Only clears the flag; the instance is still being drawn and is erased by a later pass of
    // textEditorDBToolCallback.
    if (ImGui::MenuItem("Quit", "Alt-F4"))
        instance.open = false;
    ImGui::EndMenu();
}

void editMenu(TextEditor& editor)
{
    if (!ImGui::BeginMenu("Edit"))
        return;
    // A local copy that the menu item flips when chosen. The items below test this copy, so a
    // switch to read-only disables them at once.
    bool readOnly = editor.IsReadOnly();
    if (ImGui::MenuItem("Read-only mode", nullptr, &readOnly))
        editor.SetReadOnly(readOnly);
    ImGui::Separator();
    if (ImGui::MenuItem("Undo", "ALT-Backspace", false, !readOnly && editor.CanUndo()))
        editor.Undo();
    if (ImGui::MenuItem("Redo", "Ctrl-Y", false, !readOnly && editor.CanRedo()))
        editor.Redo();
    ImGui::Separator();
    if (ImGui::MenuItem("Copy", "Ctrl-C", false, editor.HasSelection()))
        editor.Copy();
    if (ImGui::MenuItem("Cut", "Ctrl-X", false, !readOnly && editor.HasSelection()))
        editor.Cut();
    if (ImGui::MenuItem("Delete", "Del", false, !readOnly && editor.HasSelection()))
        editor.Delete();
    if (ImGui::MenuItem("Paste", "Ctrl-V", false, !readOnly && ImGui::GetClipboardText() != nullptr))
        editor.Paste();
    ImGui::Separator();
    // The end is named as the line after the last one, since lines count from 0: a text of 10
    // lines gives {10, 0}.
    if (ImGui::MenuItem("Select all"))
        editor.SetSelection({0, 0}, {editor.GetTotalLines(), 0});
    ImGui::EndMenu();
}

void viewMenu(TextEditorInstance& instance)
{
    if (!ImGui::BeginMenu("View"))
        return;
    TextEditor& editor = instance.editor;
    // The label names what a click will do, so it is the opposite of the current state.
    if (ImGui::MenuItem(instance.showWhitespaceItem ? "Hide Whitespace" : "Show Whitespace")) {
        instance.showWhitespaceItem = !instance.showWhitespaceItem;
        editor.SetShowWhitespaces(instance.showWhitespaceItem);
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Dark palette"))
        editor.SetPalette(TextEditor::GetDarkPalette());
    if (ImGui::MenuItem("Light palette"))
        editor.SetPalette(TextEditor::GetLightPalette());
    if (ImGui::MenuItem("Retro blue palette"))
        editor.SetPalette(TextEditor::GetRetroBluePalette());
    ImGui::EndMenu();
}

void languageMenu(TextEditor& editor)
{
    if (!ImGui::BeginMenu("Language"))
        return;
    // Both entries set a definition that carries only a name; they differ in the colouriser, which
    // stays on for Default and goes off for Plain Text.
    for (const char* name : {"Default", "Plain Text"}) {
        if (ImGui::MenuItem(name)) {
            TextEditor::LanguageDefinition plain;
            plain.name = name;
            editor.SetLanguageDefinition(plain);
            editor.SetColorizerEnable(plain.name == "Default");
        }
    }
    using Definition = const TextEditor::LanguageDefinition& (*)();
    // Holds functions rather than definitions, so each language is built when it is first asked
    // for. The order here is the order in the menu.
    static const Definition kBuiltIn[] = {
        TextEditor::LanguageDefinition::CPlusPlus, TextEditor::LanguageDefinition::C,
        TextEditor::LanguageDefinition::Lua,       TextEditor::LanguageDefinition::GLSL,
        TextEditor::LanguageDefinition::HLSL,      TextEditor::LanguageDefinition::SQL,
        TextEditor::LanguageDefinition::XML,
    };
    for (const Definition definition : kBuiltIn) {
        if (ImGui::MenuItem(definition().name.c_str())) {
            editor.SetLanguageDefinition(definition());
            // Needed after Plain Text, which turned the colouriser off.
            editor.SetColorizerEnable(true);
        }
    }
    ImGui::EndMenu();
}

// The picker's answer: a cancelled dialog drops the pending action, an accepted file runs it.
void runFileActions(TextEditorInstance& instance, const MenuChoice& choice)
{
    FilePicker& picker = instance.picker;
    // Draw runs in every frame, as ImGui popups require. A result of 0 together with a fresh
    // choice is the frame in which the dialog is about to open, so the pending flags must survive
    // it.
    const int result = picker.Draw();
    if (result == 0) {
        if (choice.open || choice.save) {
            // The title serves as the popup's ID, so it must not change between this call and the
            // drawing of the dialog.
            ImGui::OpenPopup(picker.title.c_str());
        } else {
            instance.openPending = false;
            instance.savePending = false;
        }
        return;
    }
    // Any other result leaves the pending flags alone, and the answer is looked for again in the
    // next frame.
    if (result != 2)
        return;
    instance.path = picker.GetFullPath();
    TextEditor& editor = instance.editor;
    if (instance.openPending) {
        std::string text;
        if (readTextFile(instance.path, &text)) {
            const TextEditor::Coordinates cursor = editor.GetCursorPosition();
            editor.SetCursorPosition({0, 0});
            editor.SetText(text);
            editor.SetCursorPosition(cursor);
        }
        instance.openPending = false;
    }
    if (instance.savePending) {
        // Binary mode writes the bytes as they are; text mode would turn line feeds into pairs on
        // Windows.
        if (FILE* file = cp_fopenForWriting(instance.path.c_str(), "wb")) {
            const std::string text = editor.GetText();
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        instance.savePending = false;
    }
}

} // namespace

std::list<TextEditorInstance>& getTextEditorInstances()
{
    return g_instances;
}

// Draws one window: menus first, then the status line, the text and last the file dialog. File
// actions come after the menu bar is closed because they need the choice made there.
void drawTextEditorInstance(TextEditorInstance& instance)
{
    TextEditor& editor = instance.editor;
    const TextEditor::Coordinates cursor = editor.GetCursorPosition();
    char title[64];
    // ImGui hides what follows ## but uses it for the ID, so several windows can share the visible
    // title and still be told apart by address.
    std::snprintf(title, sizeof title, "Text Editor##%p", static_cast<void*>(&instance));
    if (instance.focusRequest) {
        ImGui::SetNextWindowFocus();
        instance.focusRequest = false;
    }
    ImGui::SetNextWindowPos(ImVec2(instance.position.x, instance.position.y), ImGuiCond_Once, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(640, 600), ImGuiCond_Once);
    const bool shown = ImGui::Begin(title, &instance.open, ImGuiWindowFlags_MenuBar);
    MenuChoice choice;
    if (shown) {
        if (ImGui::BeginMenuBar()) {
            fileMenu(instance, choice);
            editMenu(editor);
            viewMenu(instance);
            languageMenu(editor);
            ImGui::EndMenuBar();
        }
        const std::string& name = editor.GetLanguageDefinition().name;
        ImGui::Text("Line %6d | Col %6d | %6d lines | %s | %s", cursor.line + 1, cursor.column + 1,
                    editor.GetTotalLines(), editor.IsOverwrite() ? "Ovr" : "Ins",
                    name.empty() ? "Plain Text" : name.c_str());
        // InputText wants a buffer it may write to, so it gets a copy; the size includes the
        // terminating zero. The field is there to select and copy the path.
        std::string shownPath = instance.path;
        ImGui::SetNextItemWidth(-1);
        ImGui::InputText("##filename", shownPath.data(), shownPath.size() + 1, ImGuiInputTextFlags_ReadOnly);
        ImGui::Separator();
        editor.Render("TextEditor");
        runFileActions(instance, choice);
    }
    // ImGui wants End after each Begin, even when Begin returned false for a collapsed window.
    ImGui::End();
}

void textEditorDBToolCallback(bool* open)
{
    // An empty list means the tool was just opened or its last window has been removed, so it
    // starts with one new editor.
    if (g_instances.empty())
        g_instances.emplace_back();
    // Closed windows are removed here, before drawing, because nothing refers to them at this
    // point. erase returns the next element, so the iterator is advanced only when nothing was
    // erased.
    for (auto it = g_instances.begin(); it != g_instances.end();) {
        if (!it->open) {
            it = g_instances.erase(it);
            continue;
        }
        drawTextEditorInstance(*it);
        ++it;
    }
    // With a single window its flag becomes that of the tool, so closing it closes the tool. With
    // several, closing one leaves *open as it was.
    if (g_instances.size() == 1)
        *open = g_instances.front().open;
}
