/*
 * Runs a modal dialog that picks a file inside a set of root folders. The folder and file name
 * buffers hold the choice: typing, the folder buttons and clicks on entries edit them, and the
 * list is read from disk again on each drawn frame. Listing, buttons and acceptance share one
 * containment test on paths with links resolved, so the buffers may hold anything until then.
 * Accept makes the final checks and runs the callback; Draw answers 0 when closed, 1 when open and
 * 2 when accepted.
 */
#include "FilePicker.h"

#include "common/commonConsole.h"
#include "core/pathnames.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <imgui.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kNotFound = "Error: File not found.";
constexpr const char* kOutside = "Error: Outside the folders this dialog may use.";
constexpr const char* kRemote = "Error: Files are closed while this game takes remote input.";

// The path as it is on disk, links followed; empty when it does not exist.
std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (path.empty() || !realpath(path.c_str(), resolved))
        return "";
    return resolved;
}

// Both paths come from realPath and so have no trailing slash, except "/" itself. The slash after
// the root keeps similar names apart: with root "/data", "/data/a" is inside and "/database" is
// not. An unresolved path or root is empty and matches nothing.
bool within(const std::string& path, const std::string& root)
{
    if (root.empty() || path.empty())
        return false;
    if (root == "/")
        return path[0] == '/';
    return path == root || (path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// The target must hold kPathSize bytes; longer text is cut to leave room for the terminator.
void copyCut(char* target, const std::string& text)
{
    const size_t length = std::min(text.size(), FilePicker::kPathSize - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

struct FolderButton {
    const char* label;
    int kind;
};
const FolderButton kFolderButtons[] = {
    {"SAVE", CP_PATH_SAVE}, {"HOME", CP_PATH_HOME},       {"TEMP", CP_PATH_TEMP}, {"DOCS", CP_PATH_DOCS},
    {"APPDATA", CP_PATH_APPDATA}, {"DESKTOP", CP_PATH_DESKTOP}, {"DATA", CP_PATH_DATA},
};

} // namespace

FilePicker::FilePicker(const char* pickerTitle) : title(pickerTitle ? pickerTitle : "")
{
    copyCut(folder, cp_getSystemPath(CP_PATH_DATA, ""));
    separator = cp_path("/").front();
    std::vector<std::string> folders;
    for (const FolderButton& button : kFolderButtons)
        folders.push_back(cp_getSystemPath(button.kind, ""));
    SetRoots(std::move(folders));
}

void FilePicker::SetRoots(std::vector<std::string> folders)
{
    roots = std::move(folders);
}

bool FilePicker::IsInside(const std::string& path, bool isFile) const
{
    std::string directory = path;
    // A file to be saved may not exist yet, so its folder is resolved instead: "/data/new.txt" is
    // judged by "/data/". A bare name is judged by the working directory.
    if (isFile) {
        const size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name == "." || name == "..")
            return false;
        directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        // An existing file may itself be a link that leads elsewhere.
        const std::string file = realPath(path);
        // For "/data/x" linking to "/other/y" this tests "/other/". The + 1 keeps the slash, so a
        // file directly under "/" still has a folder to test.
        if (!name.empty() && !file.empty() && !IsInside(file.substr(0, file.find_last_of('/') + 1), false))
            return false;
    }
    const std::string real = realPath(directory);
    // Roots are resolved on every call, so one that is a link compares by its target. A directory
    // that does not exist is outside them all.
    return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) { return within(real, realPath(root)); });
}

bool FilePicker::isRoot(const std::string& path) const
{
    const std::string real = realPath(path);
    return !real.empty() &&
           std::any_of(roots.begin(), roots.end(), [&](const std::string& root) { return realPath(root) == real; });
}

bool FilePicker::ListEntries(std::vector<Entry>* entries) const
{
    entries->clear();
    const std::string path = cp_path(folder);
    if (!IsInside(path, false))
        return false;
    CP_DIR* dir = cp_opendir(path.c_str());
    if (!dir)
        return false;
    // Without a valid filter index every file matches. Folders are listed whatever the filter, so
    // they stay reachable.
    const char* pattern = filterIndex >= 0 && size_t(filterIndex) < filters.size() ? filters[size_t(filterIndex)] : "*";
    while (const CP_DIRENT* entry = cp_readdir(dir)) {
        const std::string name = entry->name;
        if (name == "." || name == "..")
            continue;
        // The added separator lets ChooseEntry join the name to the folder as it stands: "/data/"
        // and "maps/" make "/data/maps/".
        if (cp_isDirEntry(entry))
            entries->push_back({name.back() == separator ? name : name + separator, true});
        else if (wildcardMatch(name.c_str(), pattern, false))
            entries->push_back({name, false});
    }
    cp_closedir(dir);
    std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) {
        return a.name != b.name ? a.name < b.name : !a.directory && b.directory;
    });
    // Put in after the sort to stay in front, and left out at a root, even one that lies inside
    // another root.
    if (std::strlen(folder) > 1 && !isRoot(path))
        entries->insert(entries->begin(), {"..", true});
    return true;
}

void FilePicker::goUp()
{
    // "/data/maps/" loses its last separator, then "maps" with the separator before it, and ends
    // as "/data/". The file name belonged to the folder left behind, so it is cleared.
    std::string path = folder;
    if (!path.empty() && path.back() == separator)
        path.pop_back();
    const size_t last = path.find_last_of(separator);
    if (last != std::string::npos)
        path.erase(last);
    copyCut(folder, path + separator);
    fileName[0] = '\0';
}

bool FilePicker::ChooseEntry(const Entry& entry, bool doubleClick)
{
    if (entry.name == "..") {
        goUp();
        return false;
    }
    if (entry.directory) {
        copyCut(folder, std::string(folder) + entry.name);
        return false;
    }
    copyCut(fileName, entry.name);
    // A single click only fills in the name; true means that Accept took it.
    return doubleClick && Accept();
}

void FilePicker::SetFolder(const std::string& path)
{
    copyCut(folder, path);
}

void FilePicker::SetFileName(const std::string& name)
{
    copyCut(fileName, name);
}

std::string FilePicker::GetFullPath() const
{
    return std::string(folder) + fileName;
}

bool FilePicker::Accept()
{
    const std::string path = cp_path(GetFullPath().c_str());
    // Set first, so that each refusal below leaves it on and Draw opens the message.
    acceptFailed = true;
    // Whoever sends this game its input could otherwise read and write files through the
    // editors, as the consoles keep them from doing.
    if (isCommonConsoleRemoteInput()) {
        error = kRemote;
        cp_log("File dialog: %s refused: this game takes remote input\n", path.c_str());
        return false;
    }
    // A slash in the name would lead to another folder than the one shown, even if that one lies
    // within the roots.
    if (!IsInside(path, true) || std::strchr(fileName, '/') || std::strchr(fileName, '\\')) {
        error = kOutside;
        return false;
    }
    if (mustExist) {
        // Looked at, not opened: a pipe of the name would hold the open until written to.
        if (!cp_isRegularFile(path.c_str())) {
            error = kNotFound;
            return false;
        }
    }
    acceptFailed = false;
    // The test lets Accept run without the interface library, when there is no popup to close.
    if (ImGui::GetCurrentContext())
        ImGui::CloseCurrentPopup();
    // Comes last, with every check passed. From Draw it runs while the dialog is still being
    // drawn.
    if (onAccept)
        onAccept();
    return true;
}

int FilePicker::Draw()
{
    int result = 0;
    ImGui::SetNextWindowSize(ImVec2(0, 500), ImGuiCond_Once);
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr,
                                ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoCollapse))
        return result;
    result = 1;
    // Cleared each frame, so one refusal opens the message once; that popup then stays up by
    // itself.
    acceptFailed = false;
    const ImGuiStyle& style = ImGui::GetStyle();

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Path:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    ImGui::InputText("##path", folder, kPathSize);
    bool first = true;
    for (const FolderButton& button : kFolderButtons) {
        const std::string path = cp_getSystemPath(button.kind, "");
        // Narrower roots also take away the buttons that lead outside them.
        if (!IsInside(path, false))
            continue;
        if (!first)
            ImGui::SameLine();
        first = false;
        if (ImGui::Button(button.label))
            copyCut(folder, path);
    }
    ImGui::Separator();

    const float below = 2 * (style.ItemSpacing.y + ImGui::GetFrameHeightWithSpacing());
    ImGui::BeginChild("file_list", ImVec2(ImGui::GetContentRegionAvail().x, -below), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    std::vector<Entry> entries;
    if (!ListEntries(&entries))
        ImGui::TextUnformatted("Error: Invalid path.");
    for (const Entry& entry : entries) {
        const bool selected = entry.name == fileName;
        // Without DontClosePopups a click on an entry would close the dialog around it.
        if (ImGui::Selectable(entry.name.c_str(), selected,
                              ImGuiSelectableFlags_AllowDoubleClick | ImGuiSelectableFlags_DontClosePopups)) {
            // A folder opens at the first click, so double clicks count for files alone.
            if (ChooseEntry(entry, !entry.directory && ImGui::IsMouseDoubleClicked(0)))
                result = 2;
            break; // the entries may no longer be those of the folder
        }
    }
    ImGui::EndChild();

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Filename:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    ImGui::InputText("##filename", fileName, kPathSize);
    // The answer is still 1 in this frame; the next Draw answers 0.
    if (ImGui::Button("Cancel"))
        ImGui::CloseCurrentPopup();
    ImGui::SameLine();
    if (ImGui::Button(acceptLabel.c_str()) && Accept())
        result = 2;
    if (filters.size() > 1) {
        ImGui::SameLine(ImGui::GetWindowWidth() - 80);
        ImGui::SetNextItemWidth(70);
        ImGui::Combo("##ext_filter", &filterIndex, filters.data(), int(filters.size()));
    }

    // Inside the dialog, so that the dialog stays open under the message.
    if (acceptFailed)
        ImGui::OpenPopup("Error");
    if (ImGui::BeginPopupModal("Error", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(error.c_str());
        // Closes the message alone, as the innermost popup, and leaves the dialog open.
        if (ImGui::Button("OK"))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::EndPopup();
    return result;
}
