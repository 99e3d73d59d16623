// The game's main settings (player names and colours, the computer's difficulty, volumes, log
// and network switches, the version that last ran), kept process-wide and stored in "kv.cfg"
// in the save folder as one tag whose attributes are the settings.
#pragma once

#include <cstdint>
#include <string>

struct MainSettings {
    bool logTxt = false;
    bool syncLogTxt = false;
    bool autoCheckSyncLog = false;
    // The computer plays this device's people, for the whole run; written only when set, never
    // read back, and kept when the file is read again.
    int32_t autoPlay = 0;
    int32_t warpMode = 0;
    int32_t networkExeCRC = 0;
    bool networkForceToWindow = true;
    bool networkIPSupport = false;
    std::string networkIP2IPAddress;
    std::string player1Name = "PLAYER 1";
    int32_t player1Color = 2;
    std::string player2Name = "PLAYER 2";
    int32_t player2Color = 3;
    int32_t cpuDifficulty = 4;
    std::string netPlayerName = "Player";
    bool startupCheckUpdates = false;
    int32_t musicVolume = 90;
    int32_t soundVolume = 80;
    bool fullscreen = false;
    bool musicEnabled = true;
    bool soundEnabled = true;
    std::string versionNumber = "v1.0";
    bool silenceButtonSfx = false;
};

// The version this build writes into the file, whatever the file said.
inline constexpr const char* kMainSettingsVersion = "v2.7.3";

MainSettings& mainSettings();

void setConfigDefaults();
// Reads "kv.cfg" from the save folder, or writes the defaults there when it is missing.
void loadConfig();
// Writes "kv.cfg"; a file that cannot be written is logged and the old one is kept.
void saveConfig();

// The same on a path of the caller's (tests, tools).
void loadConfigFile(const std::string& path);
bool saveConfigFile(const std::string& path);
// The file's text for the current settings.
std::string formatConfig(const MainSettings& settings);
