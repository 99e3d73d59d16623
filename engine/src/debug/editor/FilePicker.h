// The modal file dialog of the engine's tools. It browses folders, lists the sub-folders and
// the files that match a wildcard filter, lets the user type or pick a file name and accepts
// it, optionally only when the file exists. It is a pop-up inside the owner's window: the owner
// opens the immediate-mode pop-up named `title` and calls Draw every frame.
//
// The picker stays inside the folders it is given (by default the system folders its buttons
// name): a folder outside them, also through a symbolic link or "..", lists nothing, ".." is
// not offered at the top of a given folder, and a file is accepted only when it lies directly
// in a folder inside them. While the game takes remote input it accepts nothing. Game thread
// only.
#pragma once

#include <functional>
#include <string>
#include <vector>

class FilePicker {
public:
    static constexpr size_t kPathSize = 2048;

    struct Entry {
        std::string name; // directories end with the separator
        bool directory = false;
    };

    explicit FilePicker(const char* pickerTitle);

    // 0: the pop-up is not shown; 1: shown, nothing accepted in this frame; 2: a file was
    // accepted in this frame.
    int Draw();
    // Checks the file (it must exist when mustExist is set, and lie inside the given folders,
    // and the game must not take remote input), closes the pop-up and runs onAccept; false
    // when refused.
    bool Accept();
    std::string GetFullPath() const;

    // The folders the picker may browse; empty for none. Each is taken as it is on disk, links
    // followed.
    void SetRoots(std::vector<std::string> folders);
    const std::vector<std::string>& GetRoots() const { return roots; }
    // Whether the folder, or with isFile the file's own folder, lies inside a given folder.
    bool IsInside(const std::string& path, bool isFile) const;

    // The entries of `folder` in their listed order, ".." first where going up is allowed;
    // false when the folder cannot be listed or lies outside.
    bool ListEntries(std::vector<Entry>* entries) const;
    // What a click on an entry does: up, into a folder, or choosing a file (a double click
    // accepts it). Answers whether a double-clicked file was accepted.
    bool ChooseEntry(const Entry& entry, bool doubleClick);
    void SetFolder(const std::string& path);
    void SetFileName(const std::string& name);
    // The error the "Error" pop-up shows after a refused accept.
    const std::string& GetError() const { return error; }

    std::string title;
    std::string acceptLabel = "OK";
    bool mustExist = true;
    std::vector<const char*> filters = {"*.*"};
    int filterIndex = 0;
    std::function<void()> onAccept;
    char folder[kPathSize] = {};
    char fileName[kPathSize] = {};
    char separator = '/';

private:
    void goUp();
    bool isRoot(const std::string& path) const;

    std::vector<std::string> roots;
    std::string error;
    bool acceptFailed = false;
};
