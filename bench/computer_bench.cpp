// The computer player's whole search for a shot: 400 trials over a full-size hilly terrain
// (800 x 425), from the first trial to the fire request, on one core.
#include "core/math/trigTables.h"
#include "game/computer/ComputerPlayer.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/match/gameRandom.h"
#include "game/terrain/gameTerrain.h"
#include "weapons/packs/weaponlist.h"

#include <benchmark/benchmark.h>

namespace {

const PixelFormat kFormat = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);

void BM_ComputerSearch(benchmark::State& state)
{
    initTrigTables();
    getGameRandom().SetSeed(uint32_t(state.range(0)));
    if (!getTerrain().Generate(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT, 4, kFormat))
        state.SkipWithError("the terrain was refused");
    freeWeaponList();
    loadWeaponConfig("}", "bench weapon", 0);
    resetPlayers();
    playerRecord(0).inventory[0] = 0;
    playerRecord(0).inventoryCount = 1;
    ClearTanks();
    createTanks(0, 2, 120);
    createTanks(1, 3, 680);
    // Standing still, as at the start of a shot: the search waits while a tank moves.
    ResetTanks();
    ComputerPlayer& computer = getComputerPlayer();
    computer.Reset();
    uint32_t seed = 1;
    int64_t steps = 0;
    for (auto _ : state) {
        computer.Generator().SetSeed(seed++);
        getTank(0)->m_moveUnits = 0;
        computer.BeginTurn(237);
        while (computer.IsSearching()) {
            computer.SimulateStep();
            ++steps;
        }
    }
    state.counters["steps/search"] = benchmark::Counter(double(steps) / double(state.iterations()));
    ClearTanks();
    freeWeaponList();
}
BENCHMARK(BM_ComputerSearch)->ArgName("terrainSeed")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
