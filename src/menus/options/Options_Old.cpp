/*
 * Runs an options scene made of a main page and three sub-pages: volume bars, match settings and
 * weapons. Init loads the local settings, then builds the buttons and lists; SetPage chooses what
 * is usable by enabling and disabling these shared widgets rather than creating new ones. Update
 * polls the buttons and lists, passes changes to the sound, camera and settings code, and saves
 * them as they are made, with no apply step. Copies of the sound flags and volumes tell it when a
 * value has really changed. The weapon page keeps at least one weapon on when a single weapon is
 * switched off.
 */
#include "Options_Old.h"

#include "menus/menuCommon.h"

#include "art/GameFonts.h"
#include "common/commonServices.h"
#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "core/formats/Preferences.h"
#include "game/view/gameCamera.h"
#include "game/view/gameViewArt.h"
#include "game/settings/localSettings.h"
#include "game/settings/mainSettings.h"
#include "graphics/images/Image.h"
#include "platform/input/cp_inputstate.h"
#include "platform/audio/cp_sound.h"
#include "scene/SceneManager.h"
#include "scene/designPointer.h"
#include "text/fonts/TTFont.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>

namespace {

constexpr const char* kZoomModeKey = "game.terrainZoomMode";
constexpr const char* kScreenLockKey = "game.weaponScriptingScreenLockFlag";

// The x and y are the button's centre in design coordinates; the one margin is used for both
// directions.
struct OptionsButtonPlace {
    const char* image;
    int x, y, margin;
};

// The weapon of a carousel row: the first usable weapon from that index on.
WEAPLIST_STRUCT* weaponOfRow(int row)
{
    // A negative row is treated as 0, and empty entries are passed over: if entry 3 is null, row 3
    // yields the weapon at 4. The result is null when nothing usable follows, so callers must
    // check it.
    const int count = totalUnlockedWeapons();
    for (int i = std::max(row, 0); i < count; ++i)
        if (WEAPLIST_STRUCT* weapon = getUnlockedWeapon(i))
            return weapon;
    return nullptr;
}

bool anyWeaponOn()
{
    for (int i = 0; i < totalWeapons(); ++i) {
        // The lookup may yield null for an index, which counts as a weapon that is not on.
        const WEAPLIST_STRUCT* weapon = getUnlockedWeapon(i);
        if (weapon && !weapon->removedFlag)
            return true;
    }
    return false;
}

} // namespace

Options_Old& getOptionsOld()
{
    static Options_Old scene;
    return scene;
}

Options_Old::Options_Old()
{
    SetName("OPTIONS_OLD");
}

Options_Old::~Options_Old() = default;

// Turns a pointer x into a volume in steps of 10, or -1 when it lies off the bar. An offset of 0
// gives 10, and 200 gives 40.4 percent, cut to 40 and raised to 50. An offset of 495 would reach
// 110, hence the cap. The bar therefore cannot select 0.
int Options_Old::VolumeAt(int x)
{
    const int a = x - kBarLeft;
    if (a < 0 || a > kBarLength)
        return -1;
    return std::min(int(a / 495.0 * 100 / 10) * 10 + 10, 100);
}

void Options_Old::CreateButtons()
{
    // The flags are read before the table is built, since its image names depend on them.
    shownWave = cp_getWaveFlag();
    shownMusic = cp_getMusicFlag();
    const int zoomMode = getTerrainZoomMode();
    // The entries must stand in the order of ButtonIndex, because the loop below uses the position
    // in this table as the button's index.
    const OptionsButtonPlace places[BUTTONS] = {
        {"backarrow", 48, visibleDesignBottom() - 62, 0},
        {"musvolbutton", 165, 165, 23},
        {"settingsbutton", 400, 165, 23},
        {"weaponselectbutton", 635, 165, 23},
        {"infobutton", 635, 295, 23},
        {zoomMode == 0 ? "radioonbutton" : "radiooffbutton", 315, 295, 10},
        {zoomMode == 1 ? "radioonbutton" : "radiooffbutton", 400, 295, 10},
        {zoomMode == 2 ? "radioonbutton" : "radiooffbutton", 485, 295, 10},
        {shownWave ? "sfxonbutton" : "sfxoffbutton", 610, 410, 23},
        {shownMusic ? "musiconbutton" : "musicoffbutton", 722, 413, 23},
        {"checkbox_off", 190, 350, 23},
        {"checkbutton", 705, 255, 23},
        {"checkbutton", 368, 231, 23},
        {"add_all", 490, 429, 13},
        {"remove_all", 663, 429, 13},
    };
    for (int i = 0; i < BUTTONS; ++i)
        initViewButton(buttons[i], viewArt(places[i].image), places[i].x, places[i].y, places[i].margin,
                       places[i].margin);
    // The back button reaches further to the left and upwards, towards the screen's corner.
    Image* back = viewArt("backarrow");
    const int x = places[BACK].x, y = places[BACK].y;
    const int halfWidth = int(designWidthOf(back) / 2), halfHeight = int(designHeightOf(back) / 2);
    // This replaces the rectangle set in the loop. For an image 60 wide centred at 48, the left
    // edge is 48 - 30 - 23 = -5 and the right edge is 78, without a margin on that side.
    buttons[BACK].InitRect(back, viewArt("halo"), &getCommonNativeSheet(), x, y, x - halfWidth - 23,
                           y - halfHeight - 23, x + halfWidth, y + halfHeight);
    for (ButtonIndex wide : {ALL_ON, ALL_OFF})
        buttons[wide].SetPressedParams(0, 0, 0, 1.35, 1, 1, 1, 1, 1);
    // The other pages' controls start hidden.
    for (ButtonIndex hidden : {CLICK_CHECKBOX, SETTINGS_TOGGLE, WEAPON_TOGGLE, ALL_ON, ALL_OFF})
        buttons[hidden].SetEnabled(0);
}

// Prepares both lists and the description box in their inactive state; SetPage switches them on.
// It runs at every Init, so the weapon list's row count follows what is unlocked at that time.
void Options_Old::SetUpLists()
{
    GameFonts fonts = getGameFonts();
    SpriteSheet* sheet = &getCommonNativeSheet();
    settingsList.Init(140, 80, 650, 425, 1, 0, sheet, 70);
    settingsList.SetCount(MATCH_SETTING_COUNT);
    settingsList.SetTickSound(getCommonSound(COMMON_SOUND_TICK));
    settingsList.SetFont(&fonts.font20);
    settingsList.SetBackground({0, 0, 0, 255}, {0, 0, 0, 0});
    settingsList.SetEdgeFades({0, 0, 0, 255}, 70);
    settingsList.SetHighlightBand({255, 255, 0, 50}, {255, 255, 0, 10}, 70);
    // The callback holds a pointer to this scene. The list is a member of it, so the pointer stays
    // good as long as the list does, provided the scene is not copied or moved.
    settingsList.SetRowCallback([this](int row, int x, int y) { DrawSettingRow(row, x, y); });
    settingsList.SetTapSelect(true);
    settingsList.SetActive(0);

    weaponList.Init(420, 73, 730, 388, 1, 0, sheet, 48);
    weaponList.SetCount(totalUnlockedWeapons());
    weaponList.SetTickSound(getCommonSound(COMMON_SOUND_TICK));
    weaponList.SetFont(&fonts.font16);
    weaponList.SetBackground({0, 0, 0, 255}, {0, 0, 0, 0});
    weaponList.SetEdgeFades({0, 0, 0, 255}, 80);
    weaponList.SetHighlightBand({255, 255, 0, 50}, {255, 255, 0, 10}, 48);
    weaponList.SetRowCallback([this](int row, int x, int y) { DrawWeaponRow(row, x, y); });
    weaponList.SetTapSelect(true);
    weaponList.SetActive(0);

    // The box is released first because Init can run more than once on the same scene object.
    description.Free();
    description.Init(sheet, &fonts.font11, 100, 'f', false, 80, 176, 304, 308);
    description.SetRowHeight(int(fonts.font11.MaxCharacterHeight(false)) + 5);
    description.SetVisible(false);
    // No row has the index -1, so after a rebuild no weapon counts as described.
    describedWeapon = -1;
}

// The order matters: local settings are loaded before the widgets that show them are built, and
// the volumes are copied before Update can compare against them.
void Options_Old::Init()
{
    loadLocalSettings(nullptr);
    GameFonts fonts = getGameFonts();
    fonts.font11.ResetDrawState();
    fonts.font13.ResetDrawState();
    CreateButtons();
    // The volumes the sound plays at are the engine's (kept in "engine.cfg", changed by the hot
    // keys and the scripted options too): the main settings show them as they are.
    MainSettings& settings = mainSettings();
    settings.musicVolume = getCommonMusicVolume();
    settings.soundVolume = getCommonWaveVolume();
    // Starting from equal values means that touching a bar at its present volume neither sets nor
    // saves anything.
    appliedMusicVolume = settings.musicVolume;
    appliedSoundVolume = settings.soundVolume;
    SetUpLists();
    RefreshWeaponCounts();
    // SetPage is not needed here: CreateButtons has just disabled the sub-pages' controls, and
    // SetUpLists has left both lists inactive and the description hidden.
    optionsPage = MAIN_PAGE;
    clearCommonTransitionSound();
    playCommonMusic("music\\kelvador.m4a");
    resetCommonTiming();
}

void Options_Old::Terminate()
{
    stopCommonSounds();
}

// Switches everything off and then enables what the page needs, so no control of the previous page
// can stay active.
void Options_Old::SetPage(int page)
{
    // The loop starts after the back button, which therefore stays usable on all pages.
    for (int i = VOLUME_PAGE_BUTTON; i < BUTTONS; ++i)
        buttons[i].SetEnabled(0);
    settingsList.SetActive(0);
    weaponList.SetActive(0);
    description.SetVisible(false);
    switch (page) {
    case MAIN_PAGE:
        for (ButtonIndex shown : {VOLUME_PAGE_BUTTON, SETTINGS_PAGE_BUTTON, WEAPONS_PAGE_BUTTON, ABOUT_BUTTON, ZOOM_AUTO,
                                  ZOOM_LITE, ZOOM_STRETCH, SOUND_EFFECTS, MUSIC})
            buttons[shown].SetEnabled(1);
        break;
    case VOLUME_PAGE: buttons[CLICK_CHECKBOX].SetEnabled(1); break;
    case SETTINGS_PAGE:
        settingsList.SetActive(1);
        buttons[SETTINGS_TOGGLE].SetEnabled(1);
        break;
    case WEAPONS_PAGE:
        weaponList.SetActive(1);
        buttons[WEAPON_TOGGLE].SetEnabled(1);
        description.SetVisible(true);
        buttons[ALL_ON].SetEnabled(1);
        buttons[ALL_OFF].SetEnabled(1);
        break;
    default: break;
    }
    optionsPage = page;
}

void Options_Old::ShowZoomMode(int mode)
{
    // Relies on the three zoom buttons being consecutive and in the order of modes 0, 1 and 2. A
    // mode outside that range shows all three as off.
    for (int i = 0; i < 3; ++i)
        buttons[ZOOM_AUTO + i].SetImage(viewArt(i == mode ? "radioonbutton" : "radiooffbutton"));
}

// Each flag is handled in two steps: a click flips the copy, sets the platform and stores the
// preference; then the copy is compared with the platform. If the platform took the value, the
// second step does nothing, so one click sounds once.
void Options_Old::UpdateSoundToggles()
{
    Preferences& engine = getCommonEngineStore();
    if (buttons[SOUND_EFFECTS].WasClicked()) {
        shownWave = !shownWave;
        cp_setWaveFlag(shownWave);
        engine.SetBool("engine.wave", shownWave, true);
        playClick();
    }
    // Catches a flag that differs from the copy, for instance one changed outside this scene, and
    // makes the button follow the platform.
    if (cp_getWaveFlag() != shownWave) {
        shownWave = cp_getWaveFlag();
        playClick();
    }
    buttons[SOUND_EFFECTS].SetImage(viewArt(shownWave ? "sfxonbutton" : "sfxoffbutton"));

    if (buttons[MUSIC].WasClicked()) {
        shownMusic = !shownMusic;
        cp_setMusicFlag(shownMusic);
        engine.SetBool("engine.music", shownMusic, true);
        playClick();
    }
    if (cp_getMusicFlag() != shownMusic) {
        shownMusic = cp_getMusicFlag();
        playClick();
    }
    buttons[MUSIC].SetImage(viewArt(shownMusic ? "musiconbutton" : "musicoffbutton"));
}

// The counts are cached, so this has to be called after removedFlag changes on a weapon.
void Options_Old::RefreshWeaponCounts()
{
    activeWeapons = totalActiveWeapons();
    totalWeaponCount = totalUnlockedWeapons();
}

void Options_Old::ToggleSelectedWeapon()
{
    WEAPLIST_STRUCT* weapon = weaponOfRow(weaponList.CurrentRow());
    if (!weapon || totalWeapons() == 0) {
        playWarning();
        return;
    }
    // The flag is flipped first and the result tested. Switching off the last weapon leaves none
    // on, so the flip is undone with a warning, and nothing is saved.
    weapon->removedFlag = !weapon->removedFlag;
    if (!anyWeaponOn()) {
        weapon->removedFlag = false;
        playWarning();
        return;
    }
    playClick();
    RefreshWeaponCounts();
    saveLocalSettings(nullptr);
}

// The parameter has the sense of removedFlag: true switches the weapons off, false switches them
// on.
void Options_Old::SetEveryWeapon(bool removed)
{
    playClick();
    for (int i = 0; i < totalWeapons(); ++i)
        if (WEAPLIST_STRUCT* weapon = getWeapon(i))
            weapon->removedFlag = removed;
    // After switching all off, the weapon of the selected row is switched on again, so that the
    // selection can still offer one.
    if (removed)
        if (WEAPLIST_STRUCT* kept = weaponOfRow(weaponList.CurrentRow()))
            kept->removedFlag = false;
    RefreshWeaponCounts();
    saveLocalSettings(nullptr);
}

// Runs on every pass while the mouse button is held, so a drag is followed continuously. The
// applied copies limit the work to real changes: moving from offset 200 to 210 stays at 50 and
// triggers no further save or tick.
void Options_Old::UpdateVolumeSliders()
{
    if (optionsPage != VOLUME_PAGE || !cp_inputGetMouseButton())
        return;
    const IntPoint pointer = getDesignPointer(&getCommonNativeSheet());
    const int volume = VolumeAt(pointer.x);
    // A pointer beyond either end of the bar leaves the volume as it was, instead of setting it to
    // the nearest limit.
    if (volume < 0)
        return;
    MainSettings& settings = mainSettings();
    if (pointer.y >= kMusicBarTop && pointer.y <= kMusicBarBottom) {
        settings.musicVolume = volume;
        if (volume != appliedMusicVolume) {
            setCommonMusicVolume(volume);
            saveConfig();
            appliedMusicVolume = volume;
            playTick();
        }
    }
    if (pointer.y >= kSoundBarTop && pointer.y <= kSoundBarBottom) {
        settings.soundVolume = volume;
        if (volume != appliedSoundVolume) {
            setCommonWaveVolume(volume);
            saveConfig();
            appliedSoundVolume = volume;
            playTick();
        }
    }
}

void Options_Old::Update()
{
    SceneManager& scenes = getSceneManager();
    // Escape goes back one level: from a sub-page to the main page, and from there to the title.
    // The back button does the same, with a sound.
    if (cp_inputGetKeyHit(CP_KEY_ESCAPE)) {
        if (optionsPage != MAIN_PAGE)
            SetPage(MAIN_PAGE);
        else
            scenes.SwitchTo("TITLE");
    }
    // Buttons are updated before their clicks are read below, so this loop has to stay ahead of
    // the checks.
    for (ViewButton& button : buttons)
        button.Update();
    if (buttons[BACK].WasClicked()) {
        if (optionsPage != MAIN_PAGE) {
            playClick();
            SetPage(MAIN_PAGE);
        } else {
            playTransitionClick();
            scenes.SwitchTo("TITLE");
        }
    }
    const ButtonIndex pageButtons[3] = {VOLUME_PAGE_BUTTON, SETTINGS_PAGE_BUTTON, WEAPONS_PAGE_BUTTON};
    for (int i = 0; i < 3; ++i)
        if (buttons[pageButtons[i]].WasClicked()) {
            playClick();
            // The page numbers must follow one another in the same order as pageButtons: i = 2
            // opens the weapons page.
            SetPage(VOLUME_PAGE + i);
        }
    if (buttons[ABOUT_BUTTON].WasClicked()) {
        playTransitionClick();
        scenes.SwitchTo("ABOUT");
    }
    for (int i = 0; i < 3; ++i)
        if (buttons[ZOOM_AUTO + i].WasClicked()) {
            playClick();
            Preferences& saved = getCommonSaveData();
            // The camera call takes both settings together, so the stored screen lock flag is read
            // and passed along to keep it while the zoom mode changes.
            setGameCameraSettings(i, saved.GetBool(kScreenLockKey));
            saved.SetInt(kZoomModeKey, i, true);
            ShowZoomMode(i);
        }
    UpdateSoundToggles();
    // A tap on a row and the toggle button lead to the same step; when both arrive in one pass,
    // the setting advances only once.
    if (settingsList.TakeTapped() || buttons[SETTINGS_TOGGLE].WasClicked()) {
        playClick();
        // The row is used as a table index, so it is first forced into the table's range.
        const int row = std::clamp(settingsList.CurrentRow(), 0, MATCH_SETTING_COUNT - 1);
        const MatchSetting& setting = matchSettingsTable()[row];
        // Advances to the next choice and wraps: with 3 choices, value 2 goes to 0. Treating a
        // count of 0 as 1 avoids a division by zero.
        setMatchSetting(row, (setting.value + 1) % std::max(setting.choiceCount, 1));
        saveLocalSettings(nullptr);
    }
    if (weaponList.TakeTapped() || buttons[WEAPON_TOGGLE].WasClicked())
        ToggleSelectedWeapon();
    if (buttons[ALL_ON].WasClicked())
        SetEveryWeapon(false);
    if (buttons[ALL_OFF].WasClicked())
        SetEveryWeapon(true);
    UpdateVolumeSliders();
    if (buttons[CLICK_CHECKBOX].WasClicked()) {
        MainSettings& settings = mainSettings();
        settings.silenceButtonSfx = !settings.silenceButtonSfx;
        saveConfig();
        playClick();
    }
    // The lists and the description advance in steps of fixed length, as many as are due, so their
    // motion does not depend on the frame rate. A pass with no step due leaves them still.
    for (int steps = takeCommonFixedSteps(kMenuStep); steps > 0; --steps) {
        settingsList.Update(kMenuStep);
        weaponList.Update(kMenuStep);
        description.Update(0, kMenuStep);
    }
}
