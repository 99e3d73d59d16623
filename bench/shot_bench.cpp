// The costs of a shot (one core): fixed steps of a match with live bullets and explosions
// (the step must stay far below its 4 ms, so a network catch-up can run 50 times faster than
// real time with room to spare), and the terrain work of a crater and of falling dirt per
// pixel touched, beside a memcpy of the same bytes.
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/match/NetRandom.h"
#include "game/tanks/Player.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/terrain/gameTerrain.h"
#include "game/settings/localSettings.h"
#include "objects/projectiles/Bullet.h"
#include "objects/blasts/Explosion.h"
#include "objects/weaponObjects.h"
#include "platform/cp_log.h"
#include "weapons/script/WeapScript.h"
#include "weapons/triggers/triggers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

const PixelFormat kFormat = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
constexpr double PI = 3.1415927;

void prepareProcess()
{
    static bool ready = false;
    if (ready)
        return;
    auto folder = std::filesystem::temp_directory_path() / "kelvador-bench";
    std::filesystem::create_directories(folder / "temp");
    setenv("KELVADOR_SAVE_DIR", folder.c_str(), 1);
    setenv("KELVADOR_TEMP_DIR", (folder / "temp").c_str(), 1);
    cp_setAppName("Kelvador Bench");
    initTrigTables();
    installWeaponObjects();
    installGameScripting();
    getWeapScript().Init();
    ready = true;
}

// An 800 x 425 terrain of solid ground from row top down, in the 32-bit display format.
Terrain& groundFrom(int32_t top)
{
    Terrain& terrain = getTerrain();
    terrain.Generate(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT, TERRAIN_FLATS, kFormat);
    Image& mask = terrain.Mask();
    for (int32_t y = 0; y < terrain.Height(); ++y)
        std::memset(static_cast<uint8_t*>(mask.pixels) + size_t(y) * size_t(mask.pitch), y >= top ? 1 : 0,
                    size_t(terrain.Width()));
    for (TerrainColumn& column : terrain.Columns())
        column = TerrainColumn{};
    return terrain;
}

template <class Record>
Record* record(const char* name, const char* text, const char* (*load)(const char*, const char*))
{
    load(text, name);
    int kind = 0;
    return static_cast<Record*>(findAction(name, &kind));
}

// Fixed steps of a hot-seat match that nobody plays, with n bullets in flight over the ground
// (slow, so they stay in the air) and n explosions cutting rings into it; objects that end are
// launched again within the step's time.
void BM_StepWithLiveShots(benchmark::State& state)
{
    prepareProcess();
    resetPlayers();
    setGameMode(GAME_MODE_HOTSEAT);
    resetLocalSettings();
    getGameRandom().SetSeed(1);
    Game& game = getGame();
    game.Init();
    groundFrom(300);
    auto* shell = record<BULLET_STRUCT>("BENCH_SHELL", "{ GRAVITY_MODE: NONE BULLET_SPEED: 1 TRAIL_LENGTH: 12 }",
                                        loadBulletConfig);
    auto* blast = record<EXPLOSION_STRUCT>(
        "BENCH_BLAST",
        "{ RADIUS: 40 DAMAGE: 10 ERASE_TERRAIN_FLAG: TRUE DIRTFALL_FLAG: TRUE DRAW_DIRECTION: EXPLOSION_OUT "
        "ERASE_DIRECTION: EXPLOSION_OUT DRAW_COLOR: 5 EXPLOSION_SPEED: 50 }",
        loadExplosionConfig);
    const int n = int(state.range(0));
    int launched = 0;
    for (auto _ : state) {
        while (bulletClass().Count() < n) {
            ++launched;
            CreateBullet(0, shell, 0, 100 + (launched * 13) % 600, 100, 0, 0, launched % 360, 10, REGISTERS{});
        }
        while (explosionClass().Count() < n) {
            ++launched;
            CreateExplosion(0, blast, 0, 60 + (launched * 37) % 680, 300, 0, 0, 0, 0, REGISTERS{});
        }
        game.Step();
    }
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    game.Terminate();
}
BENCHMARK(BM_StepWithLiveShots)->ArgName("each")->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

// A crater of radius r cut into solid ground, ring by ring, to its end: the pixels of the disc
// in the mask (1 byte) and the colour image (4 bytes).
void BM_CraterCarving(benchmark::State& state)
{
    prepareProcess();
    const int r = int(state.range(0));
    auto* blast = record<EXPLOSION_STRUCT>("BENCH_CRATER",
                                           "{ DAMAGE: 0 ERASE_TERRAIN_FLAG: TRUE DRAW_DIRECTION: EXPLOSION_OUT "
                                           "ERASE_DIRECTION: EXPLOSION_OUT DRAW_COLOR: 5 CHAR_TERRAIN_STYLE: OFF }",
                                           loadExplosionConfig);
    blast->radius = r;
    for (auto _ : state) {
        state.PauseTiming();
        groundFrom(0);
        ResetDirtFall();
        state.ResumeTiming();
        CreateExplosion(0, blast, 0, 400, 212, 0, 0, 0, 0, REGISTERS{});
        while (explosionsActive())
            DoExplosions(0.004);
    }
    const double pixels = PI * r * r;
    state.SetItemsProcessed(int64_t(double(state.iterations()) * pixels));
    state.SetBytesProcessed(int64_t(double(state.iterations()) * pixels * 5));
    state.counters["ns/pixel"] = benchmark::Counter(double(state.iterations()) * pixels,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CraterCarving)->ArgName("radius")->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond);

// A slab of dirt as wide as the terrain, `height` rows thick, hanging 40 rows above the ground,
// falls until it rests: each sub-step moves every falling column between its fall top and its
// bottom by one row, in the mask and the colour image.
void BM_DirtFall(benchmark::State& state)
{
    prepareProcess();
    const int32_t height = int32_t(state.range(0)), gap = 40, top = 100;
    const int32_t floor = top + height + gap;
    double moved = 0; // mask pixels moved per fall, summed over its sub-steps
    for (int32_t k = 0; k < gap; ++k)
        moved += double(height + gap - k);
    moved *= GAME_TERRAIN_WIDTH;
    for (auto _ : state) {
        state.PauseTiming();
        Terrain& terrain = groundFrom(floor);
        Image& mask = terrain.Mask();
        for (int32_t y = top; y < top + height; ++y)
            std::memset(static_cast<uint8_t*>(mask.pixels) + size_t(y) * size_t(mask.pitch), 1,
                        size_t(terrain.Width()));
        ResetDirtFall();
        state.ResumeTiming();
        markDirtZone(0, top - 1, terrain.Width() - 1, floor - 1, false);
        while (isDirtFalling())
            DoDirtFall(0.004);
    }
    state.SetItemsProcessed(int64_t(double(state.iterations()) * moved));
    state.SetBytesProcessed(int64_t(double(state.iterations()) * moved * 5));
    state.counters["ns/pixel"] =
        benchmark::Counter(double(state.iterations()) * moved, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DirtFall)->ArgName("height")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// memcpy of the same bytes per pixel (1 of mask and 4 of colour), in rows of a terrain's width.
void BM_MemcpyPerPixel(benchmark::State& state)
{
    const size_t bytes = size_t(GAME_TERRAIN_WIDTH) * GAME_TERRAIN_HEIGHT * 5;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const double pixels = double(GAME_TERRAIN_WIDTH) * GAME_TERRAIN_HEIGHT;
    state.SetBytesProcessed(int64_t(double(state.iterations()) * double(bytes)));
    state.counters["ns/pixel"] =
        benchmark::Counter(double(state.iterations()) * pixels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MemcpyPerPixel)->Unit(benchmark::kMicrosecond);

} // namespace
