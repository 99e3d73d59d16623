// The scene "OPTIONS_OLD", the options screen of the title's options button, drawn by hand on
// the 800 x 480 menu sheet in four pages: the main page (links to the other pages and the
// about screen, the terrain zoom mode, sound effects and music on or off), the volumes with the
// button-click setting, the seven match settings, and the weapons switched on or off for play.
// Every change is stored at once. Game thread only.
#pragma once

#include "scene/Scene.h"
#include "scene/ViewButton.h"
#include "scene/ViewTextList.h"
#include "text/views/ScrollTextView.h"

class Image;

class Options_Old : public Scene {
public:
    enum Page { MAIN_PAGE = 0, VOLUME_PAGE = 1, SETTINGS_PAGE = 2, WEAPONS_PAGE = 3 };
    // The volume bars: their left end and length, and their top and bottom (design units).
    static constexpr int kBarLeft = 180, kBarLength = 496;
    static constexpr int kMusicBarTop = 120, kMusicBarBottom = 186;
    static constexpr int kSoundBarTop = 235, kSoundBarBottom = 301;
    // Below this many weapons switched on, online play takes more.
    static constexpr int kOnlineWeapons = 30;

    Options_Old();
    ~Options_Old() override;

    void Init() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override {}

    // Shows one page's controls and hides every other page's.
    void SetPage(int page);
    // A press held on a volume bar sets that volume in steps of 10 (10 .. 100).
    void UpdateVolumeSliders();
    // The volume a bar gives for a pointer x, or -1 when x is off the bar.
    static int VolumeAt(int x);

    int GetPage() const { return optionsPage; }
    int GetActiveWeapons() const { return activeWeapons; }
    int GetTotalWeapons() const { return totalWeaponCount; }
    bool IsSoundShownOn() const { return shownWave; }
    bool IsMusicShownOn() const { return shownMusic; }

private:
    enum ButtonIndex {
        BACK,
        VOLUME_PAGE_BUTTON,
        SETTINGS_PAGE_BUTTON,
        WEAPONS_PAGE_BUTTON,
        ABOUT_BUTTON,
        ZOOM_AUTO,
        ZOOM_LITE,
        ZOOM_STRETCH,
        SOUND_EFFECTS,
        MUSIC,
        CLICK_CHECKBOX,
        SETTINGS_TOGGLE,
        WEAPON_TOGGLE,
        ALL_ON,
        ALL_OFF,
        BUTTONS
    };

    void CreateButtons();
    void SetUpLists();
    void ShowZoomMode(int mode);
    void UpdateSoundToggles();
    void ToggleSelectedWeapon();
    void SetEveryWeapon(bool removed);
    void RefreshWeaponCounts();
    void DrawPageTexts();
    void DrawMainPage();
    void DrawVolumePage();
    void DrawWeaponPage();
    void DrawSettingRow(int row, int x, int y);
    void DrawWeaponRow(int row, int x, int y);
    void DrawWeaponIcon(const Image* icon, int x, int y, bool tinted, bool on) const;

    int optionsPage = MAIN_PAGE;
    ViewButton buttons[BUTTONS];
    ViewTextList settingsList;
    ViewTextList weaponList;
    ScrollTextView description;
    bool shownWave = false, shownMusic = false;
    int appliedMusicVolume = 0, appliedSoundVolume = 0;
    int activeWeapons = 0, totalWeaponCount = 0;
    int describedWeapon = -1;
};

Options_Old& getOptionsOld();
