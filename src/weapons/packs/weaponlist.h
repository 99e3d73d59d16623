// The weapon list: one WEAPLIST_STRUCT per WEAPON: section of the loaded packs, in load order,
// the reader of those sections, the queries of the game, the shop and the scripts, and the
// test that a shot is still going on. Game thread only.
#pragma once

#include "lua/ScriptHandle.h"

#include <cstdint>

class Image;
struct WeaponPack;
struct lua_State;

// A weapon as a player buys and fires it. Scripts read it through the class of the same
// name; they hold it by handle, so a weapon freed by a reload is dead to them.
struct WEAPLIST_STRUCT {
    WEAPLIST_STRUCT() = default;
    WEAPLIST_STRUCT(const WEAPLIST_STRUCT&) = delete;
    WEAPLIST_STRUCT& operator=(const WEAPLIST_STRUCT&) = delete;

    int32_t id = 0;
    char name[50] = {};
    char description[256] = {};
    // A record of the icon bank, which lives as long as the bank and takes the icon of the
    // screen's size class, or of the weapon image list; not owned.
    Image* icon = nullptr;
    int32_t cost = 0;
    char triggerName[76] = {};
    char luaFunctionName[64] = {};
    int32_t weight = 0;
    double dirtRemovalRating = 0;
    int32_t lineOfSight = 0;
    int32_t airDirtCount = 0;
    bool dirtFallAtEndFlag = true;
    int32_t dirtTextureUpdateTime = 0;
    bool easingTrackCurrentTank = false;
    bool zoomOutFlag = false;
    int32_t damageCap = 1000;
    bool removedFlag = false;
    bool networkMissingFlag = false;
    WeaponPack* pack = nullptr;

    kvlua::ScriptHandle scriptHandle;
};

// Reads the body of a WEAPON: section that begins at text and appends the weapon; returns
// the position after the section's closing brace. A name too long for its field (the
// weapon's, its trigger's or its Lua function's) is a fault of the pack: it is reported with
// its line, the section is read past and no weapon is added; a description is cut to its
// field. The new weapon, if any, is handed back through added.
const char* loadWeaponConfig(const char* text, const char* weaponName, int id, WEAPLIST_STRUCT** added = nullptr);
// Frees every weapon of the list.
void freeWeaponList();

// Indexes count from 0; none (null) when there is no such weapon.
WEAPLIST_STRUCT* getWeapon(int n);
WEAPLIST_STRUCT* getUnlockedWeapon(int n);
// The n-th weapon whose removed flag is clear.
WEAPLIST_STRUCT* getActiveWeapon(int n);
// Exact comparison, letter case included.
WEAPLIST_STRUCT* getWeaponByName(const char* name);
int totalWeapons();
int totalAcquirableWeapons();
int totalUnlockedWeapons();
int totalActiveWeapons();

// Whether the current shot is still going on: a weapon object, a trigger, a terrain effect,
// falling dirt or a moving tank remains. The terms are asked in a fixed order and the first
// true one ends the test (the object tests also move their list's current object).
bool weaponsActive();

void ExportWeaponListToScripting(lua_State* L);
