// The weapon list and the triggers, as the weapon scripts reach them.
#include "weapons/triggers/Trigger.h"
#include "weapons/triggers/triggers.h"
#include "weapglobals.h"
#include "weapons/packs/weaponlist.h"

#include "lua/LuaClass.h"

#include <string>

// Describes the weapon record to Lua. Each field is bound read-only, so scripts can look at the
// shared weapon data but cannot assign to it. A new field of the struct stays invisible to them
// until it is added to this chain.
void ExportWeaponListToScripting(lua_State* L)
{
    using W = WEAPLIST_STRUCT;
    // This class name is not among the names the sandbox copies for scripts; they meet the type
    // through the records that the list queries return.
    kvlua::Class<W>(L, "WEAPLIST_STRUCT")
        .readonly("id", &W::id)
        .readonly("name", &W::name)
        .readonly("description", &W::description)
        .readonly("cost", &W::cost)
        .readonly("triggerName", &W::triggerName)
        .readonly("luaFunctionName", &W::luaFunctionName)
        .readonly("weight", &W::weight)
        .readonly("dirtRemovalRating", &W::dirtRemovalRating)
        .readonly("lineOfSight", &W::lineOfSight)
        .readonly("airDirtCount", &W::airDirtCount)
        .readonly("dirtFallAtEndFlag", &W::dirtFallAtEndFlag)
        .readonly("dirtTextureUpdateTime", &W::dirtTextureUpdateTime)
        .readonly("easingTrackCurrentTank", &W::easingTrackCurrentTank)
        .readonly("zoomOutFlag", &W::zoomOutFlag)
        .readonly("damageCap", &W::damageCap)
        .readonly("removedFlag", &W::removedFlag)
        .readonly("networkMissingFlag", &W::networkMissingFlag);
}

void registerWeaponListGlobals(lua_State* L)
{
    // Functions bound by address get their Lua signature from their C++ one, so changing a
    // parameter in the weapon list code changes what scripts must pass.
    kvlua::def(L, "getWeapon", &getWeapon);
    kvlua::def(L, "getUnlockedWeapon", &getUnlockedWeapon);
    kvlua::def(L, "getActiveWeapon", &getActiveWeapon);
    // The lambda owns the text as a std::string, so the pointer from c_str is valid only until the
    // call returns.
    kvlua::def(L, "getWeaponByName", [](std::string name) { return getWeaponByName(name.c_str()); });
    kvlua::def(L, "totalWeapons", &totalWeapons);
    kvlua::def(L, "totalAcquirableWeapons", &totalAcquirableWeapons);
    kvlua::def(L, "totalUnlockedWeapons", &totalUnlockedWeapons);
    kvlua::def(L, "totalActiveWeapons", &totalActiveWeapons);
    kvlua::def(L, "weaponsActive", &weaponsActive);
    // Arguments are matched by position, eight in all, so their order is part of the script
    // interface. registers is taken by value, so the launch gets a copy, not the script's own
    // object. Nothing is returned, so a script learns no result from the call.
    kvlua::def(L, "launchTrigger", [](std::string name, double x, double y, double angle, double power, int tank,
                                      REGISTERS registers, uint32_t parentSerial) {
        launchTrigger(name.c_str(), x, y, angle, power, tank, registers, parentSerial);
    });
    kvlua::def(L, "triggersActive", &triggersActive);
}
