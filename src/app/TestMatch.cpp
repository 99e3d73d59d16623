/*
 * Turns a JSON file into the settings, players and inventories of one match. The match's own
 * values are gathered and checked in a local copy first; then both player records are reset and
 * filled in place, and once both pass, the mode, terrain and stop rules reach the game. The
 * caller's struct changes only on success, but a bad player entry leaves the player records
 * already altered.
 */
#include "TestMatch.h"

#include "core/formats/Preferences.h"
#include "game/match/Game.h"
#include "game/settings/mainSettings.h"
#include "game/tanks/Player.h"
#include "game/settings/localSettings.h"
#include "platform/cp_log.h"
#include "weapons/packs/weaponlist.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// The weapon list's position of the named weapon, or -1.
int weaponNumber(const std::string& name)
{
    // The comparison is exact, case and spaces included, and of two weapons with one name the
    // first position wins.
    for (int i = 0; i < totalWeapons(); ++i)
        if (name == getWeapon(i)->name)
            return i;
    return -1;
}

bool readPlayer(Preferences& file, const char* key, Player& player, const std::string& path)
{
    const std::string prefix = std::string(key) + ".";
    const std::string name = file.GetString((prefix + "name").c_str());
    if (!name.empty())
        std::snprintf(player.name, sizeof player.name, "%s", name.c_str());
    if (file.Exists((prefix + "color").c_str()))
        player.color = file.GetInt((prefix + "color").c_str());
    player.type = file.Exists((prefix + "type").c_str()) ? file.GetInt((prefix + "type").c_str()) : PLAYER_LOCAL;
    player.difficulty = file.Exists((prefix + "difficulty").c_str()) ? file.GetInt((prefix + "difficulty").c_str()) : 0;
    // The check follows the assignments, so a refused number already stands in the record. A
    // colour the file leaves out is checked as the record held it.
    if (player.color < 0 || player.color > 9 || player.type < PLAYER_LOCAL || player.type > PLAYER_COMPUTER ||
        player.difficulty < 0 || player.difficulty > 9) {
        cp_log("Test match %s: %s needs a colour 0..9, a type 0 (person) or 1 (computer) and a difficulty 0..9\n",
               path.c_str(), key);
        return false;
    }
    player.inventoryCount = 0;
    std::istringstream weapons(file.GetString((prefix + "weapons").c_str()));
    std::string weapon;
    // Splitting "A,B,A" gives three entries, and the repeated weapon takes a slot of its own;
    // empty text gives none, so the inventory stays empty. Names are not trimmed: in "A, B" the
    // second one begins with a space.
    while (std::getline(weapons, weapon, ',')) {
        const int number = weaponNumber(weapon);
        if (number < 0 || player.inventoryCount == INVENTORY_SLOTS) {
            cp_log("Test match %s: %s cannot take the weapon \"%s\"\n", path.c_str(), key, weapon.c_str());
            return false;
        }
        player.inventory[player.inventoryCount++] = number;
    }
    return true;
}

} // namespace

bool applyTestMatchFile(const std::string& path, TestMatch& match)
{
    Preferences file;
    file.SetFilename(path.c_str());
    file.SetResetOnError(0);
    file.SetFormat(Preferences::FORMAT_JSON);
    if (!file.Load()) {
        cp_log("Test match %s: the file cannot be read\n", path.c_str());
        return false;
    }
    TestMatch read;
    read.mode = file.Exists("mode") ? file.GetInt("mode") : read.mode;
    read.terrainType = file.Exists("terrainType") ? file.GetInt("terrainType") : read.terrainType;
    if (file.Exists("speed"))
        read.speed = std::atof(file.GetString("speed").c_str());
    read.quitAtEnd = file.GetString("quitAtEnd") == "true";
    // The speed is tested as a negated range so that NaN fails too; text that is no number comes
    // out of atof as 0 and is refused as well.
    if ((read.mode != GAME_MODE_COMPUTER && read.mode != GAME_MODE_HOTSEAT && read.mode != GAME_MODE_TEST) ||
        read.terrainType < 0 || read.terrainType > 4 || !(read.speed >= 1 && read.speed <= 1000)) {
        cp_log("Test match %s: mode must be 0, 1 or 3, terrainType 0..4 and speed 1..1000\n", path.c_str());
        return false;
    }
    // The reset must come before the reading, because readPlayer keeps the record's name and
    // colour where the file gives none.
    resetPlayers();
    if (!readPlayer(file, "player1", playerRecord(0), path) || !readPlayer(file, "player2", playerRecord(1), path))
        return false;
    setGameMode(read.mode);
    setMatchSetting(SETTING_TERRAIN_TYPE, read.terrainType);
    // In a test match the computer plays both sides, whoever the file names.
    if (read.mode == GAME_MODE_TEST)
        mainSettings().autoPlay = 1;
    getGame().KeepTestMatchPlayers(read.mode == GAME_MODE_TEST);
    // One frame at a high speed or of a long frame time holds many shots: the match itself
    // stops at the last one, wherever in the frame it ends.
    getGame().StopAfterShots(read.mode == GAME_MODE_TEST && read.quitAtEnd ? LAST_ROUND - 1 : 0);
    match = read;
    return true;
}
