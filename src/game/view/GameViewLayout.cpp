// Where the match screen's widgets stand: the panel buttons on panelTop, the modes' widgets
// in the reference panel area from panelBase, so they keep their distance from the panel's
// bottom on every screen.
#include "GameViewCommon.h"

#include "gameViewArt.h"
#include "game/match/Game.h"
#include "game/tanks/PlayerRecord.h"

#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "graphics/images/Image.h"

namespace {

// Gives the match screen's buttons and scrolling lists their art, design positions and starting
// state. The Build methods set the widgets up and switch off those that belong to a mode, a pause
// or the round-start overview, so other code has to enable them when they are wanted. The check
// and arrow buttons are shared by several modes; they start at a parking spot and
// PlaceCheckAndArrows moves them to where the given mode needs them. The numbers are design units,
// and heights are offsets from PanelTop or PanelBase.
constexpr int kCheckX = 748;
constexpr int kLeftArrowX = 454;
constexpr int kRightArrowX = 650;
constexpr int kPopupCheckX = 544;
constexpr int kParkedX = 280, kParkedY = 235;

// One row per panel button: dy is added to PanelTop, and the halo values go straight to
// SetPressedParams as the look of the pressed button.
struct PanelButtonLayout {
    const char* image;
    int x, dy;
    int haloX, haloY;
    double haloScaleX, haloScaleY, haloAlpha;
};

// Fire, angle, power, weapon and move.
const PanelButtonLayout kPanelButtons[5] = {
    {"firebutton", 407, 58, 0, 0, 1.35, 0.85, 0.95},  {"anglebutton", 552, 58, 0, 10, 1, 1, 1},
    {"powerbutton", 702, 58, 0, 10, 1.6, 1, 1},       {"weaponbutton", 202, 58, 0, 10, 2.1, 1, 1},
    {"movebutton", 43, 60, -2, 10, 0.82, 0.82, 1},
};

} // namespace

void GameViewCommon::BuildPanelButtons()
{
    const int top = PanelTop();
    // This order must match the rows of kPanelButtons, since the loop pairs the two by index;
    // swapping entries in one alone would give a button another's art and place.
    ViewButton* buttons[5] = {&fireButton, &angleButton, &powerButton, &weaponButton, &moveButton};
    for (int i = 0; i < 5; ++i) {
        const PanelButtonLayout& b = kPanelButtons[i];
        initViewButton(*buttons[i], viewArt(b.image), b.x, top + b.dy, 0, 0);
        buttons[i]->SetPressedParams(b.haloX, b.haloY, 0, b.haloScaleX, b.haloScaleY, 1, 1, 1, b.haloAlpha);
    }
    for (auto [button, image] : {std::pair{&checkButton, "checkbutton"}, std::pair{&leftArrowButton, "leftarrowbutton"},
                                 std::pair{&rightArrowButton, "rightarrowbutton"}}) {
        initViewButton(*button, viewArt(image), kParkedX, kParkedY, 0, 0);
        setButtonState(*button, false, false);
    }
}

// The weapon popup has its own check position, 158 units higher than the usual row (294 against
// 452), and returns before touching the arrows. Move mode uses the usual check position but also
// leaves the arrows where they were, so both modes rely on the arrows being switched off elsewhere
// if they are not wanted.
void GameViewCommon::PlaceCheckAndArrows(int32_t mode)
{
    const int k = PanelBase() + 452;
    if (mode == PANEL_WEAPON_POPUP) {
        const int j = PanelBase() + 294;
        checkButton.SetPlace(kPopupCheckX, j, kPopupCheckX - 40, j - 40, kPopupCheckX + 40, j + 40);
        return;
    }
    // The rectangle reaches 40 units each way from the centre, so the check at x 748 spans 708 to
    // 788; the arrows below use 32.
    checkButton.SetPlace(kCheckX, k, kCheckX - 40, k - 40, kCheckX + 40, k + 40);
    if (mode == PANEL_MOVE)
        return;
    leftArrowButton.SetPlace(kLeftArrowX, k, kLeftArrowX - 32, k - 32, kLeftArrowX + 32, k + 32);
    rightArrowButton.SetPlace(kRightArrowX, k, kRightArrowX - 32, k - 32, kRightArrowX + 32, k + 32);
}

void GameViewCommon::BuildMoveButtons()
{
    const int y = PanelBase() + 452;
    moveTabImage = viewArt("movetab");
    initViewButton(moveLeftButton, viewArt("moveleftbutton"), 296, y, 23, 0);
    initViewButton(moveRightButton, viewArt("moverightbutton"), 507, y, 23, 0);
    setButtonState(moveLeftButton, false, false);
    setButtonState(moveRightButton, false, false);
}

// The number of rows is not set here, unlike the angle list's fixed 360. Each visible row is drawn
// by DrawWeaponRow through the callback.
void GameViewCommon::BuildWeaponList()
{
    const int base = PanelBase();
    weaponPopupImage = viewArt("weapon_popup");
    weaponList.Init(89, base + 96, 480, base + 487, 1, 0, &getCommonNativeSheet(), 61);
    weaponList.SetTickSound(getCommonSound(COMMON_SOUND_TICK));
    weaponList.SetBackground({0, 0, 0, 255}, {0, 0, 0, 0});
    weaponList.SetEdgeFades({0, 0, 0, 255}, 120);
    weaponList.SetHighlightBand({255, 255, 0, 50}, {255, 255, 0, 10}, 62);
    // The callback keeps a pointer to this view, so the list must not draw rows after the view is
    // gone.
    weaponList.SetRowCallback([this](int row, int x, int y) { DrawWeaponRow(row, x, y); });
    weaponList.SetTapSelect(true);
    weaponList.SetActive(0);
}

void GameViewCommon::BuildAngleList()
{
    const int base = PanelBase();
    angleTabImage = viewArt("angletab");
    crosshairImage = viewNativeArt("crosshair");
    panelArrowImage = viewNativeArt("player_arrow");
    angleList.Init(18, base + 419, 397, base + 485, 0, 1, &getCommonNativeSheet(), 15);
    // One row for each degree of the full circle, numbered from 0 to 359.
    angleList.SetCount(360);
    angleList.SetTickSound(getCommonSound(COMMON_SOUND_TICK));
    // The red rectangle spans x 187 to 233, so its middle is 210, the x of the overlay image. Move
    // the two together or the marked angle will sit off the bar's centre.
    angleList.SetHighlightRect({255, 0, 0, 100}, {255, 0, 0, 50}, 187, base + 424, 233, base + 481);
    angleList.SetBackgroundImage(viewArt("anglebar"), 211, base + 453);
    angleList.SetOverlayImage(viewArt("anglebar_overlay"), 210, base + 453);
    angleList.SetRowCallback([this](int row, int x, int y) { DrawAngleRow(row, x, y); });
    angleList.SetTapSelect(true);
    angleList.SetActive(0);
}

void GameViewCommon::TakePowerImages()
{
    powerTabImage = viewArt("powertab");
    powerBarImage = viewArt("powerbar");
    powerKnobImage = viewArt("powerknob");
}

// The rectangle follows the size of the art, with 23 units more above than below. For an image 200
// by 100 design units it spans x 300 to 500 and reaches 73 above y and 50 below.
void GameViewCommon::PlaceBeginButton()
{
    const int y = PanelBase() + 453;
    const Image* image = viewArt("beginbutton");
    const int w = int(designWidthOf(image) / 2), h = int(designHeightOf(image) / 2);
    beginButton.SetPlace(400, y, 400 - w, y - h - 23, 400 + w, y + h);
}

void GameViewCommon::BuildBeginButton()
{
    initViewButton(beginButton, viewArt("beginbutton"), 400, PanelBase() + 453, 0, 0);
    // Comes after initViewButton so that this rectangle is the one that stays.
    PlaceBeginButton();
    beginButton.SetPressedParams(0, 0, 0, 3, 1, 1, 1, 1, 0.95);
    setButtonState(beginButton, false, false);
    overviewHint.Reset();
    // The hint starts at zero; ShowTerrainOverview raises the value and later fades it out.
    overviewHint.SetValue(0, 0);
}

void GameViewCommon::BuildPauseButtons()
{
    // Stands on the same spot as the begin button, so the two should not be enabled together.
    // SetPaused widens its rectangle before each pause.
    initViewButton(resumeButton, viewArt("resumegame"), 400, PanelBase() + 453, 0, 0);
    resumeButton.SetPressedParams(0, 0, 0, 1.5, 1, 1, 1, 1, 0.5);
    setButtonState(resumeButton, false, false);
    initViewButton(quitButton, viewArt("backarrow"), 48, PanelTop() + 45, 0, 0);
    quitButton.SetPressedParams(0, 0, 0, 1, 1, 1, 1, 1, 0.5);
    setButtonState(quitButton, false, false);
}
