/*
 * Holds the scene behind the play menu: it fills the two player records from the settings,
 * forwards updates, drawing and resizes to a view it owns, and carries out what the view asks for.
 * The view reports names, colours, difficulty and mode through the setters, which clamp them and
 * keep records and settings in step. Init must load the settings before it copies them into the
 * records, and Terminate saves them on the way out. Starting a match or opening another screen
 * ends in a scene switch or a call to the network entries.
 */
#include "Menu_Old.h"

#include "MenuViewCommon_Old.h"
#include "menuCommon.h"
#include "networkEntries.h"

#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "core/math/randomNumber.h"
#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "game/settings/localSettings.h"
#include "game/settings/mainSettings.h"
#include "graphics/gles/cp_3d.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/input/cp_inputstate.h"
#include "platform/cp_log.h"
#include "scene/SceneManager.h"

#include <algorithm>
#include <cstdio>

namespace {

int clampColour(int colour)
{
    return std::clamp(colour, 2, 9);
}

// Keeps at most kPlayerNameLength bytes and also stays within the record's buffer, ending it with
// a zero. A null name becomes an empty one.
void copyName(Player& player, const char* name)
{
    std::snprintf(player.name, sizeof player.name, "%.*s", kPlayerNameLength, name ? name : "");
}

void nameComputer(int difficulty)
{
    // Difficulty counts from 0 but is shown from 1, so 4 gives "CPU 5".
    std::snprintf(playerRecord(1).name, sizeof playerRecord(1).name, "CPU %d", difficulty + 1);
}

} // namespace

Menu_Old& getMenuOld()
{
    static Menu_Old scene;
    return scene;
}

Menu_Old::Menu_Old()
{
    SetName("MENU_OLD");
}

Menu_Old::~Menu_Old() = default;

void Menu_Old::Init()
{
    resetLocalSettings();
    loadLocalSettings(nullptr);
    loadConfig();
    const MainSettings& settings = mainSettings();
    copyName(playerRecord(0), settings.player1Name.c_str());
    playerRecord(0).color = clampColour(settings.player1Color);
    copyName(playerRecord(1), settings.player2Name.c_str());
    playerRecord(1).color = clampColour(settings.player2Color);
    playerRecord(1).difficulty = std::clamp(settings.cpuDifficulty, 0, 9);

    // A new view is made on each entry, so the menu opens on the modes page whatever page it was
    // left on.
    view = std::make_unique<MenuViewCommon_Old>();
    view->Init(this);

    clearCommonTransitionSound();
    playCommonMusic("music\\kelvador.m4a");
    resetCommonTiming();
}

void Menu_Old::Terminate()
{
    stopCommonSounds();
    saveConfig();
    if (view) {
        view->Terminate();
        view.reset();
    }
}

void Menu_Old::Update()
{
    if (cp_inputGetKeyHit(CP_KEY_ESCAPE))
        GoToTitle();
    // Time is spent in fixed steps: a long frame runs several and a short one may run none, so the
    // widgets move at the same pace at different frame rates.
    for (int steps = takeCommonFixedSteps(kMenuStep); steps > 0; --steps)
        if (view)
            view->Update(kMenuStep);
}

void Menu_Old::Draw()
{
    if (!cp_3d_isReady() || !view)
        return;
    view->Draw();
    cp_3d_beginFrame();
}

void Menu_Old::Resize()
{
    if (view)
        view->Resize();
}

void Menu_Old::SetGameMode(int mode)
{
    setGameMode(mode);
    MainSettings& settings = mainSettings();
    Player& first = playerRecord(0);
    Player& second = playerRecord(1);
    // Both records are filled from the settings again, which clears names such as "CPU 5" that an
    // earlier mode put there.
    copyName(first, settings.player1Name.c_str());
    first.color = clampColour(settings.player1Color);
    copyName(second, settings.player2Name.c_str());
    second.color = clampColour(settings.player2Color);
    switch (mode) {
    case GAME_MODE_COMPUTER:
        first.type = PLAYER_LOCAL;
        second.type = PLAYER_COMPUTER;
        second.difficulty = std::clamp(settings.cpuDifficulty, 0, 9);
        nameComputer(second.difficulty);
        // Only the record's colour is changed, so the second player's colour in the settings
        // survives a match against the computer.
        while (second.color == first.color)
            second.color = int(randomNumber(8)) + 2;
        break;
    case GAME_MODE_HOTSEAT:
        first.type = PLAYER_LOCAL;
        second.type = PLAYER_LOCAL;
        break;
    case GAME_MODE_TEST:
        // These names stay in the records and don't replace the players' names in the settings.
        copyName(first, "PLAYER 1");
        copyName(second, "PLAYER 2");
        break;
    default:
        break;
    }
}

void Menu_Old::SetPlayer(int i, const char* name, int colour)
{
    Player& player = playerRecord(i);
    player.color = clampColour(colour);
    copyName(player, name);
    // A computer player's name and colour stop at the record. Otherwise its random colour would
    // overwrite the second player's saved one.
    if (player.type != PLAYER_LOCAL && player.type != PLAYER_REMOTE)
        return;
    // The settings take their values from the record, so they get the shortened name and the
    // clamped colour.
    MainSettings& settings = mainSettings();
    (i == 1 ? settings.player2Name : settings.player1Name) = player.name;
    (i == 1 ? settings.player2Color : settings.player1Color) = player.color;
}

void Menu_Old::SetCpuDifficulty(int difficulty)
{
    difficulty = std::clamp(difficulty, 0, 9);
    // Record, settings and the computer's name change together, so the name shows the difficulty
    // in use.
    playerRecord(1).difficulty = difficulty;
    mainSettings().cpuDifficulty = difficulty;
    nameComputer(difficulty);
}

const Player& Menu_Old::GetPlayer(int i) const
{
    return playerRecord(i);
}

int Menu_Old::GetPlayerColor(int i) const
{
    return playerRecord(i).color;
}

int Menu_Old::GetCpuDifficulty() const
{
    return playerRecord(1).difficulty;
}

void Menu_Old::StartMatch()
{
    cp_log("Menu: starting a match in mode %d: %s (colour %d) against %s (colour %d)\n", getGameMode(),
           playerRecord(0).name, playerRecord(0).color, playerRecord(1).name, playerRecord(1).color);
    // A match on this device starts a new match model, and no network back end stays active.
    KelvadorNetworkModel::instance().reset();
    OnlineServiceManager::instance().stopService();
    // Target practice goes straight to the game; the other modes pass through the shop first.
    getSceneManager().SwitchTo(getGameMode() == GAME_MODE_TEST ? "GAME" : "SHOP");
}

void Menu_Old::GoToLan()
{
    openLanLobby();
}

void Menu_Old::GoToOnline()
{
    openOnlineMenu();
}

void Menu_Old::GoToTitle()
{
    getSceneManager().SwitchTo("TITLE");
}
