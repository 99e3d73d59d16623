/*
 * Reads text files with a size limit and sets up editor instances, either empty or on a given
 * file; the file constructor runs the default one first, then sets path, picker and text.
 */
#include "TextEditorInstance.h"

#include "core/pathnames.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <cstdio>
#include <cstring>

bool readTextFile(const std::string& path, std::string* text, size_t maxBytes)
{
    // A page named in a help document may be a pipe, whose opening would wait for a writer.
    FILE* file = cp_openRegularFile(path.c_str(), maxBytes);
    if (!file)
        return false;
    std::string content;
    char chunk[4096];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Counts the bytes actually read, so a file that grows after opening still stops at the
        // limit. On failure *text stays untouched.
        if (content.size() + count > maxBytes) {
            std::fclose(file);
            return false;
        }
        content.append(chunk, count);
    }
    std::fclose(file);
    *text = content.substr(0, std::strlen(content.c_str()));
    return true;
}

TextEditorInstance::TextEditorInstance() : position(getNextDBToolWindowPos())
{
    editor.SetLanguageDefinition(TextEditor::LanguageDefinition());
    editor.SetShowWhitespaces(false);
}

TextEditorInstance::TextEditorInstance(const char* file) : TextEditorInstance()
{
    path = cp_path(file);
    picker.SetFolder(getFileDirectory(path.c_str()) + picker.separator);
    picker.SetFileName(getFileName(path.c_str()));
    std::string text;
    // After a failed read the editor stays empty, but path and picker still name the file.
    if (readTextFile(path, &text))
        editor.SetText(text);
}
