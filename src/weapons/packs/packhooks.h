// The game hooks of the weapon packs: each pack may name Lua functions that the game calls at
// fixed moments of a match, run in an environment of the pack's own so that a pack keeps its
// state across the shots of a game. Each runner visits the packs in load order; a pack
// without the hook is passed over. Game thread only.
#pragma once

// ENDGAME of every pack, then a fresh environment for every pack and BEGINGAME in it.
void BeginGameHooks();
// ENDGAME of every pack, whose environment then goes.
void EndGameHooks();
void DoGameHooks();
void LateDoGameHooks();
void BeginRoundHooks();
void EndRoundHooks();
