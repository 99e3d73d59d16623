// A window's frames: the real game in a window, as a process of its own, for a thousand frames
// of a scene that waits for the player, warm (its sprite caches made by a run before), against
// the same start for two frames. The counters give what the frames alone cost: the processor
// time per frame (every thread of the game, the drawing stand-in's too) and the frames per
// second they came at (the frame timer lets 250 through; with vertical sync on, a display whose
// swaps wait lets its refresh rate through). The window is SDL's offscreen driver's, or a virtual
// X server's through xvfb-run (whose server's time counts too) where that is installed; neither's
// swaps wait. Mesa draws in software with one rasterising thread unless LP_NUM_THREADS says more.
#include "gameProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 1000;

GameProcessRun runWindow(bool virtualX, const char* scene, const char* size, int frames)
{
    setenv("SDL_VIDEODRIVER", virtualX ? "x11" : "offscreen", 1);
    const std::string count = std::to_string(frames);
    std::vector<const char*> argv;
    if (virtualX)
        argv = {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
    for (const char* word : {KELVADOR_EXE, "--frames", count.c_str(), "--scene", scene, "--size", size})
        argv.push_back(word);
    argv.push_back(nullptr);
    return runGameProcess(argv.data());
}

void windowFrames(benchmark::State& state, bool virtualX, const char* scene, const char* size, bool vsync = false)
{
    if (virtualX && !std::filesystem::exists("/usr/bin/xvfb-run")) {
        state.SkipWithError("xvfb-run is not installed");
        return;
    }
    const std::string root = (std::filesystem::temp_directory_path() /
                              ("kelvador-window-bench-" + std::to_string(getpid())))
                                 .string();
    std::filesystem::remove_all(root);
    if (vsync) {
        // The game asks for the stored vertical sync at every start, and keeps it while it has it.
        std::filesystem::create_directories(root + "/save");
        std::ofstream(root + "/save/engine.cfg") << "{\"engine\": {\"vsync\": \"1\"}}\n";
    }
    setenv("KELVADOR_SAVE_DIR", (root + "/save").c_str(), 1);
    setenv("KELVADOR_TEMP_DIR", (root + "/temp").c_str(), 1);
    unsetenv("KELVADOR_DATA");
    setenv("LP_NUM_THREADS", "1", 0);
    double cpuPerFrame = 0, framesPerSecond = 0;
    // The first start makes the sprite caches; the two-frame start is what every run pays first.
    runWindow(virtualX, scene, size, 2);
    for (auto _ : state) {
        const GameProcessRun start = runWindow(virtualX, scene, size, 2);
        const GameProcessRun run = runWindow(virtualX, scene, size, kFrames);
        if (!start.ok || !run.ok) {
            state.SkipWithError("the game did not run and end cleanly");
            break;
        }
        state.SetIterationTime(run.wallSeconds);
        cpuPerFrame += (run.cpuSeconds - start.cpuSeconds) * 1000 / (kFrames - 2);
        framesPerSecond += (kFrames - 2) / (run.wallSeconds - start.wallSeconds);
    }
    std::filesystem::remove_all(root);
    state.counters["cpu_ms_per_frame"] = benchmark::Counter(cpuPerFrame, benchmark::Counter::kAvgIterations);
    state.counters["frames_per_s"] = benchmark::Counter(framesPerSecond, benchmark::Counter::kAvgIterations);
}

// Each case runs three times: the medians are the figures to read.
void threeRuns(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK_CAPTURE(windowFrames, shop_320x200, false, "SHOP", "320x200")->Apply(threeRuns);
BENCHMARK_CAPTURE(windowFrames, title_1280x720, false, "TITLE", "1280x720")->Apply(threeRuns);
BENCHMARK_CAPTURE(windowFrames, shop_320x200_virtual_x, true, "SHOP", "320x200")->Apply(threeRuns);
BENCHMARK_CAPTURE(windowFrames, title_1280x720_virtual_x, true, "TITLE", "1280x720")->Apply(threeRuns);
BENCHMARK_CAPTURE(windowFrames, title_1280x720_vsync, false, "TITLE", "1280x720", true)->Apply(threeRuns);
BENCHMARK_CAPTURE(windowFrames, title_1280x720_virtual_x_vsync, true, "TITLE", "1280x720", true)->Apply(threeRuns);
