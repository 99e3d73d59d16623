// The "WeapLua Memory Watcher" window: the weapon Lua state's memory and collector, the match's
// collection at the end of every shot, and three stored memory-warning settings.
#include "gameDBTools.h"

#include "debug/commonDBTools.h"
#include "debug/watch/LuaMemWatch.h"
#include "game/match/Game.h"
#include "common/commonTiming.h"
#include "weapons/script/WeapScript.h"

#include <imgui.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kEnabledKey = "memorywarningenabled";
constexpr const char* kFreezeKey = "memorywarningfreeze";
constexpr const char* kLimitKey = "memorywarninglimit";

// Anything but "0" leaves a flag on, as the flags are stored "0" or "1".
bool readFlag(WeapScript& weapons, const char* key)
{
    return weapons.GetSetting(key, "1") != "0";
}

} // namespace

WeapLuaWarningSettings readWeapLuaWarningSettings()
{
    WeapScript& weapons = getWeapScript();
    WeapLuaWarningSettings settings;
    settings.enabled = readFlag(weapons, kEnabledKey);
    settings.freeze = readFlag(weapons, kFreezeKey);
    const std::string limit = weapons.GetSetting(kLimitKey, "16384");
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(limit.c_str(), &end, 10);
    // A limit that is no decimal number within an int keeps the default.
    if (end != limit.c_str() && *end == '\0' && errno == 0 && value >= 0 && value <= 0x7fffffff)
        settings.limit = boundWeapLuaMemoryLimit(int(value));
    return settings;
}

void weapLuaMemWatchDBToolCallback(bool* open)
{
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    static LuaMemWatcher watcher;
    static WeapLuaWarningSettings settings = readWeapLuaWarningSettings();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(350, 300), ImGuiCond_Once);
    ImGui::Begin("WeapLua Memory Watcher", open, ImGuiWindowFlags_HorizontalScrollbar);
    WeapScript& weapons = getWeapScript();
    commonDBToolsLuaMemWatchImpl(weapons.GetState(), "WeapLua", watcher, getCommonFrameTimer().frameDelta);
    ImGui::Separator();
    Game& game = getGame();
    bool collect = game.GetCollectGarbage();
    if (ImGui::Checkbox("GC At End of Round", &collect))
        game.SetCollectGarbage(collect);
    ImGui::Separator();
    if (ImGui::Checkbox("Enable Memory Limit Warning", &settings.enabled))
        weapons.WriteConfig(kEnabledKey, settings.enabled ? "1" : "0");
    if (ImGui::Checkbox("Freeze When Memory Limit Hit", &settings.freeze))
        weapons.WriteConfig(kFreezeKey, settings.freeze ? "1" : "0");
    ImGui::InputInt("Memory Limit", &settings.limit, 1, 100);
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        settings.limit = boundWeapLuaMemoryLimit(settings.limit);
        weapons.WriteConfig(kLimitKey, std::to_string(settings.limit).c_str());
    }
    ImGui::End();
}
