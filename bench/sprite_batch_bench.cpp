// Batched textured quads on llvmpipe through the drawing interface, headless: how many 32 x 32
// sprites one frame can hold at 60 frames per second.
#include "HeadlessGlView.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/display/cp_screen.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Draws a given number of rotated sprites from one texture in a single batch per frame and derives
// how many would fit at 60 frames a second. The view must be registered and the video mode set
// before the texture is made, and the mode is left before the view is unregistered.
void BM_SpriteBatch(benchmark::State& state)
{
    HeadlessGlView view(1280, 720);
    if (!view.initializeEAGL()) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    cp_setGLView(&view);
    cp_getAppDelegate().graphicsMode = CP_GRAPHICS_OPENGL;
    cp_setVideoMode(0, 0, 32, 0);
    std::vector<uint8_t> pixels(256 * 256 * 4, 0xC0);
    const int texture = cp_3d_createTexture(pixels.data(), 256);
    const int sprites = int(state.range(0));
    for (auto _ : state) {
        cp_3d_beginFrame();
        cp_3d_clear(0, 0, 0, 1);
        cp_3d_beginTextureBatch(texture);
        // Walks the 64 tiles of the 256 x 256 texture and scatters the sprites: i = 19 takes
        // column 3, row 2, and lands at (703, 287), turned by 19.
        for (int i = 0; i < sprites; ++i)
            cp_3d_batchTextureRotated(32 * (i % 8), 32 * ((i / 8) % 8), 32 * (i % 8) + 32, 32 * ((i / 8) % 8) + 32,
                                      (i * 37) % 1280, (i * 53) % 720, i % 360, 1, 1, 1, 1, 1, 1);
        cp_3d_endTextureBatch();
        // Keeps the rendering inside the timed frame.
        glFinish();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sprites/frame@60fps"] =
        benchmark::Counter(double(state.iterations()) * sprites / 60.0, benchmark::Counter::kIsRate);
    cp_switchGraphicsMode(CP_GRAPHICS_NONE);
    cp_setGLView(nullptr);
}

} // namespace

BENCHMARK(BM_SpriteBatch)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
