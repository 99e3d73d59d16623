// The settings files of the save folder, and the one way each is read: a name that holds
// something other than a file that can be read whole (a folder, a pipe, a device, a file too
// large or broken) is set aside as NAME.bak, so that the defaults are used and the next save
// writes the file anew.
#pragma once

#include <cstddef>
#include <vector>

// Every settings file the game keeps in the save folder, by the name its reader opens.
enum CpSettingsFile {
    CP_SETTINGS_ENGINE,    // the engine store: display, sound, language
    CP_SETTINGS_SAVE_DATA, // the game's saved data store
    CP_SETTINGS_MAIN,      // the players' names, colours, difficulty, volumes
    CP_SETTINGS_LOCAL,     // the match settings and the weapons played with
    CP_SETTINGS_WEAPSCRIPT, // the weapon-script host's console and tool settings
    CP_SETTINGS_WORKBENCH, // the interface workbench's console folder
    CP_SETTINGS_FILE_COUNT
};

const char* cp_settingsFileName(CpSettingsFile file);

// Reads the whole file of `path` (at most `limit` bytes). False with errno ENOENT when nothing
// has the name; false, having set the name aside, when something there cannot be read whole.
bool cp_readSettingsFile(const char* path, std::vector<char>& out, size_t limit);

// Moves what has the name to NAME.bak, with a log line that says `why`; nothing when the
// name is free.
void cp_setAsideSettingsFile(const char* path, const char* why);
