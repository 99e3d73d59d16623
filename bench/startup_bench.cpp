// Start-up to the first drawn frame: the real game, run headless as a process of its own for
// the two frames that reach the first drawing, then its shutdown; also the same start with
// both frames unseen, what most of the tests' runs pay. Cold is the very first start
// (fresh save and temporary folders: no settings, no sprite caches to restore); warm starts on
// the folders of the run before. Besides the wall time, the counters give the process's CPU
// seconds and its peak memory. The context cases run a program with none of the game, linked
// against the drawing libraries alone (SDL2, EGL, GLES), that only makes the headless OpenGL ES
// context and draws a cleared frame, then also eight textures of a sprite page's size: what the
// drawing stand-in costs before the game does anything.
#include "gameProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Unseen, both frames are left undrawn, as the tests' runs leave the frames they do not look at.
GameProcessRun startOnce(const std::string& save, const std::string& temp, bool seen)
{
    setenv("KELVADOR_SAVE_DIR", save.c_str(), 1);
    setenv("KELVADOR_TEMP_DIR", temp.c_str(), 1);
    unsetenv("KELVADOR_DATA");
    const char* argv[] = {KELVADOR_EXE, "--headless", "--frames", "2", "--draw-from", seen ? "0" : "2", nullptr};
    return runGameProcess(argv);
}

void record(benchmark::State& state, double cpu, double peak)
{
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = peak;
}

void startUp(benchmark::State& state, bool cold, bool seen)
{
    const std::string root = (std::filesystem::temp_directory_path() /
                              ("kelvador-startup-bench-" + std::to_string(getpid())))
                                 .string();
    const std::string save = root + "/save", temp = root + "/temp";
    std::filesystem::remove_all(root);
    // A warm start follows a first one that wrote the settings and the sprite caches.
    if (!cold)
        startOnce(save, temp, true);
    double cpu = 0, peak = 0;
    for (auto _ : state) {
        if (cold)
            std::filesystem::remove_all(root);
        const GameProcessRun run = startOnce(save, temp, seen);
        if (!run.ok) {
            state.SkipWithError("the game did not start and end cleanly");
            break;
        }
        state.SetIterationTime(run.wallSeconds);
        cpu += run.cpuSeconds;
        peak = std::max(peak, run.peakMegabytes);
    }
    std::filesystem::remove_all(root);
    record(state, cpu, peak);
}

void contextOnly(benchmark::State& state, const char* textures)
{
    const char* argv[] = {CONTEXT_PROBE_EXE, textures, nullptr};
    double cpu = 0, peak = 0;
    for (auto _ : state) {
        const GameProcessRun run = runGameProcess(argv);
        if (!run.ok) {
            state.SkipWithError("the context was not made");
            break;
        }
        state.SetIterationTime(run.wallSeconds);
        cpu += run.cpuSeconds;
        peak = std::max(peak, run.peakMegabytes);
    }
    record(state, cpu, peak);
}

// Each case runs five times, one start a repetition: the medians are the figures to read, as
// a start-up's time varies with what else the machine does.
void fiveStarts(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK_CAPTURE(startUp, cold, true, true)->Apply(fiveStarts);
BENCHMARK_CAPTURE(startUp, warm, false, true)->Apply(fiveStarts);
BENCHMARK_CAPTURE(startUp, warm_unseen, false, false)->Apply(fiveStarts);
BENCHMARK_CAPTURE(contextOnly, context, "0")->Apply(fiveStarts);
BENCHMARK_CAPTURE(contextOnly, context_and_8_pages, "8")->Apply(fiveStarts);
