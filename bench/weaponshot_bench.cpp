// Whole shots of weapons of the game's packs as the build makes them, fired from the turret of
// a hot-seat match and stepped at the game's 0.004 s until the shot has ended (one core). The
// first is the busiest weapon of the packs: the Firestorm, a shell that splits into five
// bouncing fire bombs, each bursting into a blast, four flames and a cloud of smoke (36
// weapon objects). The terrain has its colour image (the match would have none without a
// display), so the shot paints as it would in the game.
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/match/NetRandom.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/terrain/gameTerrain.h"
#include "game/settings/localSettings.h"
#include "objects/blasts/Explosion.h"
#include "objects/flames/Fire.h"
#include "objects/flames/Fog.h"
#include "objects/weaponObjects.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "weapons/script/WeapScript.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

const PixelFormat kFormat = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
const char* const kWeapons[] = {"Firestorm", "Napalm", "Rock Drop", "Mole"};

void ready()
{
    static bool started = false;
    if (started)
        return;
    auto folder = std::filesystem::temp_directory_path() / "kelvador-bench";
    std::filesystem::create_directories(folder / "temp");
    setenv("KELVADOR_SAVE_DIR", folder.c_str(), 1);
    setenv("KELVADOR_TEMP_DIR", (folder / "temp").c_str(), 1);
    setenv("KELVADOR_DATA", BUILT_DATA, 1);
    std::filesystem::current_path(BUILT_DATA);
    cp_setAppName("Kelvador Bench");
    initTrigTables();
    installWeaponObjects();
    installGameScripting();
    getWeapScript().Init();
    loadWeaponPacks("weapdata\\");
    setGameMode(GAME_MODE_HOTSEAT);
    resetLocalSettings();
    setFixedMatchSeed(4711);
    started = true;
}

// A match of two people, the first holding the weapon, on a terrain with its colour image. The
// aim (60 degrees up, power 40) lets the Firestorm's shell split high over the ground.
void startMatch(int32_t weapon)
{
    resetPlayers();
    for (int i = 0; i < 2; ++i) {
        playerRecord(i).type = PLAYER_LOCAL;
        playerRecord(i).inventory[0] = weapon;
        playerRecord(i).inventoryCount = 1;
    }
    seedGameRandomLocally();
    getGame().Init();
    getGameRandom().SetSeed(7);
    getTerrain().Generate(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT, 4, kFormat);
    for (int i = 0; i < 2; ++i) {
        Tank* tank = getTank(i);
        tank->DropTank(int32_t(tank->m_x));
        tank->m_angle = 300;
        tank->m_power = 40;
    }
}

void BM_WeaponShot(benchmark::State& state)
{
    ready();
    const char* name = kWeapons[state.range(0)];
    state.SetLabel(name);
    int32_t weapon = -1;
    for (int32_t i = 0; i < totalWeapons(); ++i)
        if (std::strcmp(getWeapon(i)->name, name) == 0)
            weapon = i;
    if (weapon < 0) {
        state.SkipWithError("the weapon is not in the packs");
        return;
    }
    Game& game = getGame();
    int steps = 0, busiest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startMatch(weapon);
        state.ResumeTiming();
        game.Fire(FIRE_LAUNCH);
        for (steps = 0; game.IsShotInProgress() && steps < 100000; ++steps) {
            game.Step();
            busiest = std::max(busiest, totalFires() + totalFogs() + totalExplosions());
        }
        state.PauseTiming();
        game.Terminate();
        state.ResumeTiming();
    }
    state.counters["steps"] = steps;
    state.counters["flames+clouds+blasts"] = busiest;
}
BENCHMARK(BM_WeaponShot)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
