// Particles on llvmpipe, headless: how many textured emitter particles, and how many particles
// of a match's list, one frame can step and draw at 60 frames per second. And the plasma
// layers' update step over a megapixel of active tiles, beside a plain copy of a megapixel.
#include "HeadlessGlView.h"
#include "game/effects/GameParticleList.h"
#include "game/effects/PlasmaLayer.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/particles/ParticleEmitter.h"
#include "platform/cp_app.h"
#include "platform/files/cp_png.h"
#include "platform/display/cp_screen.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Measures particle stepping together with drawing, and the plasma update without any drawing. The
// two drawing benchmarks create a Screen first, which registers a headless view and sets the video
// mode, and skip themselves if its ready flag stayed false. They then step, draw and call glFinish
// in each timed frame, so that the rendering itself is counted. The plasma benchmark restores its
// layer outside the timing before each update, and its byte rate compares directly with that of
// the memcpy benchmark.
class Screen {
public:
    Screen() : view(1280, 720)
    {
        ready = view.initializeEAGL();
        if (!ready)
            return;
        cp_setGLView(&view);
        cp_getAppDelegate().graphicsMode = CP_GRAPHICS_OPENGL;
        cp_setVideoMode(0, 0, 32, 0);
    }
    // Runs after a failed start too. The graphics mode is left before the view is unregistered,
    // and the view member is destroyed only after this body, so it outlives both calls.
    ~Screen()
    {
        cp_switchGraphicsMode(CP_GRAPHICS_NONE);
        cp_setGLView(nullptr);
    }
    bool ready = false;

private:
    HeadlessGlView view;
};

// Makes an encoded PNG in memory by saving a picture to a temporary file and reading it back. The
// picture is a plain 32 x 32 square with all four channels at 200.
std::vector<uint8_t> softDotPng()
{
    const int size = 32;
    std::vector<uint8_t> pixels(size * size * 4, 200);
    const char* path = "/tmp/kv-particles-bench.png";
    cp_savePNG(path, size, size, size * 4, PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), pixels.data(),
               nullptr);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path);
    return bytes;
}

// A fountain whose pool is full: every particle lives 2 s and the pool refills as they die.
ParticleEmitter fullFountain(uint32_t particles)
{
    ParticleEmitter e;
    const std::vector<uint8_t> png = softDotPng();
    e.texture = std::make_shared<ParticleEmitter::Texture2D>(png.data(), png.size());
    e.sourcePosition = {640, 600};
    e.sourcePositionVariance = {200, 0};
    e.speed = 300;
    e.speedVariance = 100;
    e.angle = 90;
    e.angleVariance = 30;
    e.gravity = {0, -200};
    e.particleLifeSpan = 2;
    e.startColor = {1, 0.6f, 0.2f, 1};
    e.finishColor = {0.4f, 0.1f, 0, 0};
    e.startParticleSize = 12;
    e.finishParticleSize = 4;
    e.duration = -1;
    e.SetBlendFunc(1, 771);
    e.SetMaxParticles(particles);
    // Births balance deaths at this rate: 5000 particles living 2 s need 2500 new ones a second.
    e.emissionRate = float(particles) / e.particleLifeSpan;
    e.Start();
    // Runs 3 s ahead, longer than the 2 s life, so the first particles have already been replaced
    // when timing starts.
    for (int i = 0; i < 180; ++i)
        e.Update(1.0f / 60);
    return e;
}

void BM_EmitterStepAndDraw(benchmark::State& state)
{
    Screen screen;
    if (!screen.ready) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const uint32_t particles = uint32_t(state.range(0));
    ParticleEmitter e = fullFountain(particles);
    // Room for a full pool, as BuildVertices gets bare pointers without lengths: six vertices a
    // particle, each with two coordinates and four colour bytes.
    std::vector<double> positions(size_t(particles) * 12), texCoords(size_t(particles) * 12);
    std::vector<uint8_t> colors(size_t(particles) * 24);
    for (auto _ : state) {
        cp_3d_beginFrame();
        cp_3d_clear(0, 0, 0, 1);
        e.Update(1.0f / 60);
        const int n = e.BuildVertices(positions.data(), texCoords.data(), colors.data());
        cp_3d_setBlendFunc(e.blendSource, e.blendDestination, e.blendEquation);
        cp_3d_drawTrianglesColored(e.texture->textureIndex, texCoords.data(), positions.data(), colors.data(), n);
        // Waits for the drawing to finish; otherwise queued work could fall outside the frame that
        // caused it.
        glFinish();
    }
    state.counters["live"] = e.particleCount;
    // Scales the measured throughput to 60 frames a second: 20000 particles at 30 frames a second
    // give 10000.
    state.counters["particles/frame@60fps"] =
        benchmark::Counter(double(state.iterations()) * e.particleCount / 60.0, benchmark::Counter::kIsRate);
}

// A list as full as the match's particles get: each frame four fixed steps and one draw.
void BM_ListStepAndDraw(benchmark::State& state)
{
    Screen screen;
    if (!screen.ready) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const int particles = int(state.range(0));
    GameParticleList list;
    list.Init(1000, 1000, 0, nullptr, false, 100, 350);
    std::srand(1);
    // Tops the list up to the wanted number, within the timed frame. The live count is the slots
    // less the empty ones less one: with m_size 5002 and m_emptyCount 1 it is 5000, and adding
    // stops. A list with no first element is always added to.
    auto refill = [&] {
        while (list.m_first == -1 || list.m_size - list.m_emptyCount - 1 < particles)
            list.Add(255, 200, 80, 255, nullptr, 640, 360, std::rand() % 400 - 200, std::rand() % 400 - 300);
    };
    for (auto _ : state) {
        refill();
        // Four steps make 0.016 s, about one frame at 60 a second.
        for (int i = 0; i < 4; ++i)
            list.Do(0.004);
        cp_3d_beginFrame();
        cp_3d_clear(0, 0, 0, 1);
        list.DrawAt({0, 0, 1279, 719}, 0, 0);
        glFinish();
    }
    state.counters["particles/frame@60fps"] =
        benchmark::Counter(double(state.iterations()) * particles / 60.0, benchmark::Counter::kIsRate);
}

// One update step of a 1000 x 1000 layer whose every tile is active.
void BM_PlasmaUpdateMegapixel(benchmark::State& state)
{
    PlasmaLayer layer;
    layer.Init(1000, 1000, 1, int(state.range(0)), 100);
    layer.SetMode(1);
    layer.SetTileSize(12, 12);
    std::vector<uint8_t> noise(size_t(layer.pixels.pitch) * size_t(layer.pixels.height));
    std::srand(2);
    // Fills the inside with values from 55 to 254 and leaves a border of zeros one pixel wide.
    for (int y = 1; y < layer.pixels.height - 1; ++y)
        for (int x = 1; x < layer.pixels.width - 1; ++x)
            noise[size_t(y) * size_t(layer.pixels.pitch) + size_t(x)] = uint8_t(55 + std::rand() % 200);
    for (auto _ : state) {
        state.PauseTiming();
        // Update changes the layer, so pixels, tile flags and accumulated time are all put back;
        // every iteration then does the same work.
        std::memcpy(layer.pixels.pixels, noise.data(), noise.size());
        std::memset(layer.tileFlags.pixels, 1, size_t(layer.tileFlags.pitch) * size_t(layer.tileFlags.height));
        layer.timeAccumulator = 0;
        state.ResumeTiming();
        layer.Update(0.0100001);
        benchmark::DoNotOptimize(layer.pixels.pixels[500]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1000 * 1000);
}

// The yardstick: a megapixel of bytes copied.
void BM_MemcpyMegapixel(benchmark::State& state)
{
    std::vector<uint8_t> from(1000 * 1000, 7), to(1000 * 1000);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1000 * 1000);
}

} // namespace

// Wall time is used because llvmpipe rasterises on worker threads, whose time the default clock,
// the main thread's CPU time, would miss.
BENCHMARK(BM_EmitterStepAndDraw)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListStepAndDraw)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlasmaUpdateMegapixel)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyMegapixel)->Unit(benchmark::kMicrosecond);
