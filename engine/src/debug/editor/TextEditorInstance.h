// The Text Editor tool: any number of editor windows, each an instance with the text editor
// widget, the menus File, Edit, View and Language, a status line, the path of its file and a
// file dialog for opening and saving. Other tools put a text in front of the user by appending
// an instance and opening the tool "text_editor".
#pragma once

#include "FilePicker.h"
#include "TextEditor.h"
#include "debug/commonDBTools.h"

#include <cstdint>
#include <list>
#include <string>

struct TextEditorInstance {
    // An empty text in the plain definition; the picker starts at the resource folder.
    TextEditorInstance();
    // The file's text (up to its first NUL byte), with the picker on the file; a file that does
    // not open gives an empty text.
    explicit TextEditorInstance(const char* file);

    TextEditor editor;
    FilePicker picker{"File Picker"};
    bool savePending = false;
    bool openPending = false;
    bool showWhitespaceItem = false;
    bool open = true;
    bool focusRequest = false;
    DBToolWindowPos position;
    std::string path;
};

// In the order the instances were made; they never move while they live.
std::list<TextEditorInstance>& getTextEditorInstances();

// The tool's window callback: one window per instance.
void textEditorDBToolCallback(bool* open);
// One instance's window and its file actions.
void drawTextEditorInstance(TextEditorInstance& instance);

// The file's bytes up to its first NUL byte; false when it is not a regular file, cannot be
// read or holds more than maxBytes.
bool readTextFile(const std::string& path, std::string* text, size_t maxBytes = SIZE_MAX);
