/*
 * Parses WEAPON: sections into owned records and answers lookups and counts over them. A record
 * starts from the struct's initial values, takes built-in defaults by name, and is then
 * overwritten by the keys of its section, number keys and line keys being dispatched through two
 * tables. It joins the list only if its required texts fit. Lookups hand out plain pointers into
 * the list, which hold until freeWeaponList. A separate test at the end polls the weapon objects,
 * triggers and game links for activity.
 */
#include "weaponlist.h"

#include "platform/cp_app.h"
#include "weapons/triggers/triggergame.h"
#include "weapons/triggers/triggers.h"
#include "weaponImages.h"
#include "weaponpacks.h"

#include "core/tokens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Each record has its own allocation, so pointers given out earlier stay valid while the list
// grows.
std::vector<std::unique_ptr<WEAPLIST_STRUCT>> weapons;

// Line of sight and air dirt of the weapons that need them before their section's keys are
// read, by weapon name. The computer player reads both when it chooses a weapon.
struct WeaponDefaults {
    const char* name;
    int32_t lineOfSight;
    int32_t airDirtCount;
};
const WeaponDefaults kWeaponDefaults[] = {
    // Shots that fly straight: the computer player aims them along its line of sight.
    {"Rail Slug", 1, 0},
    {"Laser Bolt", 1, 0},
    {"Tunnel Borer", 1, 0},
    // Shots that leave one heap of dirt.
    {"Dirt Clod", 0, 1},
    {"Dirt Boulder", 0, 1},
    {"Mud Pie", 0, 1},
    {"Burial Mound", 0, 1},
    {"Sand Stack", 0, 1},
    {"Dirt Fan", 0, 1},
    // A straight flight that drops six clods on its way.
    {"Clod Dropper", 1, 6},
    // Straight streams of dirt: more heaps than the computer player counts.
    {"Dirt Jet", 1, 255},
    {"Sand Blaster", 1, 255},
    {"Mud Stream", 1, 255},
};

// Must run before the section's keys are read, so that an explicit LINE_OF_SIGHT: or
// AIR_DIRT_COUNT: wins over the table. A name without a row leaves both fields as they are.
void applyDefaults(WEAPLIST_STRUCT& weapon)
{
    for (const WeaponDefaults& row : kWeaponDefaults)
        if (std::strcmp(row.name, weapon.name) == 0) {
            weapon.lineOfSight = row.lineOfSight;
            weapon.airDirtCount = row.airDirtCount;
            return;
        }
}

// Copies a value into a fixed text field; false when it does not fit.
template <size_t N>
bool copyField(char (&field)[N], const char* value)
{
    // The terminator needs a place too: a field of 50 takes 49 characters and refuses 50.
    if (std::strlen(value) >= N)
        return false;
    std::strcpy(field, value);
    return true;
}

// The keys whose value is one number.
struct NumberKey {
    const char* key;
    void (*store)(WEAPLIST_STRUCT&, const char*);
};
// Text that is not a number reads as 0 through std::atoi, so "COST: free" gives a cost of 0. The
// flag keys turn true for any number other than 0.
const NumberKey kNumberKeys[] = {
    {"COST:", [](WEAPLIST_STRUCT& w, const char* v) { w.cost = std::atoi(v); }},
    {"NEW_WEIGHT:", [](WEAPLIST_STRUCT& w, const char* v) { w.weight = std::atoi(v); }},
    {"DIRT_REMOVAL_RATING:", [](WEAPLIST_STRUCT& w, const char* v) { w.dirtRemovalRating = std::atof(v); }},
    {"LINE_OF_SIGHT:", [](WEAPLIST_STRUCT& w, const char* v) { w.lineOfSight = std::atoi(v); }},
    {"AIR_DIRT_COUNT:", [](WEAPLIST_STRUCT& w, const char* v) { w.airDirtCount = std::atoi(v); }},
    {"DIRT_FALL_AT_END:", [](WEAPLIST_STRUCT& w, const char* v) { w.dirtFallAtEndFlag = std::atoi(v) != 0; }},
    {"DIRT_TEXTURE_UPDATE_TIME:", [](WEAPLIST_STRUCT& w, const char* v) { w.dirtTextureUpdateTime = std::atoi(v); }},
    {"EASING_TRACK_SOURCE_TANK:", [](WEAPLIST_STRUCT& w, const char* v) { w.easingTrackCurrentTank = std::atoi(v) != 0; }},
    {"ZOOM_OUT:", [](WEAPLIST_STRUCT& w, const char* v) { w.zoomOutFlag = std::atoi(v) != 0; }},
    {"DAMAGE_CAP:", [](WEAPLIST_STRUCT& w, const char* v) { w.damageCap = std::atoi(v); }},
};

// The keys whose value is the rest of the line, each with its field; a name too long for its
// field is refused.
struct LineKey {
    const char* key;
    const char* what;
    bool (*store)(WEAPLIST_STRUCT&, const char*);
};
// A store function that returns false makes the loader report the line and refuse the whole
// weapon.
const LineKey kLineKeys[] = {
    {"TRIGGER:", "trigger name", [](WEAPLIST_STRUCT& w, const char* v) { return copyField(w.triggerName, v); }},
    {"LUA:", "Lua function name", [](WEAPLIST_STRUCT& w, const char* v) { return copyField(w.luaFunctionName, v); }},
    // A description is only shown: one too long is cut to its field.
    {"DESCRIPTION:", "description",
     [](WEAPLIST_STRUCT& w, const char* v) {
         std::snprintf(w.description, sizeof w.description, "%s", v);
         return true;
     }},
};

} // namespace

// Reading goes on after a fault, so that the returned position lies behind this section and the
// caller can continue with the next one. The outcome is held in valid until the end.
const char* loadWeaponConfig(const char* text, const char* weaponName, int id, WEAPLIST_STRUCT** added)
{
    if (added)
        *added = nullptr;
    auto weapon = std::make_unique<WEAPLIST_STRUCT>();
    bool valid = true;
    weapon->id = id;
    if (!copyField(weapon->name, weaponName)) {
        reportPackFault(text, "the weapon name \"%s\" is longer than %d characters", weaponName,
                        int(sizeof weapon->name) - 1);
        valid = false;
    }
    // If the name was refused, the field is still empty and no row of the table matches.
    applyDefaults(*weapon);

    char token[1024];
    char value[1024];
    // The first token is taken as the opening brace and is not looked up as a key; a "}" here ends
    // the section at once.
    const char* p = getNextToken(text, token, -1, nullptr, sizeof token);
    bool closed = std::strcmp(token, "}") == 0;
    while (!closed) {
        p = getNextToken(p, token, -1, nullptr, sizeof token);
        // An empty token means the text has run out. The break leaves valid unchanged, so what was
        // read so far can still be added.
        if (!token[0]) {
            reportPackFault(text, "the WEAPON: section \"%s\" has no closing brace", weaponName);
            break;
        }
        if (std::strcmp(token, "}") == 0) {
            closed = true;
        } else if (std::strcmp(token, "ICON:") == 0) {
            p = getNextToken(p, value, -1, nullptr, sizeof value);
            weapon->icon = loadWeaponIcon(value);
        } else {
            // A token found in neither table is dropped alone; the words behind it are then looked
            // up as keys themselves.
            bool known = false;
            for (const NumberKey& key : kNumberKeys)
                if (std::strcmp(token, key.key) == 0) {
                    p = getNextToken(p, value, -1, nullptr, sizeof value);
                    key.store(*weapon, value);
                    known = true;
                }
            for (const LineKey& key : kLineKeys)
                if (!known && std::strcmp(token, key.key) == 0) {
                    // Kept from before the value is read, because the reported line is counted up
                    // to this position and p moves on past the value.
                    const char* at = p;
                    p = getRestOfLine(p, value, -1, nullptr, sizeof value);
                    if (!key.store(*weapon, value)) {
                        reportPackFault(at, "the %s of the weapon \"%s\" is too long", key.what, weaponName);
                        valid = false;
                    }
                    known = true;
                }
        }
    }
    // The plain pointer is taken before the move, which empties the local owner but leaves the
    // record at the same address. A refused weapon is freed on return, and added stays null.
    if (valid) {
        if (added)
            *added = weapon.get();
        weapons.push_back(std::move(weapon));
    }
    return p;
}

void freeWeaponList()
{
    cp_assertGameThread("freeWeaponList");
    weapons.clear();
}

// The null result for an index out of range lets callers walk the list until it ends.
WEAPLIST_STRUCT* getWeapon(int n)
{
    return n >= 0 && n < int(weapons.size()) ? weapons[size_t(n)].get() : nullptr;
}

WEAPLIST_STRUCT* getUnlockedWeapon(int n)
{
    return getWeapon(n);
}

// Removed weapons do not use up the index, as n is only decremented for the others. With the
// second of three weapons removed, n = 1 drops to 0 at the first, skips the second and returns the
// third.
WEAPLIST_STRUCT* getActiveWeapon(int n)
{
    if (n < 0)
        return nullptr;
    for (const auto& weapon : weapons)
        if (!weapon->removedFlag && n-- == 0)
            return weapon.get();
    return nullptr;
}

// With duplicate names the one loaded first is returned.
WEAPLIST_STRUCT* getWeaponByName(const char* name)
{
    if (!name)
        return nullptr;
    for (const auto& weapon : weapons)
        if (std::strcmp(weapon->name, name) == 0)
            return weapon.get();
    return nullptr;
}

int totalWeapons()
{
    return int(weapons.size());
}

int totalAcquirableWeapons()
{
    return totalWeapons();
}

int totalUnlockedWeapons()
{
    return totalWeapons();
}

// Gives the upper limit for getActiveWeapon: indexes from 0 to this count less one find a weapon.
int totalActiveWeapons()
{
    int count = 0;
    for (const auto& weapon : weapons)
        count += weapon->removedFlag ? 0 : 1;
    return count;
}

bool weaponsActive()
{
    const TriggerGameLinks& game = triggerGameLinks();
    auto objects = [](int kind) {
        // An action class without an active function counts as idle.
        bool (*active)() = getActionClass(kind).active;
        return active && active();
    };
    // A game link that has not been set likewise counts as idle, so the test works before the game
    // has supplied its functions.
    auto asked = [](bool (*term)()) { return term && term(); };
    return objects(ACTION_BULLET) || objects(ACTION_CRUISER) || objects(ACTION_DEBRIS) || objects(ACTION_DIRTBALL) ||
           objects(ACTION_DIRTSLINGER) || objects(ACTION_EXPLOSION) || objects(ACTION_FIRE) ||
           asked(game.terrainEffectsActive) || objects(ACTION_MAGICWALL) || objects(ACTION_DIRTMOVER) ||
           objects(ACTION_SHRAPNEL) || objects(ACTION_SUPERBALL) || triggersActive() || objects(ACTION_ZAPPER) ||
           objects(ACTION_TRACER) || asked(game.isDirtFalling) || objects(ACTION_FOG) || objects(ACTION_LIGHTNING) ||
           asked(game.tanksActive);
}
