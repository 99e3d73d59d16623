// The screen of the shop: the title, the list of weapons still on offer in the middle, each
// player's inventory panel on either side, a bobbing arrow at the panel of the player whose
// turn it is, the quick pick and back buttons, a "PICK ONE" prompt or a clock while the other
// side picks, and the picked weapon flying from the list into its panel; in an Internet match
// a loading line while the match is fetched, the opponent's side as a discard pile, and the
// Auto Match tip. It reads the shop through its accessors and reports the player's actions
// back (Shop::Pick, QuickPick, Quit).
// Laid out in the 800 x 480 design units of the native sheet. Game thread only.
#pragma once

#include "ShopTip.h"

#include "scene/KVView.h"
#include "scene/ViewAnimator.h"
#include "scene/ViewButton.h"
#include "scene/ViewTextList.h"

#include <cstdint>

class Image;
class Shop;

class ShopView : public KVView {
public:
    void Init(Shop& owner);
    void Terminate() override;
    void Draw() override;
    void Update(double dt) override;
    // Lays the screen out again for a new screen size.
    void Resize() override;

    // A pick of the row: the list scrolls to it, its name fades and its icon flies into the
    // picker's panel, each phase in its own time.
    void StartPickAnimation(int32_t row, double scroll, double fade, double flight);
    // While a pick animates, the discard pile fades or the tip box is up, the shop waits with
    // the next pick.
    bool IsAnimating() const;
    // The tip of a match against a random opponent, unless the player hid it for good.
    void ShowAutoMatchTip();

private:
    struct Rect {
        int32_t left, top, right, bottom;
    };

    void Layout();
    void ScaleIcons();
    void RefillList();
    void StepListByKeys();
    void UpdateArrows(double dt);
    void UpdatePanelHighlights(double dt);
    void UpdatePick(double dt);
    void DrawPanel(int32_t q) const;
    void DrawPickHint() const;
    void DrawDiscardPile() const;
    bool IsDiscardPile(int32_t q) const;
    void DrawRow(int32_t row, int32_t y) const;
    Image* IconOfRow(int32_t row) const;
    void PlayPickSound();

    Shop* shop = nullptr;
    Image* inventoryImage = nullptr;
    Image* clockImage = nullptr;
    ViewTextList list;
    ViewButton leftArrow, rightArrow, quickPickButton, backButton;
    bool listDisabled = false;
    Rect panelRects[2] = {};
    ViewAnimator panelHighlights[2];
    Image* flyingIcon = nullptr;
    ViewAnimator flyAnimator;
    ViewAnimator nameFade;
    int32_t pickState = 0;
    int32_t picker = 0;
    double scrollTime = 0, fadeTime = 0, flightTime = 0;
    double arrowPhase = 0;
    int32_t pickRow = -1;
    double iconScale = 1;
    bool missingWarned = false;
    bool leftShown = false, rightShown = false;
    Image* trashImage = nullptr;
    ViewAnimator discardFade;
    int32_t deleteSound = -1;
    bool waitingForModel = false;
    ShopTip tip;
    int32_t pickSounds[3] = {-1, -1, -1};
    int32_t nextPickSound = 0;
};
