// The "Weapon Scripting" window: screen sizes and a view lock for scripting weapons, reloading
// the weapon packs, and the match's scores, turn and tanks.
#include "gameDBTools.h"

#include "debug/commonDBTools.h"
#include "debug/service/serviceTools.h"
#include "game/effects/gameEffects.h"
#include "game/match/Game.h"
#include "game/settings/localSettings.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "scene/SceneManager.h"
#include "text/console/commonConsoleOverlay.h"
#include "weapons/packs/weaponpacks.h"
#include "weapons/script/WeapScript.h"

#include <imgui.h>

#include <cstring>

namespace {

void reloadWeaponScripts()
{
    WeapScript& weapons = getWeapScript();
    weapons.Init();
    weapons.SetConsole("weapscriptlog.txt", &getCommonConsole());
    weapons.SetConsoleMode(true);
    loadWeaponPacks("weapdata\\");
    loadEmitterFiles(false);
    loadLocalSettings(nullptr);
    weapons.Reset();
    getGame().ResetWeapons();
}

// Outside a match there is no turn to end.
void endTurn()
{
    if (std::strcmp(getSceneManager().GetCurrentSceneName(), "GAME") != 0)
        return;
    getWeapScript().Reset();
    Game& game = getGame();
    game.ResetWeapons();
    game.ForceEndTurn();
}

void redropTanks()
{
    for (int32_t i = 0; i < totalTanks(); ++i)
        if (Tank* tank = getTank(i))
            tank->DropTank(int32_t(tank->m_x));
}

} // namespace

void weaponScriptingDBToolCallback(bool* open)
{
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(0, 0), ImGuiCond_Once);
    ImGui::Begin("Weapon Scripting", open);
    ImGui::TextUnformatted("Screen settings to assist with weapon scripting efforts.");
    const bool small = ImGui::Button("800x536");
    ImGui::SameLine();
    const bool large = ImGui::Button("1600x970");
    bool lock = getWeaponScriptingScreenLock();
    if (ImGui::Checkbox("Lock Viewer", &lock))
        setWeaponScriptingScreenLock(lock);
    ImGui::Separator();
    if (ImGui::Button("Reload Weapon Scripts."))
        reloadWeaponScripts();
    ImGui::Separator();
    if (ImGui::Button("Reset Player Scores.")) {
        playerRecord(0).score = 0;
        playerRecord(1).score = 0;
    }
    ImGui::Separator();
    if (ImGui::Button("End Turn."))
        endTurn();
    ImGui::Separator();
    if (ImGui::Button("Re-Drop Tanks."))
        redropTanks();
    ImGui::End();
    // A new display size rebuilds the whole screen: only after the window is done.
    if (small)
        chooseDeviceResolution(800, 536);
    if (large)
        chooseDeviceResolution(1600, 970);
}
