// Steps of each weapon-object class of the crawling, bouncing and flashing kind with 50 live
// objects on a terrain of the game's size: cruisers crawling along flat ground, super balls
// bouncing on it, dirt balls growing, lightning bolts redrawing their paths, shrapnel carrying
// nothing, tracers counting down (one core). Objects that end are launched again outside the
// timing, so every step moves 50.
#include "game/tanks/Tank.h"
#include "game/terrain/gameTerrain.h"
#include "game/terrain/Terrain.h"
#include "graphics/images/Image.h"
#include "objects/projectiles/Cruiser.h"
#include "objects/dirt/Dirtball.h"
#include "objects/blasts/KVLightning.h"
#include "objects/blasts/Shrapnel.h"
#include "objects/projectiles/SuperBall.h"
#include "objects/projectiles/Tracer.h"
#include "objects/weaponObjects.h"
#include "platform/cp_log.h"
#include "weapons/script/WeapScript.h"
#include "weapons/triggers/triggers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Measures one class of weapon object at a time, holding its population at this number. Each
// benchmark prepares the shared world, loads a script section into a record, and hands stepClass
// three callables: one counts the live objects, one launches the i-th, one steps the class. The
// class is reset afterwards, because its objects live in global state and would otherwise be
// counted by the next run. The world is built only once per process and serves all six benchmarks.
constexpr int kObjects = 50;

void readyWorld()
{
    static bool started = false;
    if (started)
        return;
    auto folder = std::filesystem::temp_directory_path() / "kelvador-objects-bench";
    std::filesystem::create_directories(folder / "temp");
    setenv("KELVADOR_SAVE_DIR", folder.c_str(), 1);
    setenv("KELVADOR_TEMP_DIR", (folder / "temp").c_str(), 1);
    cp_setAppName("Kelvador Bench");
    installWeaponObjects();
    getWeapScript().Init();
    generateGameTerrain(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT, 0);
    Image& mask = getTerrain().Mask();
    // Replaces the generated shape with flat ground: rows 0 to 299 become air and row 300 is the
    // first solid one. Only width bytes of each row are written, while rows start pitch bytes
    // apart.
    for (int y = 0; y < mask.height; ++y)
        std::memset(mask.pixels + y * mask.pitch, y >= 300 ? 1 : 0, size_t(mask.width));
    createTanks(0, 0, 100);
    createTanks(1, 1, 700);
    started = true;
}

// Loads a script body under a name and fetches the resulting record. The cast is unchecked and the
// found kind is dropped, so Record must be the type that the given loader makes.
template <class Record>
Record* section(const char* (*load)(const char*, const char*), const char* name, const char* body)
{
    load(body, name);
    int kind = 0;
    return static_cast<Record*>(findAction(name, &kind));
}

// Steps the class with kObjects live, launching again what ended.
template <class Count, class Launch, class Step>
void stepClass(benchmark::State& state, Count count, Launch launch, Step step)
{
    // Counts on from the live number, so the loop ends even if a launch adds nothing.
    for (int i = count(); i < kObjects; ++i)
        launch(i);
    for (auto _ : state) {
        step(0.004);
        // Pausing the clock has a cost of its own, so it is done only when something has ended.
        // With 47 live, launches 47, 48 and 49 are repeated, whichever objects ended.
        if (count() < kObjects) {
            state.PauseTiming();
            for (int i = count(); i < kObjects; ++i)
                launch(i);
            state.ResumeTiming();
        }
    }
    // One iteration is one step of the whole class, so this is class steps per second, not object
    // steps.
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Cruisers(benchmark::State& state)
{
    readyWorld();
    auto* r = section<CRUISER_STRUCT>(loadCruiserConfig, "BENCH", "{ ACTIVE_TIME: 100000000 FPS_SPEED: 250 }");
    // Starts at x 150 to 640 on row 300, the first solid row; even indexes get angle 180 and odd
    // ones 0, so neighbours set off in opposite directions.
    stepClass(
        state, [] { return cruiserClass().Count(); },
        [r](int i) { CreateCruiser(0, r, 0, 150 + i * 10, 300, 0, 0, i % 2 ? 0 : 180, 10, REGISTERS{}); },
        DoCruisers);
    ResetCruisers();
}
BENCHMARK(BM_Cruisers);

void BM_SuperBalls(benchmark::State& state)
{
    readyWorld();
    auto* r = section<SUPERBALL_STRUCT>(loadSuperBallConfig, "BENCH",
                                        "{ ACTIVE_TIME: 100000000 DAMAGE_PER_SECOND: 1 DAMAGE_RADIUS: 10 "
                                        "SPLAT_MODE: RUBBER SPLAT_SIZE: 2 SPLAT_THICKNESS: 2 }");
    // Starts 100 rows above the ground with angles from 300 to 349; i % 60 does not wrap for 50
    // objects.
    stepClass(
        state, [] { return superBallClass().Count(); },
        [r](int i) { CreateSuperBall(0, r, 0, 150 + i * 10, 200, 0, 0, 300 + i % 60, 40, REGISTERS{}); },
        DoSuperBalls);
    ResetSuperBalls();
}
BENCHMARK(BM_SuperBalls);

void BM_Dirtballs(benchmark::State& state)
{
    readyWorld();
    auto* r = section<DIRTBALL_STRUCT>(loadDirtballConfig, "BENCH",
                                       "{ RADIUS: 40 SPIKE_COUNT: 720 DIRT_INDEX: 1 DIRTFALL_FLAG: FALSE }");
    // Centres are 12 pixels apart, from x 100 to 688, while the radius is 40, so neighbouring
    // balls overlap.
    stepClass(
        state, [] { return dirtballClass().Count(); },
        [r](int i) { CreateDirtball(0, r, 0, 100 + i * 12, 150, 0, 0, 0, 0, REGISTERS{}); }, DoDirtballs);
    ResetDirtballs();
}
BENCHMARK(BM_Dirtballs);

void BM_Lightnings(benchmark::State& state)
{
    readyWorld();
    auto* r = section<LIGHTNING_STRUCT>(loadLightningConfig, "BENCH", "{ DURATION: 100000000 DAMAGE: 0 }");
    // The two arguments that are 0 for the other classes carry a second point here: same x, y 90
    // instead of 290, so each bolt spans 200 rows vertically.
    stepClass(
        state, [] { return lightningClass().Count(); },
        [r](int i) { CreateLightning(0, r, 0, 100 + i * 12, 290, 100 + i * 12, 90, 0, 0, REGISTERS{}); },
        DoLightnings);
    ResetLightnings();
}
BENCHMARK(BM_Lightnings);

void BM_Shrapnels(benchmark::State& state)
{
    readyWorld();
    auto* r = section<SHRAPNEL_STRUCT>(loadShrapnelConfig, "BENCH", "{ RADIUS: 40 DAMAGE: 0 TOTAL_TIME: 100000000 }");
    stepClass(
        state, [] { return shrapnelClass().Count(); },
        [r](int i) { CreateShrapnel(0, r, 0, 100 + i * 12, 250, 0, 0, 0, 0, REGISTERS{}); }, DoShrapnels);
    // Needed even though these objects have a huge TOTAL_TIME: survivors would fill the quota of
    // the next call, and its launches would be skipped.
    ResetShrapnels();
}
BENCHMARK(BM_Shrapnels);

void BM_Tracers(benchmark::State& state)
{
    readyWorld();
    auto* r = section<TRACER_STRUCT>(loadTracerConfig, "BENCH", "{\n TEXT: 45\n DISPLAY_TIME: 100000000\n}");
    stepClass(
        state, [] { return tracerClass().Count(); },
        [r](int i) { CreateTracer(0, r, 0, 100 + i * 12, 250, 0, 0, 0, 0, REGISTERS{}); }, DoTracers);
    ResetTracers();
}
BENCHMARK(BM_Tracers);

} // namespace
