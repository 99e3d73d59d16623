// What the game and the weapon-object classes add to the weapon Lua state, through which
// the host reaches code that builds on it. They fill these in before the host builds its
// state (Init or Reset); an empty entry adds nothing, so its classes and global functions
// are simply not there for scripts.
#pragma once

struct lua_State;

struct WeapScriptExtensions {
    // The class Tank, registered after Tween.
    void (*exportTank)(lua_State* L) = nullptr;
    // The parameter records, point records and live classes of the weapon objects, in the
    // order BULLET, CRUISER, DEBRIS, DIRTBALL, DIRTMOVER, DIRTSLINGER, EXPLOSION, FIRE, FOG,
    // MAGICWALL, LIGHTNING, SHRAPNEL, SUPERBALL, TRACER, ZAPPER; registered after REGISTERS.
    void (*exportObjects)(lua_State* L) = nullptr;
    // The game's global functions: commonNetRnd; dirtActive, dirtHold, dropAllDirt, dirtZone
    // and updateTerrainBackground; the tank, damage, wind and plasma functions.
    void (*gameGlobals)(lua_State* L) = nullptr;
    // The launch, count, find, cursor and activity functions of every weapon-object class,
    // and launchJumpJets.
    void (*objectGlobals)(lua_State* L) = nullptr;
};

WeapScriptExtensions& weapScriptExtensions();
