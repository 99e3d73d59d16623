// The match's own costs: generating each terrain type (at the game's size and at the largest
// the terrain accepts), and fixed steps of a match, idle and with 100 live weapon objects that
// only fly (one core).
#include "Probe.h"

#include "game/match/Game.h"
#include "game/match/NetRandom.h"
#include "game/tanks/Player.h"
#include "game/terrain/Terrain.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "objects/weaponObjects.h"
#include "platform/cp_log.h"
#include "weapons/script/WeapScript.h"
#include "weapons/triggers/triggers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

const PixelFormat kFormat = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);

void BM_GenerateTerrain(benchmark::State& state)
{
    const int32_t type = int32_t(state.range(0));
    const int32_t width = int32_t(state.range(1));
    const int32_t height = int32_t(state.range(2));
    Terrain terrain;
    uint32_t seed = 1;
    for (auto _ : state) {
        getGameRandom().SetSeed(seed++);
        if (!terrain.Generate(width, height, type, kFormat))
            state.SkipWithError("the terrain was refused");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateTerrain)
    ->ArgNames({"type", "width", "height"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {800}, {425}})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {Terrain::kMaxWidth}, {Terrain::kMaxHeight}})
    ->Unit(benchmark::kMillisecond);

// A hot-seat match of two people that nobody plays: its steps run every part of the match.
Game& readyMatch()
{
    static bool started = false;
    if (!started) {
        auto folder = std::filesystem::temp_directory_path() / "kelvador-bench";
        std::filesystem::create_directories(folder / "temp");
        setenv("KELVADOR_SAVE_DIR", folder.c_str(), 1);
        setenv("KELVADOR_TEMP_DIR", (folder / "temp").c_str(), 1);
        cp_setAppName("Kelvador Bench");
        installWeaponObjects();
        installProbes();
        installGameScripting();
        getWeapScript().Init();
        resetPlayers();
        setGameMode(GAME_MODE_HOTSEAT);
        started = true;
    }
    Game& game = getGame();
    getGameRandom().SetSeed(1);
    game.Init();
    return game;
}

void BM_MatchSteps(benchmark::State& state)
{
    Game& game = readyMatch();
    const int objects = int(state.range(0));
    loadProbeConfig("{ LIFE_TIME: 1e9 }", "IDLE");
    int kind = 0;
    auto* record = static_cast<PROBE_STRUCT*>(findAction("IDLE", &kind));
    for (int i = 0; i < objects; ++i)
        CreateProbe(0, record, 0, 400, 100, 0, 0, i % 360, 0, REGISTERS{});
    for (auto _ : state)
        game.Step();
    if (totalProbes() != objects)
        state.SkipWithError("the objects did not stay live");
    state.SetItemsProcessed(state.iterations());
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    game.Terminate();
}
BENCHMARK(BM_MatchSteps)->ArgName("objects")->Arg(0)->Arg(100);

} // namespace
