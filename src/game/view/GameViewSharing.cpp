// Sharing a snapshot of the match from the replay bar: the share button offers the targets the
// platform has (the others are drawn dimmed and take no touches), the screen flashes white, the
// next frame is read back and handed, without the panel, to the chosen target. On this desktop
// only the camera roll exists: the picture goes to the user's pictures folder.
#include "GameViewCommon.h"

#include "gameViewArt.h"
#include "notificationOverlay.h"
#include "game/match/Game.h"
#include "game/match/gameApi.h"

#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/input/cp_inputstate.h"
#include "platform/display/cp_screen.h"
#include "platform/cp_share.h"
#include "scene/designPointer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kShareText[] = "I'm playing Kelvador!";

} // namespace

// The sheet and the first social network share a place: a platform has one or the other.
std::array<GameViewCommon::ShareTargetButton, 4> GameViewCommon::ShareTargetButtons()
{
    return {{{&shareSocial1Button, "facebook_sharebutton", "facebook", 1},
             {&shareSheetButton, "shareicon_generic", "sheet", 1},
             {&shareSocial2Button, "twitter_sharebutton", "twitter", 0},
             {&shareCameraRollButton, "cameraroll_sharebutton", "cameraroll", -1}}};
}

void GameViewCommon::BuildShareButtons()
{
    const int y = int(shareButton.GetY() - 1.5 * designHeightOf(shareButton.GetImage()));
    for (const ShareTargetButton& t : ShareTargetButtons()) {
        ViewButton& button = *t.button;
        Image* image = viewArt(t.image);
        const int x = 161 + t.side * int(designWidthOf(image) + 10);
        initViewButton(button, image, x, y, 0, 0);
        setButtonState(button, false, false);
        if (!cp_shareSupported(t.target)) {
            button.SetImageParams(0, 1, 1, 0.5, 0.5, 0.5, 0.5);
            button.ClearHitRects();
        }
    }
}

void GameViewCommon::ShowShareTargets(bool on)
{
    for (const ShareTargetButton& t : ShareTargetButtons()) {
        const bool supported = cp_shareSupported(t.target);
        // The sheet only stands in the first network's place where it exists.
        const bool shown = on && (supported || std::strcmp(t.target, "sheet") != 0);
        setButtonState(*t.button, shown, shown && supported);
    }
}

void GameViewCommon::StartShare()
{
    flashFade.Reset();
    flashFade.SetValue(0, 1);
    flashFade.SetTarget(0, ViewAnimator::kSineInOut, 0);
    flashFade.Start(1);
    playPending = false;
    playSfx(getCommonSound(COMMON_SOUND_BUTTON));
    control->SetReplayView(true);
    SetScrollerInputLocked(false);
    ShowReplayBar(true);
    if (cp_shareSupported("sheet") && !cp_shareSupported("cameraroll")) {
        shareState = 2;
        playSfx(sounds[SOUND_CAMERA]);
        std::snprintf(shareTarget, sizeof shareTarget, "sheet");
        return;
    }
    shareState = 1;
    ShowShareTargets(true);
    // The popup spans the centres of the three target places, grown by half the largest
    // picture and a margin.
    const ViewButton* row[] = {&shareSocial1Button, &shareSocial2Button, &shareCameraRollButton};
    int left = row[0]->GetX(), right = left, top = row[0]->GetY(), bottom = top;
    double widest = 0, tallest = 0;
    for (const ViewButton* b : row) {
        left = std::min(left, b->GetX());
        right = std::max(right, b->GetX());
        top = std::min(top, b->GetY());
        bottom = std::max(bottom, b->GetY());
        widest = std::max(widest, designWidthOf(b->GetImage()));
        tallest = std::max(tallest, designHeightOf(b->GetImage()));
    }
    const SpriteSheet& sheet = getCommonNativeSheet();
    sharePopupRect[0] = int(sheet.ToScreenX(left - widest / 2 - 10));
    sharePopupRect[1] = int(sheet.ToScreenY(top - tallest / 2 - 10));
    sharePopupRect[2] = int(sheet.ToScreenX(right + widest / 2 + 10));
    sharePopupRect[3] = int(sheet.ToScreenY(bottom + tallest / 2 + 10));
}

void GameViewCommon::ShareStep(double dt)
{
    switch (shareState) {
    case 0:
        if (shareButton.WasClicked())
            StartShare();
        return;
    case 1: {
        for (const ShareTargetButton& t : ShareTargetButtons()) {
            ViewButton& button = *t.button;
            button.Update();
            if (button.WasClicked()) {
                shareState = 2;
                playSfx(sounds[SOUND_CAMERA]);
                std::snprintf(shareTarget, sizeof shareTarget, "%s", t.target);
                return;
            }
        }
        const bool again = shareButton.WasClicked();
        if (again)
            playSfx(getCommonSound(COMMON_SOUND_BUTTON));
        CP_INPUT_POS pointer{};
        const bool down = cp_inputGetMouseButton();
        cp_inputGetMousePos(&pointer);
        const bool outside = pointer.x < sharePopupRect[0] || pointer.x > sharePopupRect[2] ||
                             pointer.y < sharePopupRect[1] || pointer.y > sharePopupRect[3];
        const IntPoint design = getDesignPointer(&getCommonNativeSheet());
        if (again || (down && outside && !shareButton.HitTest(design.x, design.y))) {
            ShowShareTargets(false);
            shareState = 0;
        }
        return;
    }
    case 2:
        ShowShareTargets(false);
        flashFade.Update(dt);
        if (flashFade.GetValue(0) <= 0)
            shareState = 3;
        return;
    case 4: FinishShare(); return;
    default: return;
    }
}

// Called once the frame is drawn: the frame due for the share is read back.
void GameViewCommon::TakeDueSnapshot()
{
    if (shareState != 3)
        return;
    shareState = 4;
    if (!cp_3d_getSnapshot(&snapshot))
        snapshot = CP_SNAPSHOT{};
}

void GameViewCommon::FinishShare()
{
    // Only the game view is shared: the rows of the panel are left out.
    const int viewRows = int(getCommonNativeSheet().ToScreenY(PanelTop()));
    const CP_SHARE_IMAGE image{snapshot.pixels, snapshot.width, std::clamp(viewRows, 0, snapshot.height),
                               snapshot.pitch, snapshot.format};
    const bool shared = snapshot.pixels && cp_share(shareTarget, kShareText, nullptr, &image);
    cp_3d_freeSnapshot();
    snapshot = CP_SNAPSHOT{};
    // A picture that could not be saved is not reported as taken; the log says why.
    if (shared && std::strcmp(shareTarget, "cameraroll") == 0)
        showNotificationText("Snapshot taken!");
    const int32_t phase = Phase();
    if (phase == PHASE_WAITING || phase == PHASE_INTERNET_END)
        control->SetReplayView(false);
    setButtonInput(shareButton, true);
    shareState = 0;
}

void GameViewCommon::DrawShareOverlay()
{
    if (shareState == 2) {
        cp_3d_setBlendMode(1);
        cp_3d_fillRect(0, 0, cp_getScreenWidth() - 1, cp_getScreenHeight() - 1, 1, 1, 1, flashFade.GetValue(0));
        return;
    }
    if (shareState != 1)
        return;
    const int* r = sharePopupRect;
    cp_3d_setBlendMode(1);
    cp_3d_fillRect(r[0], r[1], r[2], r[3], 0, 0, 0, 0.75);
    const int frame[] = {r[0], r[1], r[2], r[1], r[2], r[3], r[0], r[3]};
    cp_3d_drawPolygon(frame, 4, true, 1, 1, 1, 1);
    for (const ShareTargetButton& t : ShareTargetButtons())
        t.button->Draw(0);
}
