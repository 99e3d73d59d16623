// Portable paths: separator conversion and the system folders.
//
// On Linux the save folder is $XDG_DATA_HOME/kelvador (mode 0700), the temporary folder
// $XDG_CACHE_HOME/kelvador and the resource folder data/ beside the executable. Each can be
// overridden: KELVADOR_SAVE_DIR, KELVADOR_TEMP_DIR and KELVADOR_DATA.
#pragma once

#include <string>

constexpr int CP_PATH_SIZE = 2048;

enum CP_PATH_KIND {
    CP_PATH_SAVE = 0,
    CP_PATH_HOME = 1,
    CP_PATH_TEMP = 2,
    CP_PATH_DOCS = 3,
    CP_PATH_APPDATA = 4,
    CP_PATH_DESKTOP = 5,
    CP_PATH_DATA = 6,
    CP_PATH_NONE = 7,
    CP_PATH_ROOT = 8,
};

// Results are cut to CP_PATH_SIZE - 1 characters.
std::string cp_path(const char* path);
std::string cp_homePath(const char* name);
std::string cp_tempPath(const char* name);
std::string cp_getSystemPath(int kind, const char* name);
const char* cp_getUserDataPath(); // null: no second data folder here

// The save folder itself, created (0700) when missing; needs no application name, so the
// crash reporter can use it before start-up has named the application.
std::string cp_getSaveFolder();

// The user's pictures folder: XDG_PICTURES_DIR of the user-dirs.dirs file in
// $XDG_CONFIG_HOME (else ~/.config), with a leading $HOME expanded, else ~/Pictures. Not created.
std::string cp_picturesFolder();

// The resource folder: the working directory once the platform start-up has run.
std::string cp_getResourceFolder();
// Makes the resource folder the working directory; false with the reason when it is missing
// or unreadable (the caller logs it once the log file is named).
bool cp_enterResourceFolder(std::string* error);
