// Whole shots of the terrain-shaping and burning weapon objects on the game's 800 x 425
// terrain, stepped at the game's 0.004 s until the last object has ended (one core): a fire
// storm of 60 fires with 10 fogs, a fan of dirt slingers, a magic wall, tunnels of dirt
// movers and a debris of a 160-pixel disc of dirt. The plasma stamps of fires and fogs belong
// to the plasma layers' steps and are not part of these shots.
#include "core/math/trigTables.h"
#include "game/terrain/Terrain.h"
#include "game/match/gameRandom.h"
#include "game/match/NetRandom.h"
#include "game/terrain/gameTerrain.h"
#include "graphics/images/Image.h"
#include "objects/dirt/Debris.h"
#include "objects/weaponObjects.h"
#include "platform/cp_log.h"
#include "weapons/script/WeapScript.h"
#include "weapons/WeaponTerrain.h"
#include "weapons/triggers/triggers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each benchmark argument picks one entry of kShots, and BM_WholeShot plays it to its end. The
// scripts are loaded once per call; then each iteration, with the clock stopped, reseeds the
// generator, regenerates the terrain and creates the objects. The timed part is only the stepping
// of the action classes until anyActive finds none live. Classes are reached through the hooks
// that getActionClass returns, so ready() must have installed them first.
const PixelFormat kFormat = PixelFormat::Make(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);

// One script section and how often it is launched. Copy i starts at x + 7i with angle + 11i, so
// the 60 flames run from x 300 to 713 and from angle 200 to 849; the angle is passed on unwrapped.
struct Launch {
    int kind;
    const char* name;
    const char* body;
    int count;
    double x, y, angle, power;
};

// All launches of a shot are created before its first step. The list must not be empty, as
// BM_WholeShot reads launches[0] to recognise the debris case.
struct Shot {
    const char* name;
    std::vector<Launch> launches;
};

const std::vector<Shot> kShots = {
    {"fire storm",
     {{ACTION_FIRE, "Flame",
       "{ BURN_TIME: 3000 GRAVITY_FLAG: TRUE DAMAGE_PER_SECOND: 20 DAMAGE_RADIUS: 10 DRAW_ANIM_SPEED: 12 "
       "FLICKER_FLAG: TRUE }",
       60, 300, 100, 200, 40},
      {ACTION_FOG, "Haze",
       "{ BURN_TIME: 3000 GRAVITY_FLAG: TRUE DAMAGE_PER_SECOND: 10 DAMAGE_RADIUS: 30 FOG_SIZE: 30 FOG_DENSITY: 4 }",
       10, 300, 100, 270, 20}}},
    {"dirt fan", {{ACTION_DIRTSLINGER, "Fan", "{ WIDTH: 40 HEIGHT: 80 DIRT_INDEX: 7 ANGLE_JITTER_RANGE: 30 }", 8, 350,
                   150, 0, 0}}},
    {"magic wall", {{ACTION_MAGICWALL, "Wall", "{ WIDTH: 60 HEIGHT: 120 DIRT_INDEX: 7 }", 1, 400, 300, 0, 0}}},
    {"tunnels", {{ACTION_DIRTMOVER, "Borer",
                  "{ MIN_WIDTH: 6 MAX_WIDTH: 20 HEIGHT: 200 THICKNESS: 8 DIRTFALL_FLAG: TRUE }", 6, 380, 300, 30,
                  0}}},
    {"debris", {{ACTION_DEBRIS, "Rubble",
                 "{ RADIUS_FPS: 200 RENDER_FPS: 30 FILL_AIR_FLAG: TRUE FILL_DIRT_FLAG: TRUE MAX_RADIUS_FLAG: TRUE "
                 "MAX_RADIUS: 90 }",
                 1, 400, 250, 0, 0}}},
};

// The library may enter a benchmark function several times while it settles the iteration count,
// so the static flag keeps the set-up to one run per process.
void ready()
{
    static bool started = false;
    if (started)
        return;
    auto folder = std::filesystem::temp_directory_path() / "kelvador-bench";
    std::filesystem::create_directories(folder / "temp");
    setenv("KELVADOR_SAVE_DIR", folder.c_str(), 1);
    setenv("KELVADOR_TEMP_DIR", (folder / "temp").c_str(), 1);
    cp_setAppName("Kelvador Bench");
    initTrigTables();
    installWeaponObjects();
    getWeapScript().Init();
    started = true;
}

bool anyActive()
{
    // Relies on the kinds from ACTION_BULLET to ACTION_DEBRIS being consecutive. A class without
    // an active hook counts as idle.
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
        if (auto active = getActionClass(kind).active; active && active())
            return true;
    return false;
}

void BM_WholeShot(benchmark::State& state)
{
    ready();
    const Shot& shot = kShots[size_t(state.range(0))];
    state.SetLabel(shot.name);
    for (const Launch& l : shot.launches)
        getActionClass(l.kind).loadConfig(l.body, l.name);
    // Debris needs a mask picture, which is put into the loaded record by hand. The picture is
    // static because the record keeps a bare pointer to it after this function returns.
    if (int kind = 0; shot.launches[0].kind == ACTION_DEBRIS) {
        auto* rubble = static_cast<DEBRIS_STRUCT*>(findAction("Rubble", &kind));
        // A 160 x 160 dirt picture, solid but for its corners.
        static Image picture;
        if (!picture.pixels && picture.Create(160, 160))
            for (int y = 0; y < 160; ++y)
                for (int x = 0; x < 160; ++x)
                    picture.pixels[y * picture.pitch + x] = (x - 80) * (x - 80) + (y - 80) * (y - 80) < 6400;
        rubble->dirtMaskImageFlag = true;
        rubble->dirtMaskImageList[0] = &picture;
        rubble->totalDirtMaskImageCount = 1;
    }
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        getGameRandom().SetSeed(7);
        getTerrain().Generate(800, 425, TERRAIN_FLATS, kFormat);
        // These are pointers to the terrain's images, so they are set again after each Generate.
        weaponTerrain() = {&getTerrain().Mask(), &getTerrain().ColorImage()};
        for (const Launch& l : shot.launches) {
            int kind = 0;
            void* record = findAction(l.name, &kind);
            for (int i = 0; i < l.count; ++i)
                getActionCreator(kind)(0, record, 0, l.x + i * 7, l.y, 0, 0, l.angle + i * 11, l.power, 0, 0, 0, 0);
        }
        state.ResumeTiming();
        steps = 0;
        // The cap ends a shot that never dies out after 100000 steps, which is 400 s of game time.
        while (anyActive() && steps < 100000) {
            for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
                if (auto step = getActionClass(kind).step)
                    step(0.004);
            ++steps;
        }
    }
    // Holds the step count of the last iteration, not a sum, since steps restarts at 0 each time.
    state.counters["steps"] = steps;
}
// The range must match the indexes of kShots, which is read without a bounds check: five shots, 0
// to 4.
BENCHMARK(BM_WholeShot)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
