// The tabbed options screen's drawing: backdrop, page texts and bars, widgets.
#include "Options_Old.h"

#include "art/GameBanks.h"
#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "game/view/gameCamera.h"
#include "game/view/gameViewArt.h"
#include "game/view/interfaceDrawing.h"
#include "game/settings/localSettings.h"
#include "game/settings/mainSettings.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "text/fonts/TTFont.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>

namespace {

// Indexed by optionsPage, so the order must follow the Page enum; kZoomNames below is matched
// against getTerrainZoomMode() in the same way.
constexpr const char* kPageTitles[4] = {"Options:", "Music & Sound Volume:", "Game Settings:", "Weapon Selection:"};
constexpr const char* kZoomNames[3] = {"Auto", "Lite", "Stretch"};
constexpr const char* kWarning[5] = {"Warning:", "If you do not have at least", "30 weapons selected for Online Play",
                                     "up to the first 30 unselected weapons", "will be used by default."};
constexpr double kIconWidth = 35;

// Called before a font's first text in each drawing step. Colour codes are switched on because the
// row texts carry marks such as "^4" and "^2". Justification 0 starts the text at x, 1 ends it
// there and 2 centres it.
void resetOptionsFont(TTFont& font, int justification)
{
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(justification);
}

int letterHeight(TTFont& font)
{
    return int(font.StringHeight("M"));
}

void fillDesignRect(double x1, double y1, double x2, double y2, double r, double g, double b)
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    cp_3d_fillRect(int(sheet.ToScreenX(x1)), int(sheet.ToScreenY(y1)), int(sheet.ToScreenX(x2)),
                   int(sheet.ToScreenY(y2)), r, g, b, 1);
}

// A volume bar: white frame, dark inside, green up to the volume.
void drawVolumeBar(int top, int bottom, int volume)
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    const int x1 = int(sheet.ToScreenX(Options_Old::kBarLeft));
    const int x2 = int(sheet.ToScreenX(Options_Old::kBarLeft + Options_Old::kBarLength));
    const int y1 = int(sheet.ToScreenY(top)), y2 = int(sheet.ToScreenY(bottom));
    cp_3d_fillRect(x1, y1, x2, y2, 1, 1, 1, 1);
    cp_3d_fillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 0.1, 0.1, 0.1, 1);
    // One volume point is 4.95 design units: volume 50 fills to 180 + 247.5 = 427.5 and volume 100
    // to 675, just inside the bar's end at 676. The max keeps the sliver of volume 1 (184.95) when
    // the volume is 0.
    const double fill = std::max(Options_Old::kBarLeft + 4.95 * volume, Options_Old::kBarLeft + 4.95);
    cp_3d_fillRect(x1 + 2, y1 + 2, int(sheet.ToScreenX(fill)) - 1, y2 - 2, 0.1, 1, 0, 1);
}

} // namespace

// The scale comes from the width of "ico_singleshot", not of the icon itself, so icons keep their
// sizes relative to one another: with a reference 70 wide the scale is 0.5, and an icon 90 wide is
// drawn 45 wide. A missing icon or reference, or a reference without width, draws nothing and
// avoids the division by zero.
void Options_Old::DrawWeaponIcon(const Image* icon, int x, int y, bool tinted, bool on) const
{
    const Image* reference = getIconBank().GetImage("ico_singleshot");
    if (!icon || !reference || !(designWidthOf(reference) > 0))
        return;
    const double scale = kIconWidth / designWidthOf(reference);
    cp_3d_setTextureFilter(0);
    // A tinted icon that is switched off loses green and blue and shows in red alone.
    const double g = tinted && !on ? 0 : 1;
    icon->Draw(x, y, 0, scale, scale, 1, g, g, 1);
}

void Options_Old::DrawSettingRow(int row, int x, int y)
{
    // A row outside the table is pulled to its first or last setting, so the index stays valid.
    const MatchSetting& setting = matchSettingsTable()[std::clamp(row, 0, MATCH_SETTING_COUNT - 1)];
    TTFont& font = getGameFonts().font20;
    resetOptionsFont(font, 1);
    // The label ends at x + 50 and the value starts at the same x, so the two meet there whatever
    // their lengths; the leading spaces of the value make the gap.
    font.Drawf(x + 50, y - 8, "^h%s", setting.label);
    font.SetJustification(0);
    // With no choices the upper bound becomes max(-1, 0) = 0, and the line below then draws an
    // empty text instead of reading choices[0].
    const int value = std::clamp(setting.value, 0, std::max(setting.choiceCount - 1, 0));
    font.Drawf(x + 50, y - 8, "  ^4%s", setting.choiceCount > 0 ? setting.choices[value] : "");
}

void Options_Old::DrawWeaponRow(int row, int x, int y)
{
    const WEAPLIST_STRUCT* weapon = nullptr;
    // Null entries are passed over, so the row shows the first weapon found at or after its index.
    // DrawWeaponPage searches the same way, which keeps the description in step with the list.
    for (int i = std::max(row, 0); i < totalUnlockedWeapons() && !weapon; ++i)
        weapon = getUnlockedWeapon(i);
    if (!weapon)
        return;
    TTFont& font = getGameFonts().font16;
    resetOptionsFont(font, 1);
    const int h = letterHeight(font);
    const bool on = !weapon->removedFlag;
    // Half the letter height is taken off y to centre the text on the line where the icon is
    // drawn.
    font.Drawf(x + 92, y - h / 2, on ? "^1%s" : "^2%s", weapon->name);
    font.SetJustification(0);
    font.Drawf(x + 92, y - h / 2, on ? " : ^5%s" : " : ^2%s", on ? "on" : "off");
    DrawWeaponIcon(weapon->icon, 450, y, true, on);
}

void Options_Old::DrawMainPage()
{
    GameFonts fonts = getGameFonts();
    TTFont& font = fonts.font13;
    resetOptionsFont(font, 2);
    font.Draw(165, 100, "Music & Sound Volume");
    font.Draw(400, 100, "Game Settings");
    font.Draw(635, 100, "Weapon Selection");
    font.Draw(635, 240, "About the Game");
    font.Draw(400, 240, "Terrain Zoom Mode");
    const int mode = getTerrainZoomMode();
    for (int i = 0; i < 3; ++i) {
        // The last value is 1 for the current mode and 0.25 for the others, which sets the current
        // name apart. The names stand at x 315, 400 and 485.
        font.SetTransform(0, 1, 1, i == mode ? 1 : 0.25);
        font.Draw(315 + 85 * i, 325, kZoomNames[i]);
    }
    // The transform stays on the font after the loop; without this line the sound labels would
    // take over the last name's value.
    font.SetTransform(0, 1, 1, 1);
    // The y follows the height of the button image: one 60 units high gives 403 + 42 = 445.
    const int y = int(403 + 0.7 * designHeightOf(viewArt("sfxonbutton")));
    font.SetJustification(1);
    font.Draw(615, y, "Sfx: ");
    font.Draw(735, y, "Music: ");
    font.SetJustification(0);
    font.Draw(615, y, shownWave ? "On" : "Off");
    font.Draw(735, y, shownMusic ? "On" : "Off");
}

void Options_Old::DrawVolumePage()
{
    const MainSettings& settings = mainSettings();
    TTFont& font = getGameFonts().font20;
    resetOptionsFont(font, 1);
    font.Draw(150, 135, "Music:");
    // Volumes are stored as 10 to 100 in steps of 10 and shown as 1 to 10, so 70 reads "7".
    font.Drawf(750, 135, "%d", settings.musicVolume / 10);
    font.Draw(150, 250, "Sound:");
    font.Drawf(750, 250, "%d", settings.soundVolume / 10);
    drawVolumeBar(kMusicBarTop, kMusicBarBottom, settings.musicVolume);
    drawVolumeBar(kSoundBarTop, kSoundBarBottom, settings.soundVolume);
    TTFont& small = getGameFonts().font16;
    resetOptionsFont(small, 0);
    small.Draw(210, 340, "Play Button Clicks");
}

void Options_Old::DrawWeaponPage()
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    GameFonts fonts = getGameFonts();
    TTFont& font = fonts.font11;
    resetOptionsFont(font, 0);
    const double labelWidth = font.StringWidth("Description:");
    // The tab's fill is as wide as the measured label, which is drawn from x 80; the outline below
    // uses fixed corners.
    fillDesignRect(70, 98, labelWidth + 80, 118, 0, 0, 0);
    fillDesignRect(70, 118, 314, 318, 0, 0, 0);
    // The corners run clockwise round one shape: the label's tab on top, 70 to 189, and the wider
    // box under it, 70 to 314. The last corner joins the first.
    const Point2d outline[6] = {{70, 98}, {189, 98}, {189, 118}, {314, 118}, {314, 318}, {70, 318}};
    int points[12];
    for (int i = 0; i < 6; ++i) {
        points[2 * i] = int(sheet.ToScreenX(outline[i].x));
        points[2 * i + 1] = int(sheet.ToScreenY(outline[i].y));
    }
    cp_3d_drawPolygon(points, 6, true, 1, 1, 1, 1);
    font.Draw(80, 102, "Description:");

    const int row = weaponList.CurrentRow();
    const WEAPLIST_STRUCT* weapon = nullptr;
    for (int i = std::max(row, 0); i < totalUnlockedWeapons() && !weapon; ++i)
        weapon = getUnlockedWeapon(i);
    if (weapon) {
        DrawWeaponIcon(weapon->icon, 101, 150, false, true);
        resetOptionsFont(fonts.font13, 0);
        fonts.font13.Draw(129, 150 - letterHeight(fonts.font13) / 2, weapon->name);
    }
    fillDesignRect(80, 176, 304, 308, 20 / 255.0, 20 / 255.0, 20 / 255.0);
    // The text is refilled only when the selected row changes. Doing it on each frame would scroll
    // back to the start every time and undo the player's scrolling. describedWeapon starts at -1,
    // so row 0 is filled on the first draw too.
    if (row != describedWeapon) {
        description.ClearLines();
        if (weapon)
            description.Printf("%s", weapon->description);
        description.ScrollToStart();
        describedWeapon = row;
    }
    resetOptionsFont(font, 0);
    font.Drawf(420, 55, "%d of %d", activeWeapons, totalWeaponCount);
    if (activeWeapons < kOnlineWeapons) {
        const int h = letterHeight(font);
        // With letters 12 high the five lines stand at y 332, 351, 370, 389 and 408.
        for (int i = 0; i < 5; ++i)
            font.Draw(100, 308 + 2 * h + i * (h + 7), kWarning[i]);
    }
}

void Options_Old::DrawPageTexts()
{
    TTFont& title = getGameFonts().font20;
    resetOptionsFont(title, 2);
    title.Draw(400, 16, kPageTitles[std::clamp(optionsPage, 0, 3)]);
    switch (optionsPage) {
    case MAIN_PAGE: DrawMainPage(); break;
    case VOLUME_PAGE: DrawVolumePage(); break;
    case WEAPONS_PAGE: DrawWeaponPage(); break;
    // The settings page needs no more than its title here; settingsList is drawn in Draw.
    default: break;
    }
}

// The order is the layering: backdrop, page texts with their filled boxes, then the widgets, so
// the description lands on top of the black box painted for it. The widgets of all pages are drawn
// on each frame, which relies on SetPage having hidden those of the other pages.
void Options_Old::Draw()
{
    if (!cp_3d_isReady())
        return;
    drawKVBackdrop();
    cp_3d_setBlendMode(1);
    DrawPageTexts();
    for (ButtonIndex index : {BACK, VOLUME_PAGE_BUTTON, SETTINGS_PAGE_BUTTON, WEAPONS_PAGE_BUTTON, ABOUT_BUTTON,
                              ZOOM_AUTO, ZOOM_LITE, ZOOM_STRETCH, SOUND_EFFECTS, MUSIC, SETTINGS_TOGGLE})
        buttons[index].Draw(0);
    settingsList.Draw();
    buttons[WEAPON_TOGGLE].Draw(0);
    weaponList.Draw();
    description.Draw();
    buttons[ALL_ON].Draw(0);
    buttons[ALL_OFF].Draw(0);
    buttons[CLICK_CHECKBOX].Draw(2);
    // This picture is drawn by hand, not by the button, so it needs its own test to vanish with
    // its page. The setting is a "silence" flag, hence the "off" picture when it is true.
    // Image::Draw takes the centre, so half the size is added to the top left corner at 180, 333.
    if (buttons[CLICK_CHECKBOX].IsEnabled())
        if (const Image* box = viewArt(mainSettings().silenceButtonSfx ? "checkbox_off" : "checkbox_on"))
            box->Draw(190 - 10 + designWidthOf(box) / 2, 350 - 17 + designHeightOf(box) / 2, 0, 1, 1, 1, 1, 1, 1);
    cp_3d_beginFrame();
}
