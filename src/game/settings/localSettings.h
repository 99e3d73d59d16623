// The seven match settings (terrain type, explosion size and kick, turret orientation, wind
// speed, variability and change) and the weapons the player has taken out of play, kept in
// "local.cfg" in the save folder. Local matches read them at their start; network matches take
// them from the match model. Game thread only.
#pragma once

#include <cstdint>

enum MatchSettingIndex {
    SETTING_TERRAIN_TYPE = 0,
    SETTING_EXPLOSION_SIZE = 1,
    SETTING_EXPLOSION_KICK = 2,
    SETTING_TURRET_ORIENTATION = 3,
    SETTING_WIND_SPEED = 4,
    SETTING_WIND_VARIABILITY = 5,
    SETTING_WIND_CHANGE = 6,
    MATCH_SETTING_COUNT = 7,
};

// One entry of the options screen's table: its label, its choices and the current value
// (0 .. choiceCount - 1).
struct MatchSetting {
    char label[32];
    const char* const* choices;
    int32_t choiceCount;
    int32_t value;
};

MatchSetting* matchSettingsTable();
int32_t matchSetting(int index);
// Kept within the setting's choices.
void setMatchSetting(int index, int32_t value);

// A null path is "local.cfg" in the save folder. A file that cannot be read changes nothing.
void loadLocalSettings(const char* path);
// False when the file cannot be written.
bool saveLocalSettings(const char* path);
// Every setting 0 and every weapon back in play.
void resetLocalSettings();
