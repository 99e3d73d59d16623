/*
 * Registers the global functions of the weapon Lua state and, separately, builds the list of their
 * names. RegisterGlobalFunctions calls the theme functions and, between them, two hooks from the
 * shared WeapScriptExtensions object. The names come from a fixed table plus a pattern applied to
 * the object classes, and the sandbox source is made from them. Only the spelling ties the two
 * sides together, so a new function needs both a registration and a name here.
 */
#include "WeapScript.h"
#include "weapextensions.h"
#include "weapglobals.h"

#include <cctype>

namespace {

// The weapon-object classes by the names of their globals: launchX, totalXs, getX, firstX,
// nextX, currentX and xsActive.
const struct {
    // The plural is written out because adding an s does not always give it: Debris is the same in
    // both. The pair Bullet, Bullets yields launchBullet, totalBullets, getBullet, firstBullet,
    // nextBullet, currentBullet and bulletsActive.
    const char* one;
    const char* many;
} kObjectClasses[] = {
    {"Bullet", "Bullets"},   {"Cruiser", "Cruisers"},         {"Debris", "Debris"},
    {"Dirtball", "Dirtballs"}, {"DirtMover", "DirtMovers"},   {"DirtSlinger", "DirtSlingers"},
    {"Explosion", "Explosions"}, {"Fire", "Fires"},           {"Fog", "Fogs"},
    {"MagicWall", "MagicWalls"}, {"Lightning", "Lightnings"}, {"Shrapnel", "Shrapnels"},
    {"SuperBall", "SuperBalls"}, {"Tracer", "Tracers"},       {"Zapper", "Zappers"},
};

// sandboxSource pastes these strings between double quotes without escaping, so a name must hold
// no quote or backslash. A name that nothing registers is simply nil in the sandbox.
const char* const kFunctionNames[] = {
    // core
    "stackdump", "print", "printf", "getglobal", "setglobal", "version", "pollmousex", "pollmousey",
    "pollmousebutton", "pollkeydown", "split", "getos", "osname", "timeControl", "commonNetRnd",
    // terrain and dirt
    "boundGetPixel", "boundSetPixel", "getTerrainRGBA", "setTerrainRGBA", "dirtActive", "dirtHold", "dropAllDirt",
    "dirtZone", "updateTerrainBackground", "getTerrainBottom", "getTerrainWidth", "getTerrainHeight",
    "traceShiftToAir", "traceMoveToAirLeft", "traceMoveToAirRight", "traceLeft", "traceRight", "getTerrainAngle",
    // images, scratch bank and sounds
    "getImagePosition", "getImageWidth", "getImageHeight", "getImageMask", "getImageRGBA", "copyTerrain",
    "pasteTerrain", "copyTerrainMasked", "pasteTerrainMasked", "getBankPixel", "setBankPixel", "getBankRGBA",
    "setBankRGBA", "getSoundPosition", "getSoundPositionWithSuffix", "playSound",
    // tanks, damage, wind
    "tankDamage", "invertDamage", "getSourceTankX", "getSourceTankY", "getOpponentsTankX", "getOpponentsTankY",
    "getSourceTankGroundX", "getSourceTankGroundY", "getOpponentsTankGroundX", "getOpponentsTankGroundY",
    "getSourceTankTurretX", "getSourceTankTurretY", "getOpponentsTankTurretX", "getOpponentsTankTurretY", "getWind",
    "getTank", "totalTanks", "currentTank", "tanksActive",
    // plasma
    "resetPlasma", "setPlasmaFrameRate", "setPlasmaBurnRate", "setPlasmaBurnDirection", "setPlasmaColor",
    "loadPlasmaPalette256", "loadPlasmaAlphaMask256",
    // weapon list and triggers
    "getWeapon", "getUnlockedWeapon", "getActiveWeapon", "getWeaponByName", "totalWeapons", "totalAcquirableWeapons",
    "totalUnlockedWeapons", "totalActiveWeapons", "weaponsActive", "launchTrigger", "triggersActive",
    // weapon objects looked up by record name, and the jump jets
    "totalBulletsNamed", "getBulletNamed", "bulletExists", "totalCruisersNamed", "getCruiserNamed",
    "totalExplosionsNamed", "getExplosionNamed", "totalShrapnelsNamed", "getShrapnelNamed", "launchJumpJets",
};

std::string lowerFirst(std::string text)
{
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    // DirtMovers becomes dirtMovers; the inner capital stays.
    text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

WeapScriptExtensions& weapScriptExtensions()
{
    // One object for the whole program, made on the first call and returned by reference, so what
    // a caller fills in is what RegisterGlobalFunctions reads.
    static WeapScriptExtensions extensions;
    return extensions;
}

const std::vector<std::string>& weaponScriptGlobalNames()
{
    // Built on the first call and then kept. The 15 classes add 7 names each, 105 in all, after
    // the fixed ones.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all(std::begin(kFunctionNames), std::end(kFunctionNames));
        for (const auto& c : kObjectClasses) {
            const std::string one = c.one, many = c.many;
            for (const std::string& name : {"launch" + one, "total" + many, "get" + one, "first" + one, "next" + one,
                                            "current" + one, lowerFirst(many) + "Active"})
                all.push_back(name);
        }
        return all;
    }();
    return names;
}

void WeapScript::RegisterGlobalFunctions()
{
    if (!state)
        return;
    // The hooks are read at this moment; one filled in later has no effect until the functions are
    // registered again.
    const WeapScriptExtensions& extensions = weapScriptExtensions();
    // All of this has to happen before the sandbox chunk runs, because that chunk copies the
    // functions out of the global table by value.
    registerStackGlobals(state);
    registerCoreGlobals(state);
    registerTerrainGlobals(state);
    registerImageGlobals(state);
    if (extensions.gameGlobals)
        extensions.gameGlobals(state);
    registerWeaponListGlobals(state);
    if (extensions.objectGlobals)
        extensions.objectGlobals(state);
}
