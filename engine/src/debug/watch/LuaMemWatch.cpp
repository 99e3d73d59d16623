/*
 * Draws the Lua memory body and keeps its record up to date in the same pass. Each frame first
 * checks whether the state is a different one, then reads its memory use, raises the maximum and
 * fits the history to the window's width before a sample may be stored. The widgets below edit the
 * record directly, and the collector section passes changed settings on to Lua. The record belongs
 * to the caller and must persist between frames, since the timers, the history and the last seen
 * state live in it.
 */
#include "LuaMemWatch.h"

#include "text/console/CommandConsole.h"
#include "text/console/commonConsoleOverlay.h"
#include "platform/cp_log.h"
#include "platform/net/cp_web.h"

#include <imgui.h>
#include <lua.hpp>

#include <algorithm>
#include <cassert>
#include <locale>
#include <sstream>

namespace {

constexpr const char* kGcManual = "https://www.lua.org/manual/5.4/manual.html#2.5";

// The write index marks the oldest entry of the ring, so passing it as the plot's offset puts the
// oldest sample at the left and the newest at the right. The maximum sets the top of the scale.
void historyPlot(const LuaMemWatcher& watcher)
{
    ImGui::SetNextItemWidth(-1);
    ImGui::PlotLines("##history", watcher.history.data(), int(watcher.history.size()), watcher.writeIndex, nullptr,
                     0.0f, float(watcher.maximum), ImVec2(0, 80));
}

// A float field that ends 200 pixels short of the window's right edge; negatives become 0.
void intervalField(const char* label, float& value)
{
    ImGui::PushItemWidth(-200);
    if (ImGui::InputFloat(label, &value, 0.25f, 0.25f, "%.2f") && value < 0)
        value = 0;
    ImGui::PopItemWidth();
}

// An integer field; true once its edit has ended.
bool gcField(const char* label, int& value)
{
    ImGui::PushItemWidth(-200);
    ImGui::InputInt(label, &value, 1, 100);
    ImGui::PopItemWidth();
    // Waits for the edit to finish, so typing 150 does not hand 1 and then 15 to the collector. It
    // asks about the last item, which must still be the field.
    return ImGui::IsItemDeactivatedAfterEdit();
}

void setIncremental(lua_State* state, const LuaMemWatcher& watcher)
{
    // Lua reads a zero parameter as "keep the current value", so the clamps' lower limit of 1 also
    // makes sure that each setting really takes effect.
    lua_gc(state, LUA_GCINC, watcher.pause, watcher.stepMultiplier, watcher.stepSize);
}

void setGenerational(lua_State* state, const LuaMemWatcher& watcher)
{
    lua_gc(state, LUA_GCGEN, watcher.minorMultiplier, watcher.majorMultiplier);
}

void collectorSection(lua_State* state, LuaMemWatcher& watcher, bool stateChanged)
{
    ImGui::TextUnformatted("Lua Garbage Collector Configuration");
    ImGui::SameLine();
    if (ImGui::SmallButton("(?)"))
        cp_openWebPage(kGcManual, true);
    ImGui::SameLine();
    ImGui::TextUnformatted("");

    const char* modes[] = {"Incremental", "Generational"};
    const bool modeChanged = ImGui::Combo("GC Type", &watcher.mode, modes, 2);
    // A new state starts with its own parameters, so the record's are pushed to it without waiting
    // for an edit.
    if (stateChanged || modeChanged)
        applyLuaGcSettings(state, watcher);

    if (watcher.mode == 1) {
        // Both fields are drawn before the results are combined; calling them inside the || would
        // skip the second one whenever the first reported an edit.
        const bool minor = gcField("GC Minor Multiplier", watcher.minorMultiplier);
        const bool major = gcField("GC Major Multiplier", watcher.majorMultiplier);
        if (minor || major) {
            clampLuaGcGenerational(watcher.minorMultiplier, watcher.majorMultiplier);
            setGenerational(state, watcher);
        }
        return;
    }
    bool edited = gcField("GC Pause", watcher.pause);
    // The |= evaluates its right side regardless, so all three fields are drawn in each frame.
    edited |= gcField("GC Step Multiplier", watcher.stepMultiplier);
    edited |= gcField("GC Step Size", watcher.stepSize);
    if (edited) {
        const LuaGcIncremental values =
            clampLuaGcIncremental({watcher.pause, watcher.stepMultiplier, watcher.stepSize});
        watcher.pause = values.pause;
        watcher.stepMultiplier = values.stepMultiplier;
        watcher.stepSize = values.stepSize;
        setIncremental(state, watcher);
    }
    ImGui::TextUnformatted("GC Presets:");
    static const struct {
        const char* label;
        int pause, stepMultiplier, stepSize;
    } presets[] = {{"Default", 200, 100, 13}, {"Aggressive", 150, 100, 20}, {"Extreme", 120, 100, 60}};
    // The preset values already lie within the clamps' limits and go to Lua unchecked.
    for (const auto& preset : presets) {
        ImGui::SameLine();
        if (ImGui::Button(preset.label)) {
            watcher.pause = preset.pause;
            watcher.stepMultiplier = preset.stepMultiplier;
            watcher.stepSize = preset.stepSize;
            setIncremental(state, watcher);
        }
    }
}

} // namespace

int luaMemHistoryLength(float contentWidth)
{
    // A width of 450 gives 150 samples; 240 would give 80 and is raised to 100.
    return std::max(100, int(contentWidth / 3));
}

void resizeLuaMemHistory(LuaMemWatcher& watcher, int length)
{
    const float last = watcher.history.empty() ? 0.0f : watcher.history.back();
    watcher.history.resize(size_t(length), last);
    // Needs a length above 0, which luaMemHistoryLength guarantees. After shrinking to 150
    // entries, an index of 170 becomes 20.
    watcher.writeIndex %= length;
}

void sampleLuaMem(LuaMemWatcher& watcher, int kilobytes, float delta)
{
    watcher.sinceSample += delta;
    // The interval must be exceeded, not just reached. With an interval of 1 s and frames of 0.4
    // s, the third frame samples at 1.2 s, and the surplus is dropped when the timer returns to 0.
    if (watcher.sinceSample <= watcher.updateInterval || watcher.history.empty())
        return;
    watcher.currentText = formatLocaleInteger(kilobytes);
    watcher.maximumText = formatLocaleInteger(watcher.maximum);
    watcher.history[size_t(watcher.writeIndex)] = float(kilobytes);
    watcher.writeIndex = (watcher.writeIndex + 1) % int(watcher.history.size());
    watcher.sinceSample = 0;
}

LuaGcIncremental clampLuaGcIncremental(LuaGcIncremental values)
{
    values.pause = std::clamp(values.pause, 1, 1000);
    values.stepMultiplier = std::clamp(values.stepMultiplier, 1, 1000);
    // The step size has a lower limit only.
    values.stepSize = std::max(values.stepSize, 1);
    return values;
}

void clampLuaGcGenerational(int& minorMultiplier, int& majorMultiplier)
{
    minorMultiplier = std::clamp(minorMultiplier, 1, 200);
    majorMultiplier = std::clamp(majorMultiplier, 1, 1000);
}

int readLuaGcMode(lua_State* state)
{
    // Lua offers no plain query: setting a mode returns the previous one. This call therefore
    // switches the state to incremental, with zeros to leave the parameters alone, and a
    // generational state must be switched back below.
    const int previous = lua_gc(state, LUA_GCINC, 0, 0, 0);
    if (previous == LUA_GCGEN) {
        lua_gc(state, LUA_GCGEN, 0, 0);
        return 1;
    }
    // With asserts compiled out, an unknown mode is logged and treated as incremental.
    if (previous != LUA_GCINC) {
        cp_log("LuaMemWatch: Unknown GC type\n");
        assert(false);
    }
    return 0;
}

void applyLuaGcSettings(lua_State* state, const LuaMemWatcher& watcher)
{
    if (watcher.mode == 1)
        setGenerational(state, watcher);
    else
        setIncremental(state, watcher);
}

std::string formatLocaleInteger(int value)
{
    std::ostringstream out;
    try {
        // The empty name selects the environment's locale; under a US English one, 1234567 becomes
        // "1,234,567".
        out.imbue(std::locale(""));
    } catch (const std::runtime_error&) {
        // An environment that names a locale this system lacks writes plain digits.
    }
    out << value;
    return out.str();
}

void commonDBToolsLuaMemWatchImpl(lua_State* state, const char* name, LuaMemWatcher& watcher, double delta)
{
    if (!state) {
        ImGui::Text("%s has no Lua state.", name);
        return;
    }
    // The record starts with a null state, so the first frame with a live state counts as a change
    // too.
    const bool stateChanged = state != watcher.state;
    if (stateChanged) {
        watcher.state = state;
        // The mode is taken from the new state, while the parameters stay those of the record and
        // are applied in the collector section.
        watcher.mode = readLuaGcMode(state);
    }
    const int current = lua_gc(state, LUA_GCCOUNT, 0);
    // Raised on every frame, before sampling, so a peak between two samples still counts and the
    // plot's scale covers the stored reading.
    watcher.maximum = std::max(watcher.maximum, current);
    resizeLuaMemHistory(watcher, luaMemHistoryLength(ImGui::GetContentRegionAvail().x));
    sampleLuaMem(watcher, current, float(delta));

    ImGui::Text("%s Memory Used: %s KB", name, watcher.currentText.c_str());
    ImGui::Text("Maximum Memory Used: %s KB", watcher.maximumText.c_str());
    ImGui::SameLine();
    // The button comes first in the condition because || would otherwise leave it undrawn in a
    // frame where the state changed.
    if (ImGui::SmallButton("Reset") || stateChanged) {
        watcher.maximum = current;
        watcher.maximumText = watcher.currentText;
    }
    ImGui::NewLine();
    ImGui::TextUnformatted("Memory Usage Over Time:");
    historyPlot(watcher);
    ImGui::NewLine();
    intervalField("Update Interval (Seconds)", watcher.updateInterval);
    ImGui::Separator();

    ImGui::Checkbox("Log Maximum Usage to Console", &watcher.logEnabled);
    intervalField("Log Interval (Seconds)", watcher.logInterval);
    if (watcher.logEnabled) {
        // The timer advances only while logging is on, so switching it off holds the time already
        // gathered.
        watcher.sinceLog += float(delta);
        if (watcher.sinceLog > watcher.logInterval) {
            getCommonConsole().Printf("%s Memory Used: %i\n", name, watcher.maximum);
            watcher.sinceLog = 0;
        }
    }
    ImGui::NewLine();
    ImGui::Separator();
    collectorSection(state, watcher, stateChanged);
    if (ImGui::Button("Perform Full GC Cycle"))
        lua_gc(state, LUA_GCCOLLECT, 0);
}
