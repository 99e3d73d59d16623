/*
 * Runs the Lua functions that packs name for match events, each in the environment whose serial
 * its pack stores. That serial links the calls: BeginGameHooks creates it, the per-round and
 * per-frame runners reuse it, and ending a game deletes it and sets it back to 0.
 */
#include "packhooks.h"

#include "platform/cp_app.h"
#include "weapons/script/WeapScript.h"
#include "weapons/script/objectenv.h"
#include "weaponpacks.h"

namespace {

void runHook(WeaponPack& pack, int hook)
{
    if (!pack.hookFunctions[hook][0])
        return;
    RunObjectFunction(&getWeapScript(), WEAPSCRIPT_SUSPENDING, pack.environmentSerial, nullptr,
                      pack.hookFunctions[hook], pack.hookLabels[hook].c_str(), nullptr);
}

void runHooks(int hook)
{
    for (const auto& pack : weaponPacks())
        runHook(*pack, hook);
}

void endGame()
{
    for (const auto& pack : weaponPacks()) {
        runHook(*pack, PACK_HOOK_ENDGAME);
        // Deleted only after ENDGAME has run, since that hook may still read the pack's state.
        if (pack->environmentSerial)
            Lua_DeleteObjectENV(&getWeapScript(), pack->environmentSerial);
        pack->environmentSerial = 0;
    }
}

} // namespace

void BeginGameHooks()
{
    cp_assertGameThread("BeginGameHooks");
    endGame();
    for (const auto& pack : weaponPacks()) {
        // The serial must be stored before BEGINGAME runs, because runHook passes it on to the
        // script.
        pack->environmentSerial = Lua_CreateObjectENV(&getWeapScript());
        runHook(*pack, PACK_HOOK_BEGINGAME);
    }
}

void EndGameHooks()
{
    cp_assertGameThread("EndGameHooks");
    endGame();
}

void DoGameHooks()
{
    cp_assertGameThread("DoGameHooks");
    runHooks(PACK_HOOK_DOGAME);
}

void LateDoGameHooks()
{
    cp_assertGameThread("LateDoGameHooks");
    runHooks(PACK_HOOK_LATEDOGAME);
}

void BeginRoundHooks()
{
    cp_assertGameThread("BeginRoundHooks");
    runHooks(PACK_HOOK_BEGINROUND);
}

void EndRoundHooks()
{
    cp_assertGameThread("EndRoundHooks");
    runHooks(PACK_HOOK_ENDROUND);
}
