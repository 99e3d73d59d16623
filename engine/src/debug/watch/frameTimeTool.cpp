// The "Frame Time" window: the time between two drawings of this window.
#include "watchTools.h"

#include "FrameTimeStats.h"

#include "debug/commonDBTools.h"

#include "platform/cp_time.h"

#include <imgui.h>

namespace {

// Tells whether g_last holds a real time; until then there is no interval to measure.
bool g_started = false;
uint64_t g_last = 0;
bool g_paused = false;

void figures(const FrameTimeStats& stats)
{
    // The accumulators have no usable least, greatest or quantiles before the first interval, so
    // fixed zero lines stand in for them.
    if (stats.Count() == 0) {
        for (const char* line : {"Min Time: 0 ms", "Max Time: 0 ms", "Avg Time: 0 ms", "P75 Time: 0 ms",
                                 "P90 Time: 0 ms", "P99 Time: 0 ms", "P99.9 Time: 0 ms"})
            ImGui::TextUnformatted(line);
        return;
    }
    ImGui::Text("Min Time: %f ms", stats.Minimum());
    ImGui::Text("Max Time: %f ms", stats.Maximum());
    ImGui::Text("Avg Time: %f ms", stats.Mean());
    ImGui::Text("P75 Time: %f ms", stats.Quantile(0));
    ImGui::Text("P90 Time: %f ms", stats.Quantile(1));
    ImGui::Text("P99 Time: %f ms", stats.Quantile(2));
    ImGui::Text("P999 Time: %f ms", stats.Quantile(3));
}

} // namespace

FrameTimeStats& getFrameTimeStats()
{
    static FrameTimeStats stats;
    return stats;
}

bool isFrameTimePaused()
{
    return g_paused;
}

bool takeFrameTimeSample(uint64_t now)
{
    if (!g_started) {
        g_started = true;
        g_last = now;
        return false;
    }
    const uint64_t interval = now - g_last;
    // Moves on even while paused, so the pause itself is never counted: with drawings 16 ms apart,
    // the first interval after resuming is 16 ms, however long the pause lasted. A stretch in
    // which the window is not drawn does count, as one long interval.
    g_last = now;
    if (!g_paused)
        getFrameTimeStats().Add(interval);
    return true;
}

void frameTimeDBToolCallback(bool* open)
{
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    // Returns before Begin, so no End is owed.
    if (!takeFrameTimeSample(cp_getNanoseconds()))
        return;
    FrameTimeStats& stats = getFrameTimeStats();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(0, 0), ImGuiCond_Once);
    ImGui::Begin("Frame Time", open, ImGuiWindowFlags_HorizontalScrollbar);
    figures(stats);
    ImGui::Separator();
    ImGui::TextUnformatted("History");
    const std::vector<float> history = stats.History();
    // The history is already in time order, hence the offset of 0. The width gives each of the
    // 1024 entries one pixel, and the scale ends at 32 ms.
    ImGui::PlotHistogram("##history", history.data(), int(history.size()), 0, nullptr, 0.0f, 32.0f,
                         ImVec2(1024, 200));
    ImGui::Separator();
    if (ImGui::Button("Pause"))
        g_paused = !g_paused;
    ImGui::SameLine();
    // Clears the figures only; the clock and the pause switch stay as they are.
    if (ImGui::Button("Reset"))
        stats.Reset();
    ImGui::End();
}
