// The match screen's drawing alone, as a frame of a shot draws it: the whole game started on
// the headless GL view (llvmpipe) at 1280 x 720 with its banks, fonts and weapon packs, a
// hot-seat match past its overview, 50 live weapon objects of the shipped packs in the air (20
// shells and seekers, 10 super balls, 10 splinters, 5 lightning bolts, 5 blasts, stepped a
// tenth of a second so they fly, trail and grow) and the plasma layers that the draw pass
// shows (layers 1 to 4) full: every tile active, every pixel lit. Nothing is stepped while
// the frames are timed; 60 frames a second leave 16.7 ms a frame.
//
// Side by side, the yardstick of the renderer: one full-screen textured quad, blended, on the
// same view. The frame of the match screen with nothing in flight (the aiming screen, and a
// shot's frame before anything is launched) should stay within four of those.
#include "HeadlessGlView.h"

#include "app/Application.h"
#include "game/match/Game.h"
#include "game/view/GameView.h"
#include "game/effects/PlasmaLayer.h"
#include "game/effects/gameEffects.h"
#include "graphics/gles/cp_3d.h"
#include "objects/projectiles/Bullet.h"
#include "objects/blasts/Explosion.h"
#include "objects/blasts/KVLightning.h"
#include "objects/blasts/Shrapnel.h"
#include "objects/projectiles/SuperBall.h"
#include "platform/cp_app.h"
#include "platform/display/cp_glview.h"
#include "platform/files/cp_path.h"
#include "platform/display/cp_screen.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_time.h"
#include "weapons/triggers/triggers.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kFrameMs = 16;

void runFrames(int count)
{
    for (int i = 0; i < count; ++i) {
        cp_advanceSimulatedClock(kFrameMs);
        doFrame();
    }
}

// The game as the shell starts it, in a hot-seat match that has left its overview.
GameView* startMatch()
{
    static HeadlessGlView view(1280, 720);
    static GameView* screen = nullptr;
    static bool tried = false;
    if (tried)
        return screen;
    tried = true;
    auto folder = std::filesystem::temp_directory_path() / "kelvador-matchscreen-bench";
    std::filesystem::create_directories(folder / "temp");
    setenv("KELVADOR_SAVE_DIR", folder.c_str(), 1);
    setenv("KELVADOR_TEMP_DIR", (folder / "temp").c_str(), 1);
    setenv("KELVADOR_DATA", BUILT_DATA, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string match = (folder / "hotseat.json").string();
    std::ofstream(match) << R"({"mode": 1, "terrainType": 3, "player1": {"type": 0}, "player2": {"type": 0}})";

    cp_markGameThread();
    cp_getAppDelegate().appActiveFlag = true;
    if (!view.initializeEAGL())
        return nullptr;
    cp_setGLView(&view);
    cp_startSimulatedClock();
    std::string error;
    if (!cp_enterResourceFolder(&error))
        return nullptr;
    cp_measureScreen();
    setStartScene("GAME");
    setFixedSeed(7);
    setTestMatchFile(match.c_str());
    initApplication();
    cp_startSoundSystem();
    startGame();
    runFrames(5);
    screen = getGame().GetView();
    if (!screen)
        return nullptr;
    getGame().Send(command::LeaveOverview{});
    runFrames(80);
    return screen;
}

template <class Record>
Record* record(const char* name)
{
    int kind = 0;
    return static_cast<Record*>(findAction(name, &kind));
}

int launchObjects()
{
    auto* shell = record<BULLET_STRUCT>("HEAVY_SHELL");
    auto* seeker = record<BULLET_STRUCT>("SEEKER");
    auto* ball = record<SUPERBALL_STRUCT>("SUPER_BALL");
    auto* splinters = record<SHRAPNEL_STRUCT>("SPLINTERS");
    auto* bolt = record<LIGHTNING_STRUCT>("BOLT");
    auto* blast = record<EXPLOSION_STRUCT>("BLAST_LARGE");
    if (!shell || !seeker || !ball || !splinters || !bolt || !blast)
        return 0;
    for (int i = 0; i < 10; ++i) {
        const double x = 60 + i * 70;
        CreateBullet(0, shell, 0, x, 120, 0, 0, 290, 40, REGISTERS{});
        CreateBullet(1, seeker, 0, x + 20, 100, 0, 0, 250, 40, REGISTERS{});
        CreateSuperBall(0, ball, 0, x + 30, 80, 0, 0, 300 + i * 6, 40, REGISTERS{});
        CreateShrapnel(0, splinters, 0, x + 40, 140, 0, 0, 270, 30, REGISTERS{});
        if (i % 2 == 0) {
            CreateLightning(0, bolt, 0, x + 50, 250, x + 50, 60, 0, 0, REGISTERS{});
            CreateExplosion(0, blast, 0, x + 60, 180, 0, 0, 0, 0, REGISTERS{});
        }
    }
    for (int step = 0; step < 25; ++step) {
        DoBullets(0.004);
        DoSuperBalls(0.004);
        DoShrapnels(0.004);
        DoLightnings(0.004);
        DoExplosions(0.004);
    }
    return bulletClass().Count() + superBallClass().Count() + shrapnelClass().Count() + lightningClass().Count() +
           explosionClass().Count();
}

// Every pixel of the drawn layers lit, every tile active.
void fillPlasma()
{
    for (int k = 1; k < GAME_PLASMA_LAYER_COUNT; ++k) {
        PlasmaLayer& layer = getGamePlasmaLayer(k);
        for (int y = 0; y < layer.pixels.height; ++y)
            std::memset(layer.pixels.pixels + size_t(y) * size_t(layer.pixels.pitch), 40 + 50 * k,
                        size_t(layer.pixels.width));
        for (int y = 0; y < layer.tileFlags.height; ++y)
            std::memset(layer.tileFlags.pixels + size_t(y) * size_t(layer.tileFlags.pitch), 1,
                        size_t(layer.tileFlags.width));
    }
}

// One quad over the whole 1280 x 720 screen, a texel a pixel, of a texture of opaque noise,
// alpha-blended, over the cleared screen: what any full-screen layer costs at the least.
void BM_FullScreenQuad(benchmark::State& state)
{
    if (!startMatch()) {
        state.SkipWithError("the game could not start on a headless OpenGL ES view");
        return;
    }
    constexpr int kWidth = 2048, kHeight = 1024;
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    uint32_t seed = 7;
    for (uint32_t& pixel : pixels) {
        seed = seed * 1664525u + 1013904223u;
        pixel = (seed >> 8) | 0xFF000000u;
    }
    const int texture = cp_3d_createTexture(pixels.data(), kWidth, kHeight);
    const int width = cp_getScreenWidth(), height = cp_getScreenHeight();
    auto frame = [&] {
        cp_3d_clear(0, 0, 0, 1);
        cp_3d_setBlendMode(1);
        cp_3d_setTextureFilter(int(state.range(0)));
        cp_3d_drawTexture(texture, 0, 0, width, height, width / 2.0, height / 2.0, 0, 1, 1, 1, 1, 1, 1);
        cp_3d_setTextureFilter(0);
        cp_3d_beginFrame();
    };
    frame();
    glFinish();
    for (auto _ : state) {
        frame();
        glFinish();
    }
    cp_3d_freeTexture(texture);
}

void BM_MatchScreenDraw(benchmark::State& state)
{
    GameView* screen = startMatch();
    if (!screen) {
        state.SkipWithError("the game could not start on a headless OpenGL ES view");
        return;
    }
    const int objects = state.range(0) ? launchObjects() : 0;
    if (state.range(1))
        fillPlasma();
    // Weapon objects are drawn while a shot flies; with nothing launched (objects 0) the frame
    // is that of the shot's start, or, with aiming 1, the aiming screen's.
    getGame().SetPhase(state.range(2) ? PHASE_TURN : PHASE_FIRING);
    // The first frames make what later frames reuse.
    for (int i = 0; i < 3; ++i)
        screen->Draw();
    glFinish();
    for (auto _ : state) {
        screen->Draw();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["live objects"] = objects;
    ResetBullets();
    ResetSuperBalls();
    ResetShrapnels();
    ResetLightnings();
    ResetExplosions();
    for (int k = 1; k < GAME_PLASMA_LAYER_COUNT; ++k)
        getGamePlasmaLayer(k).Clear();
    getGame().SetPhase(PHASE_TURN);
}

} // namespace

BENCHMARK(BM_FullScreenQuad)->ArgName("filter")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatchScreenDraw)
    ->ArgNames({"objects", "plasma", "aiming"})
    ->Args({0, 0, 1})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
