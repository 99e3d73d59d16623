// The match screen around the turns: the replay bar's buttons, the end of a local match with
// its pan to the winner and its "PLAY AGAIN ?" question.
#include "GameViewCommon.h"

#include "gameCamera.h"
#include "gameViewArt.h"
#include "game/match/Game.h"
#include "game/settings/mainSettings.h"
#include "game/tanks/PlayerRecord.h"
#include "game/tanks/TankRecord.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"

#include "art/GameFonts.h"
#include "common/sound/commonSound.h"
#include "graphics/images/Image.h"
#include "scene/SceneManager.h"
#include "scene/ViewScroller.h"
#include "text/fonts/TTFont.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds the replay bar's buttons and the end-of-match buttons hidden, then runs the end of a
// match frame by frame. CelebrationStep works in both end phases: it pans the camera once and
// keeps confetti and hue moving. PlayAgainStep and DrawGameOverOverlay are narrower, needing
// PHASE_GAME_OVER outside test mode, and share playAgainDelay, so the question is drawn from the
// moment its buttons take clicks. RearmGameEnd resets the pan, results delay and confetti timers,
// which lets the celebration play again after a replayed turn.
constexpr double kPlayAgainDelay = 3;

} // namespace

void GameViewCommon::BuildReplayBar()
{
    const int y = PanelTop() + 45;
    // Play, replay, pause and resume share the place at x 395, so whoever shows one of them must
    // hide the other three.
    const std::pair<ViewButton*, std::pair<const char*, int>> bar[] = {
        {&backButton, {"backarrow", 48}}, {&shareButton, {"snapshot", 161}},  {&previousButton, {"previous", 295}},
        {&playButton, {"play", 395}},     {&replayButton, {"replay", 395}},   {&pauseButton, {"pause", 395}},
        {&resumeReplayButton, {"resume", 395}}, {&nextButton, {"next", 495}}, {&slowerButton, {"slower", 646}},
        {&fasterButton, {"faster", 726}},
    };
    for (const auto& [button, art] : bar) {
        initViewButton(*button, viewArt(art.first), art.second, y, 0, 0);
        setButtonState(*button, false, false);
    }
    // Has to follow the loop, because the share targets are placed from the share button's
    // position and picture height.
    BuildShareButtons();
    barFade.Reset();
    barFade.SetValue(0, 1);
    liveTurnPending = true;
}

void GameViewCommon::BuildGameEndButtons()
{
    // Drawn as text, the two buttons have only the halo; its sheet places their rectangles in
    // design units, where the pointer is read.
    Image* halo = viewArt("halo");
    const SpriteSheet* sheet = halo ? halo->sheet : nullptr;
    playAgainButton.InitRect(nullptr, halo, sheet, 300, 152, 215, 107, 385, 197);
    noButton.InitRect(nullptr, halo, sheet, 500, 152, 415, 107, 585, 197);
    for (ViewButton* button : {&playAgainButton, &noButton}) {
        button->SetPressedParams(0, 0, 0, 1.5, 1, 1, 1, 1, 0.5);
        setButtonState(*button, false, false);
    }
    // The lobby arrow stands on the same spot as the replay bar's back arrow.
    initViewButton(lobbyButton, viewArt("backarrow"), 48, PanelTop() + 45, 0, 0);
    setButtonState(lobbyButton, false, false);
}

void GameViewCommon::RearmGameEnd()
{
    winnerPanPending = true;
    resultsDelay = 3;
    confettiTimer = confettiNext = 0;
}

void GameViewCommon::CelebrationStep(double dt)
{
    const int32_t phase = Phase();
    if (phase != PHASE_GAME_OVER && phase != PHASE_INTERNET_END)
        return;
    // Cleared before the pan starts, so later frames do not restart the animation.
    if (winnerPanPending) {
        winnerPanPending = false;
        const int32_t winner = game->GetWinner();
        // A winner other than 0 or 1 names no tank to show, so the camera goes to the current one.
        const Tank* tank = game->GetTank(winner == 0 || winner == 1 ? winner : currentTank());
        if (tank) {
            ViewScroller& camera = getGameCamera();
            const ClipRect view = camera.GetViewRect();
            const double halfView = (view.y2 - view.y1) / 2.0 / camera.GetZoom();
            // Aims 97.5 above the tank, but no lower than half a view above the terrain's bottom
            // edge. With a view 400 high at zoom 2 the half is 100; a terrain 800 high then limits
            // y to 700, while a tank at 500 gives 402.
            const double y = std::min(double(int(tank->m_y - 97.5)), getTerrain().Height() - halfView);
            camera.AnimateTo(ViewAnimator::kSineInOut, 0.75, tank->m_x, y, camera.GetZoom());
        }
    }
    LockHud();
    turnArrowShown = namesGradientShown = false;
    SetScrollerInputLocked(true);
    StepConfetti(dt);
    hueTimer += dt;
    // The remainder stays in the timer, so the hue's pace does not depend on the frame rate: a
    // step of 0.1 and a dt of 0.25 advance it twice and keep 0.05. hueStep must be above zero or
    // the loop would not end.
    while (hueTimer >= hueStep) {
        hueTimer -= hueStep;
        hue = hue >= 359 ? 0 : hue + 1;
    }
}

void GameViewCommon::PlayAgainStep(double dt)
{
    if (Phase() != PHASE_GAME_OVER || getGameMode() == GAME_MODE_TEST)
        return;
    const bool lan = getGameMode() == GAME_MODE_LAN;
    if (playAgainDelay < kPlayAgainDelay) {
        // Capped at exactly the delay, so the block that enables the buttons runs once and is
        // skipped from the next frame on.
        playAgainDelay = std::min(playAgainDelay + dt, kPlayAgainDelay);
        if (playAgainDelay < kPlayAgainDelay)
            return;
        if (lan) {
            setButtonState(lobbyButton, true, true);
        } else {
            setButtonState(playAgainButton, true, true);
            setButtonState(noButton, true, true);
        }
    }
    for (ViewButton* button : {&playAgainButton, &noButton, &lobbyButton})
        button->Update();
    const char* next = nullptr;
    if (playAgainButton.WasClicked() || mainSettings().autoPlay == 1)
        next = "SHOP";
    else if (noButton.WasClicked())
        next = "TITLE";
    else if (lobbyButton.WasClicked())
        next = "LAN";
    if (!next)
        return;
    playMatchTransitionSound();
    getSceneManager().SwitchTo(next);
}

void GameViewCommon::DrawGameOverOverlay()
{
    // The same conditions as PlayAgainStep; keep the two in step, or buttons would be clickable
    // while unseen.
    if (Phase() != PHASE_GAME_OVER || getGameMode() == GAME_MODE_TEST || playAgainDelay < kPlayAgainDelay)
        return;
    // The interface's own face, as every other text of the screen.
    TTFont& font = getGameFonts().font20;
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetJustification(2);
    if (getGameMode() == GAME_MODE_LAN) {
        font.Draw(400, 62, "^6GAME OVER");
        lobbyButton.Draw(0);
        return;
    }
    font.Draw(400, 62, "^6PLAY AGAIN ?");
    font.Draw(300, 139, "^1YES");
    font.Draw(405, 142, "^1/");
    font.Draw(500, 139, "^1NO");
    playAgainButton.Draw(2);
    noButton.Draw(2);
}
