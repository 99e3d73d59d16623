// The weapon-object classes of this build, as the weapon scripting and the game reach them:
// each class hands its operations in through setActionClass (weapons/triggers/triggers.h), and the
// weapon state registers their Lua classes and list functions through the two functions
// below, in the order of the state's registration.
#pragma once

struct lua_State;

// Hands every class of this build to the weapon scripting and fills the weapon state's
// extensions for the objects. Called at start-up before the weapon state is built and the
// packs are read.
void installWeaponObjects();

// The records, point records and live classes of every class handed in, in the order
// BULLET, CRUISER, DEBRIS, DIRTBALL, DIRTMOVER, DIRTSLINGER, EXPLOSION, FIRE, FOG, MAGICWALL,
// LIGHTNING, SHRAPNEL, SUPERBALL, TRACER, ZAPPER and the jump jets (which have only a launch
// function).
void exportWeaponObjects(lua_State* L);
// The list functions of every class handed in, in the same order.
void registerWeaponObjectGlobals(lua_State* L);
