/*
 * Shows the shop: the scrolling offer in the middle, a panel of picked weapons on each side, and
 * the buttons and hints around them. Update reads input, reports picks to the Shop and advances
 * the animations; Draw only paints the resulting state. The Shop owns the offer, the turn and the
 * inventories, while the list keeps its own copy of the offer's names, which may lag behind during
 * a pick. A pick runs through pickState: 1 scrolls to the row, 2 fades it, 3 flies its icon to the
 * panel, and 0 is rest. Init must come before the other calls, since they use the Shop pointer it
 * stores.
 */
#include "ShopView.h"

#include "Shop.h"

#include "art/GameBanks.h"
#include "art/GameFonts.h"
#include "common/art/commonBanks.h"
#include "common/art/commonSpinner.h"
#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/input/cp_inputstate.h"
#include "platform/cp_log.h"
#include "platform/audio/cp_sound.h"
#include "scene/designPointer.h"
#include "text/fonts/AFont.h"
#include "text/fonts/BitFont.h"
#include "text/fonts/TTFont.h"
#include "text/fonts/colorCodes.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t DESIGN_WIDTH = 800;
constexpr int32_t CENTRE_Y = 240;
constexpr int32_t PANEL_CENTRE_X[2] = {107, 695};
constexpr int32_t ARROW_X[2] = {246, 554};
constexpr int32_t HINT_X[2] = {244, 558};
constexpr int32_t HINT_Y = 170;
constexpr int32_t LIST_LEFT = 281, LIST_RIGHT = 519;
constexpr int32_t ICON_X = 317, NAME_X = 343;
// Relative to the icon size in the list: an icon shrinks to three quarters on its way to the
// panel.
constexpr double PANEL_ICON_SCALE = 0.75;
constexpr double HIGHLIGHT = 0.9, HIGHLIGHT_TIME = 0.2;
constexpr double ARROW_SPEED = 8;
// Player colours: 0 black, 1 white, then the players' own.
constexpr uint8_t kColours[10][3] = {{0, 0, 0},     {255, 255, 255}, {250, 0, 0},   {250, 140, 0},  {250, 250, 0},
                                     {100, 250, 0}, {0, 250, 250},   {50, 50, 250}, {140, 60, 250}, {250, 0, 250}};
// The animator channels of the flying icon.
constexpr int CH_X = 0, CH_Y = 1, CH_SCALE = 3, CH_ALPHA = 11;

Image* artImage(const char* name)
{
    return getCommonMultiresBank().GetImage(name);
}

// An image's size in design units.
double designWidth(const Image* image)
{
    if (!image)
        return 0;
    // Sheets may hold art at a higher resolution than the design. A 200 pixel wide image on a
    // sheet of content scale 2 counts as 100 design units; without a sheet, or with a scale of 0,
    // pixels count as units.
    const double scale = image->sheet ? image->sheet->GetContentScale() : 1.0;
    return image->width / (scale > 0 ? scale : 1.0);
}

double designHeight(const Image* image)
{
    if (!image)
        return 0;
    const double scale = image->sheet ? image->sheet->GetContentScale() : 1.0;
    return image->height / (scale > 0 ? scale : 1.0);
}

void colourOf(int32_t colour, double& r, double& g, double& b)
{
    // Clamping keeps a colour outside 0 to 9 inside the table: -1 reads as black and 12 as the
    // last entry.
    const uint8_t* c = kColours[std::clamp(colour, 0, 9)];
    r = c[0] / 255.0;
    g = c[1] / 255.0;
    b = c[2] / 255.0;
}

// The shade of a player's colour code in the name over the panel: the codes' pure blue and
// dark purple hardly show on the black screen, so those two read lighter; the others keep the
// code's own shade.
void setNameShade(AFont& font, int32_t colour, bool readable)
{
    // Colour codes are digit characters, so colour 7 becomes '7'. The default shade is put back
    // first, which is how a call with readable false undoes an earlier one with true.
    const int code = '0' + std::clamp(colour, 0, 9);
    for (const DefaultColorCode& d : kDefaultColorCodes)
        if (d.code == code)
            font.SetColorCodeColor(code, d.r, d.g, d.b);
    if (!readable)
        return;
    if (code == '7')
        font.SetColorCodeColor(code, 0.45, 0.45, 1);
    else if (code == '8')
        font.SetColorCodeColor(code, 0.65, 0.45, 1);
}

// This font is shared with other text, so its users begin with ResetDrawState and set a changed
// transform back when done.
AFont& smallFont()
{
    return getGameFonts().font11;
}

// The height of "M", by which text is centred on a line.
int32_t letterHeight(AFont& font)
{
    return int32_t(font.StringHeight("M"));
}

} // namespace

void ShopView::Init(Shop& owner)
{
    cp_assertGameThread("ShopView::Init");
    // The view keeps a plain pointer and does not own the Shop, which must outlive its use here.
    // It is set first because RefillList and the state check further down read it.
    shop = &owner;
    inventoryImage = artImage("shop_inventory");
    clockImage = artImage("clock-large");
    listDisabled = false;
    arrowPhase = 0;
    pickState = 0;

    leftArrow.InitRect(artImage("shop_larrow"), nullptr, &getCommonNativeSheet(), ARROW_X[0], CENTRE_Y, 221, 210, 266,
                       270);
    rightArrow.InitRect(artImage("shop_rarrow"), nullptr, &getCommonNativeSheet(), ARROW_X[1], CENTRE_Y, 534, 210, 579,
                        270);
    // With both arrows noted as hidden, the first UpdateArrows treats the current picker's arrow
    // as newly appeared and opens it for input.
    leftShown = rightShown = false;
    quickPickButton.InitRect(artImage("quickpick"), artImage("halo"), &getCommonNativeSheet(), DESIGN_WIDTH / 2, 0, 0,
                             0, 0, 0);
    quickPickButton.SetPressedParams(0, 0, 0, 1.5, 0.9, 1, 1, 1, 1);
    backButton.InitRect(artImage("backarrow"), artImage("halo"), &getCommonNativeSheet(), 48, 0, 0, 0, 0, 0);

    list.Init(LIST_LEFT, 0, LIST_RIGHT, 0, 1, 0, &getCommonNativeSheet(), 0);
    list.SetFont(&getGameFonts().font13);
    // The callback holds this view's address, so the view must not be moved or destroyed while the
    // list can still draw rows.
    list.SetRowCallback([this](int row, int, int y) { DrawRow(row, y); });
    list.SetTickSound(getCommonSound(COMMON_SOUND_TICK));
    list.SetTapSelect(true);
    list.SetBackground({60, 60, 60, 255}, {128, 128, 128, 255});
    list.SetEdgeFades({0, 0, 0, 255}, 90);
    list.SetHighlightBand({255, 255, 0, 255}, {255, 255, 0, 10}, 0);

    // The list and several buttons were set up with zero rectangles above; this gives them their
    // real places and computes iconScale before anything is drawn.
    Resize();
    // A Return still held from the screen before must not pick.
    cp_inputGetKeyHit(CP_KEY_RETURN);
    for (ViewAnimator& highlight : panelHighlights) {
        highlight.Reset();
        highlight.SetValue(0, 0);
    }
    missingWarned = false;
    flyingIcon = nullptr;
    pickRow = -1;
    RefillList();
    // Handles below 0 mean not loaded, so a repeated Init without Terminate keeps the sounds it
    // already has.
    for (int32_t& sound : pickSounds)
        if (sound < 0)
            sound = cp_loadWave("sfx/pickweap.wav");
    nextPickSound = 0;

    trashImage = artImage("trashcan");
    discardFade.Reset();
    discardFade.SetValue(0, 1);
    // Remembered so that Update can notice the frame in which the match arrives and reopen what
    // the wait had closed.
    waitingForModel = shop->GetState() == SHOP_WAITING_FOR_MODEL;
    if (waitingForModel)
        showCommonSpinner(DESIGN_WIDTH / 2, CENTRE_Y);
    if (deleteSound < 0)
        deleteSound = cp_loadWave("sfx/weapondelete.wav");
    tip.Reset();
}

void ShopView::ShowAutoMatchTip()
{
    tip.ShowAutoMatchTip();
}

bool ShopView::IsDiscardPile(int32_t q) const
{
    // Both conditions matter: a remote player in a local-network shop has a real inventory panel,
    // and the local side of an Internet shop is never the pile.
    return shop->GetState() == SHOP_INTERNET_PICKING && shop->GetPlayer(q).type == PLAYER_REMOTE;
}

void ShopView::Terminate()
{
    cp_assertGameThread("ShopView::Terminate");
    if (deleteSound >= 0) {
        cp_freeWave(deleteSound);
        // Resetting the handle keeps a second Terminate from freeing it again and makes a later
        // Init load the sound anew.
        deleteSound = -1;
    }
    hideCommonSpinner();
    for (int32_t& sound : pickSounds)
        if (sound >= 0) {
            cp_freeWave(sound);
            sound = -1;
        }
}

// The places that follow the screen's shape, for the first screen and for every later size:
// the buttons and the list keep their state, and the list the row it rests on.
void ShopView::Layout()
{
    // The panels end one unit below the centred inventory image: a height of 330 gives 165 + 240 +
    // 1 = 406.
    const int32_t bottom = int32_t(designHeight(inventoryImage) / 2 + CENTRE_Y + 1);
    panelRects[0] = {15, 75, 200, bottom};
    panelRects[1] = {605, 75, 785, bottom};
    // A tap on the picker's panel picks as the arrow does.
    leftArrow.ClearHitRects();
    leftArrow.AddHitRect(221, 210, 266, 270);
    leftArrow.AddHitRect(panelRects[0].left, panelRects[0].top, panelRects[0].right, panelRects[0].bottom);
    // Layout runs again on each Resize, so the old rectangles are dropped before the new ones are
    // added; otherwise a tap on a panel's former place would still count.
    rightArrow.ClearHitRects();
    rightArrow.AddHitRect(534, 210, 579, 270);
    rightArrow.AddHitRect(panelRects[1].left, panelRects[1].top, panelRects[1].right, panelRects[1].bottom);

    const SpriteSheet& sheet = getCommonNativeSheet();
    const Matrix4::Rect visible = sheet.GetVisibleDesignRect();
    const int32_t top = int32_t(visible.y1), lowest = int32_t(visible.y2);
    const int32_t quickY = lowest - 40;
    quickPickButton.SetPlace(DESIGN_WIDTH / 2, quickY, 284, quickY - 40, 516, quickY + 23);

    // A sheet not made yet has no design size: the rows then take the native design's shape.
    const double aspect = sheet.GetDesignHeight() > 0 ? double(sheet.GetDesignWidth()) / sheet.GetDesignHeight()
                                                      : DESIGN_WIDTH / 480.0;
    // Wider screens get lower rows, with 60 as the limit. An aspect of 2 gives 1.5 / 2 * 60 = 45,
    // an aspect of 1.5 gives 60, and 4:3 would give 67 but is held at 60.
    const double rowSize = std::min(60.0, double(int32_t(1.5 / aspect * 60)));
    list.SetRect(LIST_LEFT, top + 87, LIST_RIGHT, lowest - 86, rowSize);
    list.SetHighlightBand({255, 255, 0, 255}, {255, 255, 0, 10}, int(rowSize));

    const Image* back = backButton.GetImage();
    const int32_t half = int32_t(designHeight(back) / 2);
    // The button sits near the lower edge but its top stays at least 8 units below the panels.
    // With lowest 480, half 20 and bottom 406 the top is max(398, 414) = 414, so the centre is
    // 434.
    const int32_t backY = std::max(lowest - 62 - half, bottom + 8) + half;
    const int32_t halfWidth = int32_t(designWidth(back) / 2);
    backButton.SetPlace(48, backY, 48 - halfWidth - 23, backY - half, 48 + halfWidth + 23, backY + half);
}

void ShopView::Resize()
{
    Layout();
    ScaleIcons();
}

// Icons are drawn so that the single-shot icon is about 22.9 design units across.
void ShopView::ScaleIcons()
{
    const SpriteSheet& sheet = getCommonNativeSheet();
    const Image* icon = getIconBank().GetImage("ico_singleshot");
    const double screenWidth = sheet.ScaleX(DESIGN_WIDTH), screenHeight = sheet.ScaleY(480);
    // A missing icon or a screen without a size would lead to a division by zero below, so icons
    // then keep their own size.
    if (!icon || icon->width <= 0 || screenWidth <= 0 || screenHeight <= 0) {
        iconScale = 1;
        return;
    }
    // This is a divisor: drawing scales by 1 / iconScale. On a screen 800 wide with a 40 wide
    // icon, 800 / 40 = 20 and 22.857 / 20 is about 1.143, so the icon is drawn at 0.875 of its
    // size, 35 wide.
    iconScale = 22.857142857142858 / (screenWidth / icon->width);
    const double aspect = screenWidth / screenHeight;
    // For a square icon this holds on screens wider than 3:2. The added amount makes icons smaller
    // there: an aspect of 1.7 adds 0.1, while an aspect of 2, past 16:9, adds the full 0.5.
    if (iconScale < 15.238095238095237 / (screenHeight / icon->height))
        iconScale += aspect <= 1.7777777777777777 ? (aspect - 1.5) / 2 : aspect - 1.5;
}

void ShopView::RefillList()
{
    const std::vector<int32_t>& offer = shop->GetAvailableWeapons();
    // Row i stands for offer entry i. Update hands the row number straight to Shop::Pick, so the
    // two must keep the same order and length.
    list.SetCount(int(offer.size()));
    for (size_t i = 0; i < offer.size(); ++i) {
        const WEAPLIST_STRUCT* weapon = getWeapon(offer[i]);
        if (!weapon) {
            if (!missingWarned) {
                // The warning appears once per Init, however many weapons are missing and however
                // often the list is refilled.
                missingWarned = true;
                cp_log("Shop: Missing weapon %i\n", offer[i]);
                cp_messageBox("Shop", "Warning: Available weapons mismatch", false);
            }
            // An unknown weapon shows as weapon 0 rather than being skipped, because a skipped row
            // would shift the numbers of the rows after it.
            weapon = getWeapon(0);
        }
        list.SetRowText(int(i), weapon ? weapon->name : "");
    }
    list.SetActive(offer.empty() ? 0 : 1);
}

bool ShopView::IsAnimating() const
{
    // True during a pick, while the tip is open and while the discard pile fades. Update closes
    // picking meanwhile, and the local-network shop leaves incoming messages queued, so the other
    // device's pick cannot start over a running one.
    return pickRow != -1 || tip.IsShown() || discardFade.IsRunning();
}

void ShopView::Update(double dt)
{
    cp_assertGameThread("ShopView::Update");
    // The frames spent waiting for the match closed picking; they must not take quick pick
    // away from a player who has not seen the offer yet.
    if (waitingForModel && shop->GetState() != SHOP_WAITING_FOR_MODEL) {
        RefillList();
        waitingForModel = false;
        quickPickButton.SetPassive(0);
    }
    // While a pick animates the list keeps its old rows, so the picked one can still fade out;
    // UpdatePick refills it once the icon has landed.
    if (list.GetCount() != int(shop->GetAvailableWeapons().size()) && !IsAnimating())
        RefillList();

    const int32_t p = shop->CurrentPicker();
    const bool closed =
        shop->GetPlayer(p).type != PLAYER_LOCAL || IsAnimating() || shop->GetAvailableWeapons().empty();
    // The back button otherwise works at all times, even on the other player's turn, so it needs
    // closing separately while the tip is open.
    if (tip.IsShown())
        backButton.SetPassive(1);
    if (closed) {
        list.SetTapSelect(false);
        // A tap made while picking is closed is taken and dropped, so that it does not pick a
        // weapon once the turn opens.
        list.TakeTapped();
        listDisabled = true;
        list.SetLocked(true);
        // Quick pick is offered only until the first frame that is closed to the player.
        leftArrow.SetPassive(1);
        rightArrow.SetPassive(1);
        quickPickButton.SetPassive(1);
    } else {
        listDisabled = false;
        list.SetTapSelect(true);
        list.SetLocked(false);
        const bool arrowClicked = p == 0 ? leftArrow.WasClicked() : rightArrow.WasClicked();
        StepListByKeys();
        if (list.TakeTapped() || arrowClicked || cp_inputGetKeyHit(CP_KEY_RETURN)) {
            const int32_t row = list.CurrentRow();
            // The animation must start before Pick: it notes the current picker and the row's
            // icon, and Pick may change both the turn and the offer. The player's own pick needs
            // no scroll or fade, only the flight.
            StartPickAnimation(row, 0, 0, 1);
            shop->Pick(row);
        } else if (quickPickButton.WasClicked()) {
            cp_playWave(getCommonSound(COMMON_SOUND_BUTTON), -101);
            shop->QuickPick();
        }
    }
    if (backButton.WasClicked()) {
        playCommonTransitionSound(getCommonSound(COMMON_SOUND_BUTTON));
        shop->Quit();
    }

    UpdateArrows(dt);
    UpdatePanelHighlights(dt);
    UpdatePick(dt);
    quickPickButton.Update();
    backButton.Update();
    // Once it no longer reacts (after the first pick) it is drawn faded, as it is for a player
    // whose picks it already makes.
    quickPickButton.SetImageParams(0, 1, 1, 1, 1, 1, shop->IsAutoPicking(p) || quickPickButton.IsPassive() ? 0.5 : 1);
    discardFade.Update(dt);
    // The box closed: the screen's buttons take input again.
    if (tip.Update()) {
        // The frames with the tip open set these buttons passive. UpdateArrows clears that only
        // when an arrow appears, so an arrow already on show would stay dead without this loop.
        for (ViewButton* button : {&leftArrow, &rightArrow, &quickPickButton, &backButton})
            button->SetPassive(0);
        list.SetLocked(false);
        list.SetTapSelect(true);
    }
}

void ShopView::StepListByKeys()
{
    // The arrow keys step as the wheel does: one row a press, at once. Each step is logged, so
    // that a script pressing keys in a window presses the next once the last has been taken.
    const int32_t row = list.CurrentRow();
    // The bounds stop the highlight at both ends without wrapping: Up on row 0 and Down on the
    // last row leave next equal to row, and nothing is selected or logged.
    int32_t next = row;
    if (cp_inputGetKeyHit(CP_KEY_UP) && row > 0)
        next = row - 1;
    else if (cp_inputGetKeyHit(CP_KEY_DOWN) && row + 1 < list.GetCount())
        next = row + 1;
    if (next == row)
        return;
    list.Select(next, true, 0);
    cp_log("Shop: the arrow keys highlight row %d\n", int(next));
}

void ShopView::UpdateArrows(double dt)
{
    leftArrow.Update();
    rightArrow.Update();
    // The phase stands still when both sides pick automatically, so nothing bobs. Otherwise a full
    // swing takes 2 pi / 8, about 0.79 in the unit of dt.
    if (!(shop->IsAutoPicking(0) && shop->IsAutoPicking(1)))
        arrowPhase += ARROW_SPEED * dt;
    const int32_t p = shop->CurrentPicker();
    const bool empty = shop->GetAvailableWeapons().empty();
    const bool showLeft = !empty && p == 0, showRight = !empty && p == 1;
    // An arrow that appears takes input again and starts its bob afresh.
    if (showLeft && !leftShown) {
        leftArrow.SetPassive(0);
        arrowPhase = 0;
    }
    if (showRight && !rightShown) {
        rightArrow.SetPassive(0);
        arrowPhase = 0;
    }
    // Kept for the next frame, where the comparison above finds an arrow that has just appeared.
    leftShown = showLeft;
    rightShown = showRight;
    leftArrow.SetEnabled(leftShown ? 1 : 0);
    rightArrow.SetEnabled(rightShown ? 1 : 0);
    // The offset runs from -10 to 10 and is mirrored, so both arrows move towards their own panel
    // at the same time. The hit rectangles passed below stay where they are.
    const int32_t bob = int32_t(10 * std::sin(arrowPhase));
    leftArrow.SetPlace(ARROW_X[0] - bob, CENTRE_Y, 221, 210, 266, 270);
    rightArrow.SetPlace(ARROW_X[1] + bob, CENTRE_Y, 534, 210, 579, 270);
}

void ShopView::UpdatePanelHighlights(double dt)
{
    const IntPoint pointer = getDesignPointer(&getCommonNativeSheet());
    const bool down = cp_inputGetMouseButton();
    const int32_t p = shop->CurrentPicker();
    for (int32_t q = 0; q < 2; ++q) {
        ViewAnimator& highlight = panelHighlights[q];
        // A running fade is finished before a new target is chosen, so a short press still shows
        // as a whole fade in and then out.
        if (!highlight.IsRunning()) {
            const Rect& r = panelRects[q];
            const bool inside = pointer.x >= r.left && pointer.x <= r.right && pointer.y >= r.top && pointer.y <= r.bottom;
            // The panel lights up only where a press can pick: on the current picker's side, for a
            // local player, while the list is open.
            const double target =
                down && !listDisabled && shop->GetPlayer(q).type == PLAYER_LOCAL && inside && q == p ? HIGHLIGHT : 0;
            if (target != highlight.GetValue(0)) {
                highlight.SetTarget(0, ViewAnimator::kLinear, target);
                highlight.Start(HIGHLIGHT_TIME);
            }
        }
        highlight.Update(dt);
    }
}

// Starts a pick's animation for the local player, or for the other device's pick from
// Shop::TakeLanPick. The caller must call Shop::Pick afterwards, not before. The three times are
// the lengths of the scroll, the fade and the flight, and each may be 0.
void ShopView::StartPickAnimation(int32_t row, double scroll, double fade, double flight)
{
    pickState = 1;
    pickRow = row;
    picker = shop->CurrentPicker();
    list.SnapToCurrent();
    list.SetLocked(true);
    scrollTime = scroll;
    fadeTime = fade;
    flightTime = flight;
    list.Select(row, false, scroll);
    // The icon is kept from here on, because the row may no longer match the offer by the time it
    // flies.
    flyingIcon = IconOfRow(row);
}

Image* ShopView::IconOfRow(int32_t row) const
{
    const std::vector<int32_t>& offer = shop->GetAvailableWeapons();
    const WEAPLIST_STRUCT* weapon = row >= 0 && row < int32_t(offer.size()) ? getWeapon(offer[size_t(row)]) : nullptr;
    // A row out of range or a weapon without an icon flies with the icon of weapon 0; the result
    // is null only if that has none either.
    if (!weapon || !weapon->icon)
        weapon = getWeapon(0);
    return weapon ? weapon->icon : nullptr;
}

void ShopView::PlayPickSound()
{
    const Player& player = shop->GetPlayer(picker);
    if (shop->IsAutoPicking(picker) || player.type != PLAYER_LOCAL) {
        // Three handles take turns, 0, 1, 2, 0, so automatic or remote picks in quick succession
        // do not share one.
        cp_playWave(pickSounds[nextPickSound], -101);
        nextPickSound = (nextPickSound + 1) % 3;
    } else {
        cp_playWave(getCommonSound(COMMON_SOUND_BUTTON), -101);
    }
}

void ShopView::UpdatePick(double dt)
{
    // The animators advance before the state is tested, and one call makes at most one change of
    // state. Even a pick with all times 0 therefore needs three calls to get from state 1 back to
    // 0.
    list.Update(dt);
    flyAnimator.Update(dt);
    nameFade.Update(dt);
    if (pickState == 1 && !list.IsScrolling()) {
        pickState = 2;
        flyAnimator.Reset();
        flyAnimator.SetValue(CH_X, ICON_X);
        flyAnimator.SetValue(CH_Y, CENTRE_Y);
        flyAnimator.SetValue(CH_SCALE, 1);
        flyAnimator.SetValue(CH_ALPHA, 1);
        nameFade.Reset();
        nameFade.SetValue(0, 1);
        nameFade.SetTarget(0, ViewAnimator::kLinear, 0);
        nameFade.Start(fadeTime);
    } else if (pickState == 2 && !nameFade.IsRunning()) {
        pickState = 3;
        PlayPickSound();
        const Rect& panel = panelRects[picker];
        // The count already includes this weapon, as Pick ran after the animation started. With an
        // icon height of 40 at iconScale 1, a slot is 0.75 * 40 + 5 = 35 high, so the third weapon
        // lands at 75 + 25 + 2 * 35 = 170. DrawPanel steps by the same amount.
        const int32_t count = shop->GetPlayer(picker).inventoryCount;
        const double iconHeight = designHeight(flyingIcon) / iconScale;
        flyAnimator.SetTarget(CH_X, ViewAnimator::kSineInOut, panel.left + 20);
        flyAnimator.SetTarget(CH_Y, ViewAnimator::kSineInOut,
                              panel.top + 25 + (PANEL_ICON_SCALE * iconHeight + 5) * (count - 1));
        flyAnimator.SetTarget(CH_SCALE, ViewAnimator::kSineInOut, PANEL_ICON_SCALE);
        flyAnimator.Start(flightTime);
    } else if (pickState == 3 && !flyAnimator.IsRunning()) {
        pickState = 0;
        // From here DrawPanel counts the landed weapon among the picked ones, and the refill drops
        // its row from the list.
        pickRow = -1;
        RefillList();
        list.SetLocked(false);
        list.SetTapSelect(true);
        // The last pick of an Internet shop: what the opponent's side took goes in the bin.
        if (shop->GetState() == SHOP_INTERNET_PICKING && shop->GetAvailableWeapons().empty()) {
            // The fade keeps IsAnimating true until the pile is gone.
            discardFade.SetTarget(0, 1, 0);
            discardFade.Start(1);
            if (deleteSound >= 0)
                cp_playWave(deleteSound, -101);
        }
    }
}

void ShopView::Draw()
{
    cp_assertGameThread("ShopView::Draw");
    const SpriteSheet& sheet = getCommonNativeSheet();
    const Matrix4::Rect visible = sheet.GetVisibleDesignRect();
    GameFonts fonts = getGameFonts();
    AFont& title = fonts.font20;
    title.ResetDrawState();
    title.SetJustification(2);
    const int32_t titleY = int32_t(visible.y1) + 21;
    title.Draw(DESIGN_WIDTH / 2, titleY, "WEAPON  SHOP");
    AFont& font = smallFont();
    if (shop->GetState() == SHOP_WAITING_FOR_MODEL) {
        font.ResetDrawState();
        font.SetJustification(2);
        font.Draw(DESIGN_WIDTH / 2, titleY + 100, "LOADING MATCH, PLEASE WAIT...");
        backButton.Draw(0);
        return;
    }
    // Init showed the spinner for the wait; the first frame drawn with a match takes it away.
    hideCommonSpinner();

    cp_3d_setTextureFilter(0);
    DrawPanel(0);
    DrawPanel(1);
    font.ResetDrawState();
    font.SetJustification(2);
    const int32_t m = letterHeight(font);
    // Centres the text between the title's lower edge and the list's top, the same 87 as in
    // Layout. With y1 0, a title height of 24 and m 10: (21 + 24 + 87) / 2 - 5 = 61.
    const int32_t remainingY =
        int32_t(std::floor((titleY + title.MaxCharacterHeight(false) + visible.y1 + 87) / 2 - m / 2.0 + 0.5));
    // The list's count is used instead of the offer's, so the number drops when the icon lands and
    // the row disappears.
    font.Drawf(DESIGN_WIDTH / 2, remainingY, "%i remaining", list.GetCount());
    list.Draw();
    leftArrow.Draw(0);
    rightArrow.Draw(0);
    quickPickButton.Draw(0);
    backButton.Draw(0);
    // The hint also draws the flying icon, so it comes after the panels and the list; the tip goes
    // last because it darkens everything beneath it.
    DrawPickHint();
    tip.Draw();
}

void ShopView::DrawPanel(int32_t q) const
{
    const Player& player = shop->GetPlayer(q);
    const Rect& panel = panelRects[q];
    const bool discard = IsDiscardPile(q);
    const double opacity = discard ? discardFade.GetValue(0) : 1, textOpacity = discard ? opacity / 2 : 1;
    const char* name = discard ? "DISCARD PILE" : player.name;
    double r, g, b;
    colourOf(player.color, r, g, b);
    if (inventoryImage) {
        cp_3d_setBlendMode(1);
        inventoryImage->Draw(PANEL_CENTRE_X[q], CENTRE_Y, 0, 1, 1, r, g, b, opacity);
        // The glow adds light, so it is drawn in the grey of its strength.
        const double glow = panelHighlights[q].GetValue(0);
        if (glow > 0) {
            cp_3d_setBlendMode(2);
            inventoryImage->Draw(PANEL_CENTRE_X[q], CENTRE_Y, 0, 1, 1, glow, glow, glow, glow);
            cp_3d_setBlendMode(1);
        }
    }
    AFont& font = smallFont();
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(2);
    const double width = font.StringWidth(name);
    // Keeps a long name on the screen. The left panel's middle is 107, but a name 240 wide is
    // centred at 122, which leaves 2 units at the edge.
    const int32_t middle = std::clamp(int32_t((panel.left + panel.right) / 2), int32_t(width / 2 + 2),
                                      int32_t(DESIGN_WIDTH - width / 2 - 2));
    font.SetTransform(0, 1, 1, textOpacity);
    // The font is shared: its code takes the readable shade for this name only.
    setNameShade(font, player.color, true);
    font.Drawf(middle, panel.top - int32_t(font.MaxCharacterHeight(false)) - 8, "^%i%s", int(player.color), name);
    setNameShade(font, player.color, false);
    font.SetTransform(0, 1, 1, 1);

    // The picked weapons, the one in flight only once it has landed; their names in white,
    // whatever colour the title left selected.
    int32_t shown = player.inventoryCount;
    if (pickRow != -1 && picker == q)
        --shown;
    font.ResetDrawState();
    font.SetColor(1, 1, 1);
    font.SetJustification(0);
    double y = panel.top + 25;
    for (int32_t i = 0; i < shown; ++i) {
        const WEAPLIST_STRUCT* weapon = getWeapon(player.inventory[i]);
        if (!weapon)
            continue;
        const double scale = PANEL_ICON_SCALE / iconScale;
        const double iconWidth = designWidth(weapon->icon) * scale, iconHeight = designHeight(weapon->icon) * scale;
        if (weapon->icon)
            weapon->icon->Draw(panel.left + 20 + iconWidth / 2, y + iconHeight / 2, 0, scale, scale, 1, 1, 1, 1);
        font.Draw(int32_t(panel.left + 20 + iconWidth + 5), int32_t(y + iconHeight / 2 - letterHeight(font) / 2.0),
                  weapon->name);
        // A weapon that is not found takes no slot. The step must stay in line with the landing
        // place computed in UpdatePick, or icons would jump when they land.
        y += iconHeight + 5;
    }
    if (discard)
        DrawDiscardPile();
}

// Over the opponent's panel: the bin and why half the offer ends in it.
void ShopView::DrawDiscardPile() const
{
    // The shade, the bin and the text all take this one value, so they vanish together.
    const double opacity = discardFade.GetValue(0);
    const SpriteSheet& sheet = getCommonNativeSheet();
    cp_3d_setBlendMode(1);
    cp_3d_fillRect(int(sheet.ToScreenX(625)), int(sheet.ToScreenY(110)), int(sheet.ToScreenX(766)),
                   int(sheet.ToScreenY(370)), 0, 0, 0, opacity * 150 / 255.0);
    if (trashImage)
        trashImage->Draw(PANEL_CENTRE_X[1], CENTRE_Y, 0, 1, 1, 1, 1, 1, opacity);
    AFont& font = smallFont();
    font.ResetDrawState();
    font.SetJustification(2);
    font.SetTransform(0, 1, 1, opacity);
    // The gap between 180 and 285 leaves room for the bin, which is centred at 240. The numbers in
    // the text are fixed and do not follow the offer's size.
    const struct {
        int32_t y;
        const char* text;
    } lines[] = {{130, "20 weapons are"}, {155, "chosen from all"}, {180, "that you own."},
                 {285, "You pick 10,"},   {310, "and the others"},  {335, "are discarded."}};
    for (const auto& line : lines)
        font.Draw(PANEL_CENTRE_X[1], line.y, line.text);
    font.SetTransform(0, 1, 1, 1);
}

void ShopView::DrawPickHint() const
{
    const int32_t p = shop->CurrentPicker();
    if (!shop->IsAutoPicking(p)) {
        if (shop->GetPlayer(p).type == PLAYER_LOCAL) {
            AFont& font = smallFont();
            font.ResetDrawState();
            font.SetJustification(2);
            // The text pulses with the arrow's phase: half visible at phase 0 and brightest when
            // the arrow is furthest out.
            font.SetTransform(0, 1, 1, 0.5 + 0.5 * std::sin(arrowPhase));
            const int32_t line = int32_t(font.StringHeight("PICK"));
            font.Draw(HINT_X[p], HINT_Y - line - line / 2 + 2, "PICK");
            font.Draw(HINT_X[p] - 2, HINT_Y + line / 2 - 2, "ONE");
            font.SetTransform(0, 1, 1, 1);
        } else if (clockImage && !shop->GetAvailableWeapons().empty() && !discardFade.IsRunning()) {
            clockImage->Draw(HINT_X[p], HINT_Y, 0, 1, 1, 1, 1, 1, 1);
        }
    }
    // Before state 3 the icon is still drawn by DrawRow as part of its row, so drawing it here too
    // would show it twice.
    if (pickRow != -1 && flyingIcon && pickState == 3) {
        const double scale = flyAnimator.GetValue(CH_SCALE) / iconScale;
        // The animated point is the icon's upper left corner, and Draw wants the centre, so half
        // the scaled size is added, as in DrawPanel.
        flyingIcon->Draw(flyAnimator.GetValue(CH_X) + designWidth(flyingIcon) * scale / 2,
                         flyAnimator.GetValue(CH_Y) + designHeight(flyingIcon) * scale / 2, 0, scale, scale, 1, 1, 1,
                         1);
    }
}

void ShopView::DrawRow(int32_t row, int32_t y) const
{
    // The weapon is found by the row's text, not through the offer, which may already lack the
    // picked weapon while its row is still on show.
    const WEAPLIST_STRUCT* weapon = getWeaponByName(list.GetRowText(row));
    AFont& font = getGameFonts().font13;
    double opacity = 1;
    // The picked row stays solid while scrolling, follows nameFade in state 2 and is invisible in
    // state 3, when the flying icon takes its place.
    if (row == pickRow && pickState >= 2)
        opacity = pickState == 2 ? std::max(0.0, nameFade.GetValue(0)) : 0;
    if (weapon && weapon->icon && opacity > 0)
        weapon->icon->Draw(ICON_X, y, 0, 1 / iconScale, 1 / iconScale, 1, 1, 1, opacity);
    font.ResetDrawState();
    font.SetJustification(0);
    font.SetTransform(0, 1, 1, opacity);
    font.Draw(NAME_X, y - letterHeight(font) / 2, list.GetRowText(row));
    font.SetTransform(0, 1, 1, 1);
}
