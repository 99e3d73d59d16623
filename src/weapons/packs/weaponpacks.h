// Weapon packs: the scrambled keyword files of the data folder that name a pack, load its Lua
// files, name its six game hooks and hold the sections that fill the weapon list, the
// triggers and the parameter records of the weapon objects. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum PackHook {
    PACK_HOOK_BEGINGAME,
    PACK_HOOK_ENDGAME,
    PACK_HOOK_DOGAME,
    PACK_HOOK_LATEDOGAME,
    PACK_HOOK_BEGINROUND,
    PACK_HOOK_ENDROUND,
    PACK_HOOK_COUNT
};

// One loaded pack file. Texts end within their fields.
struct WeaponPack {
    char name[50] = {};
    int32_t firstWeaponId = 0;
    int32_t headerNumber = 0;
    int32_t firstListPosition = 0;
    bool newFlag = false;
    int32_t packNumber = 0;
    char releaseDate[30] = {};
    char description[255] = {};
    char fileName[50] = {};
    char luaFile[1024] = {};
    char hookFunctions[PACK_HOOK_COUNT][50] = {};
    std::string hookLabels[PACK_HOOK_COUNT];
    uint32_t environmentSerial = 0;
};

// Frees everything a previous load made, reads every pack file of the folder in sorted
// order (a name found twice once) and then resolves the action names of all triggers.
void loadWeaponPacks(const char* folder);
// Adds to names the pack files of folder and, depth levels down, of its sub-folders, up to
// maximum names in all.
void findWeaponPackFiles(const char* folder, int depth, std::vector<std::string>& names, size_t maximum);
// Reads one pack file into a new pack and its sections; false, with a log line, when the file
// cannot be read or its header is refused.
bool loadWeaponPack(const char* folder, const char* fileName);
// Frees every pack, the action and trigger maps, the weapon list and the parameter records of
// every weapon-object class. The weapon Lua state is left as it is.
void freeWeaponPacks();

// The loaded packs in load order.
const std::vector<std::unique_ptr<WeaponPack>>& weaponPacks();

// Reports a fault of the pack being read, found at a position of its text: its file and line
// go to the log with the message. Readers of pack sections call it for input they refuse.
void reportPackFault(const char* at, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The name of a file of the weapon data folder ("weapdata\" + name), or empty, with a log
// line, when the name would leave that folder.
std::string weaponDataPath(const char* name);
// A data-file path as the game hands it to its readers: at most 2047 characters.
std::string resolveDataPath(const char* path);
