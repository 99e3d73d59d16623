// The replay bar with which a network match is watched turn by turn: its reduced form (game
// list and instant replay) and its full form (share, last turn, play or pause, next turn and
// the playback speed), the steps of its buttons and its drawing.
#include "GameViewCommon.h"

#include "gameCamera.h"
#include "gameViewArt.h"
#include "playbackSpeed.h"
#include "game/match/Game.h"
#include "game/match/gameApi.h"
#include "game/settings/mainSettings.h"
#include "game/tanks/PlayerRecord.h"
#include "game/tanks/TankRecord.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/input/cp_inputstate.h"
#include "scene/SceneManager.h"
#include "scene/ViewScroller.h"
#include "text/fonts/TTFont.h"

#include <algorithm>
#include <string>

namespace {

// Runs the replay bar: ShowReplayBar derives the buttons' states from the phase, the pause,
// replayBarFull and playPending, and is called again whenever one of these changes. ReplayBarStep
// opens the bar in network matches, fades it out when live play resumes, and passes clicks to
// ReplayBarButtonsStep and then ShareStep. The clicks send turn commands and switch the replay
// view, which the next ShowReplayBar reads back to pick the middle button. DrawReplayBar scales
// what it draws by barFade.
constexpr int kMaxTurns = 20;

// A square hit rectangle of half the picture's width either side of the centre.
void squareHitRect(ViewButton& button)
{
    // Half is cut to a whole number: a picture 75 wide gives 37, so a square 74 wide.
    const int half = int(designWidthOf(button.GetImage()) / 2);
    button.ClearHitRects();
    button.AddHitRect(button.GetX() - half, button.GetY() - half, button.GetX() + half, button.GetY() + half);
}

bool currentPlayerIsRemote()
{
    return readPlayerRecord(currentTank()).type == PLAYER_REMOTE;
}

} // namespace

// Can be called while the bar is already shown, to refresh it. Hiding leaves replayBarFull as it
// was, so the next opening uses the same form unless the caller changes it.
void GameViewCommon::ShowReplayBar(bool on)
{
    replayBarShown = on;
    cp_inputFlushChars();
    const int32_t phase = Phase();
    if (!on) {
        // During a pause the replay view is left as it is.
        if (!paused)
            control->SetReplayView(false);
        liveTurnPending = false;
        barFade.Reset();
        barFade.SetValue(0, 1);
        for (ViewButton* button : {&backButton, &shareButton, &previousButton, &playButton, &replayButton,
                                   &pauseButton, &resumeReplayButton, &nextButton, &slowerButton, &fasterButton})
            setButtonState(*button, false, false);
        return;
    }
    LockHud();
    // Undoes the move to 545 made by the paused reduced form; the hit rectangle has to be rebuilt
    // with each move.
    replayButton.SetX(395);
    squareHitRect(replayButton);
    barFade.Reset();
    barFade.SetValue(0, 1);
    // The pulse is a pair: [0] is the displacement and [1] its velocity, here at rest at the top
    // of the swing.
    speedLabelPulse[0] = 0.5;
    speedLabelPulse[1] = 0;
    namesGradientShown = true;
    setButtonState(backButton, true, true);
    setButtonState(slowerButton, true, phase == PHASE_CATCHING_UP);
    setButtonState(fasterButton, true, phase == PHASE_CATCHING_UP);
    for (ViewButton* button : {&playButton, &replayButton, &pauseButton, &resumeReplayButton})
        setButtonState(*button, false, false);
    if (!replayBarFull) {
        // When paused, the reduced bar offers two choices side by side: the pause's own resume
        // button at 350 and instant replay at 545.
        if (paused) {
            replayButton.SetX(545);
            squareHitRect(replayButton);
            resumeButton.SetX(350);
            const int w = int(designWidthOf(resumeButton.GetImage()) / 2);
            const int h = int(designHeightOf(resumeButton.GetImage()) / 2);
            resumeButton.ClearHitRects();
            resumeButton.AddHitRect(350 - w, resumeButton.GetY() - h, 350 + w, resumeButton.GetY() + h);
        }
        // In round 1 there is no earlier turn to replay, so the button is shown but takes no
        // clicks.
        setButtonState(replayButton, true, game->GetCurrentRound() >= 2);
        for (ViewButton* button : {&shareButton, &previousButton, &nextButton})
            setButtonState(*button, false, false);
        return;
    }
    setButtonState(shareButton, true, true);
    setButtonState(previousButton, true, true);
    setButtonState(nextButton, true, !resultsShown && phase != PHASE_WAITING && phase != PHASE_INTERNET_END);
    // Exactly one button gets the middle place, and the order of the tests decides which. While
    // results are still due in PHASE_INTERNET_END, this first case is skipped and the replay view
    // decides.
    if (phase == PHASE_WAITING || (phase == PHASE_INTERNET_END && resultsDelay <= 0)) {
        setButtonState(replayButton, true, true);
        StartTurnBanner();
    } else if (!game->IsReplayView()) {
        setButtonState(pauseButton, true, true);
    } else if (playPending) {
        // Good for one showing: a later refresh in the same state gives Resume instead of Play.
        // Callers therefore set it just before calling ShowReplayBar.
        playPending = false;
        setButtonState(playButton, true, true);
    } else {
        setButtonState(resumeReplayButton, true, true);
    }
}

void GameViewCommon::StartTurnBanner()
{
    // The banner covers rounds 1 to 20; from round 21 on nothing is started.
    if (game->GetCurrentRound() > kMaxTurns)
        return;
    turnNumberFade.Reset();
    turnNumberFade.SetValue(0, 1);
    turnNumberFade.SetTarget(0, ViewAnimator::kSineIn, 0);
    turnNumberFade.Start(2);
}

void GameViewCommon::ReplayBarStep(double dt)
{
    const int32_t phase = Phase();
    bool rearm = false;
    if (getGameMode() == GAME_MODE_INTERNET && !replayBarShown) {
        if (phase == PHASE_WAITING || phase == PHASE_INTERNET_END) {
            if (!replayBarFull) {
                // Hiding first clears the replay view, unless paused, and liveTurnPending before
                // the full form is opened.
                ShowReplayBar(false);
                replayBarFull = true;
            }
            ShowReplayBar(true);
            rearm = true;
        } else if (phase == PHASE_CATCHING_UP) {
            ShowReplayBar(true);
            rearm = true;
        }
    }

    barFade.Update(dt);
    const double fade = barFade.GetValue(0);
    // The bar goes once fully faded, or early when a shot is fired: in PHASE_FIRING a fade of 0.9
    // keeps it, 0.75 removes it. The HUD stays locked in the firing case.
    if (replayBarShown && (fade <= 0 || (phase == PHASE_FIRING && fade <= 0.8))) {
        ShowReplayBar(false);
        if (phase != PHASE_FIRING)
            UnlockHud();
    }
    if (replayBarShown) {
        if (escapePressed) {
            getSceneManager().SwitchTo("ONLINEMENU");
            return;
        }
        if (!game->IsReplayView() && phase == PHASE_TURN) {
            // Started once; without this test each frame would set the fade back to 1 and the bar
            // would not disappear. The buttons are not stepped in this branch, so clicks have no
            // effect during the fade.
            if (!barFade.IsRunning()) {
                barFade.SetValue(0, 1);
                barFade.SetTarget(0, ViewAnimator::kSineInOut, 0);
                barFade.Start(0.5);
            }
        } else {
            if (!game->IsReplayView() && phase == PHASE_CATCHING_UP) {
                // A spring pulls the displacement back to zero. The velocity is advanced first and
                // then used for the displacement, which keeps the swing from growing: from 0.5 at
                // rest, a dt of 0.1 gives a velocity of -0.25 and a displacement of 0.475.
                speedLabelPulse[1] += -5 * speedLabelPulse[0] * dt;
                speedLabelPulse[0] += speedLabelPulse[1] * dt;
            }
            // From 21 stored turns on, the bar switches to its full form by itself.
            if (game->GetStoredTurnCount() > kMaxTurns && !replayBarFull) {
                replayBarFull = true;
                ShowReplayBar(true);
            }
            if (phase == PHASE_WAITING || phase == PHASE_INTERNET_END)
                setButtonInput(nextButton, false);
            if (game->GetCurrentRound() <= 1)
                setButtonInput(replayButton, false);
            setButtonInput(slowerButton, phase == PHASE_CATCHING_UP);
            setButtonInput(fasterButton, phase == PHASE_CATCHING_UP);
            // The call stands left of the || so that it runs even when rearm is already set.
            // ShareStep comes after it because it reads the share button's click, which the call
            // updates.
            rearm = ReplayBarButtonsStep() || rearm;
            ShareStep(dt);
        }
    }
    if (rearm)
        RearmGameEnd();
}

// The bar's buttons; true after previous, next or instant replay, which re-arm the game end.
bool GameViewCommon::ReplayBarButtonsStep()
{
    for (ViewButton* button : {&backButton, &shareButton, &previousButton, &playButton, &replayButton, &pauseButton,
                               &resumeReplayButton, &nextButton, &slowerButton, &fasterButton})
        button->Update();
    ViewScroller& camera = getGameCamera();
    auto moveToCurrentTank = [&] {
        // The duration follows the speed factor: 0.25 at factor 1, 2 at factor 8. Without a
        // current tank the camera stays put, but scrolling is still unlocked.
        if (const Tank* tank = game->GetCurrentTank())
            camera.AnimateTo(ViewAnimator::kSineInOut, game->GetSpeedFactor() * 0.25, tank->m_x, tank->m_y,
                             camera.GetZoom());
        SetScrollerInputLocked(false);
    };
    if (backButton.WasClicked()) {
        playMatchButtonSound();
        if (!mainSettings().silenceButtonSfx)
            playCommonTransitionSound(getCommonSound(COMMON_SOUND_BUTTON));
        getSceneManager().SwitchTo("ONLINEMENU");
        return false;
    }
    if (previousButton.WasClicked()) {
        playMatchButtonSound();
        playPending = true;
        playSfx(sounds[SOUND_PREVIOUS]);
        control->SetReplayView(true);
        ShowReplayBar(true);
        control->Send(command::ReplayTurn{-1});
        moveToCurrentTank();
        // ShowReplayBar may just have shut this button because of the phase; after a step back
        // there is a turn to go forward to.
        setButtonInput(nextButton, true);
        StartTurnBanner();
        if (paused)
            SetPaused(false);
        control->SetReplayView(true);
        // If the replay button took the middle place, playPending is still set, and a second
        // refresh after the command can turn it into Play. Otherwise the flag is used up, and
        // refreshing would replace Play with Resume.
        if (replayButton.IsEnabled())
            ShowReplayBar(true);
        return true;
    }
    if (nextButton.WasClicked()) {
        playMatchButtonSound();
        playSfx(sounds[SOUND_NEXT]);
        // Going on to the last stored turn, when it is a remote player's and has not been watched
        // live yet: with 6 stored turns this holds in round 5. The turn is then run in the reduced
        // bar at speed 8 rather than stepped to, and liveTurnPending keeps this from happening
        // twice.
        if (game->GetStoredTurnCount() == game->GetCurrentRound() + 1 && currentPlayerIsRemote() && liveTurnPending) {
            replayBarFull = false;
            ShowReplayBar(true);
            setButtonInput(replayButton, false);
            control->SetReplayView(false);
            control->SetSpeedFactor(8);
            liveTurnPending = false;
        } else {
            control->Send(command::ReplayTurn{1});
            moveToCurrentTank();
            // Read after the step: with 6 stored turns, arriving in round 5 keeps the replay view
            // on, arriving in round 6 turns it off.
            control->SetReplayView(game->GetCurrentRound() < game->GetStoredTurnCount());
            playPending = true;
            ShowReplayBar(true);
        }
        StartTurnBanner();
        return true;
    }
    if (pauseButton.WasClicked()) {
        playMatchButtonSound();
        playPending = false;
        // The view must be switched before ShowReplayBar, which reads it to choose Resume here and
        // Pause in the play branch below.
        control->SetReplayView(true);
        SetScrollerInputLocked(false);
        ShowReplayBar(true);
    } else if (playButton.WasClicked() || resumeReplayButton.WasClicked()) {
        playMatchButtonSound();
        playPending = false;
        control->SetReplayView(false);
        SetScrollerInputLocked(true);
        ShowReplayBar(true);
    } else if (replayButton.WasClicked()) {
        playMatchButtonSound();
        playPending = false;
        playSfx(sounds[SOUND_PREVIOUS]);
        // Unlike the previous button, this does not turn the replay view on, and it moves the
        // reduced bar to its full form.
        control->Send(command::ReplayTurn{-1});
        ClearBanner();
        replayBarFull = true;
        if (paused)
            SetPaused(false);
        ShowReplayBar(true);
        return true;
    } else if (slowerButton.WasClicked()) {
        playMatchButtonSound();
        control->SetSpeedFactor(slowerPlaybackSpeed(game->GetSpeedFactor()));
    } else if (fasterButton.WasClicked()) {
        playMatchButtonSound();
        control->SetSpeedFactor(fasterPlaybackSpeed(game->GetSpeedFactor()));
    }
    return false;
}

// Drops back to the reduced form and abandons a share in progress; does nothing while the bar is
// hidden.
void GameViewCommon::LeaveReplay()
{
    if (!replayBarShown)
        return;
    shareState = 0;
    control->SetReplayView(false);
    replayBarFull = false;
    ShowReplayBar(true);
    // Comes after ShowReplayBar, which enables instant replay from round 2 on and would override
    // this.
    if (readPlayerRecord(currentTank()).type == PLAYER_LOCAL)
        setButtonInput(replayButton, false);
}

void GameViewCommon::DrawReplayBar()
{
    if (!replayBarShown)
        return;
    const double b = barFade.GetValue(0);
    const double pause = paused ? pauseFade.GetValue(0) : 1;
    const SpriteSheet& sheet = getCommonNativeSheet();
    TTFont& small = getGameFonts().font11;
    const int top = PanelTop();
    cp_3d_setBlendMode(1);

    // Left out from share state 2 on: the label stands above the panel, in the part of the frame
    // that is shared, and would appear in the snapshot.
    if (Phase() == PHASE_CATCHING_UP && shareState <= 1) {
        TTFont& font = getGameFonts().font13;
        // Shifts the swing of about -0.5 to 0.5 into an opacity of 0 to 1; the clamp catches any
        // overshoot.
        const double alpha = b * std::clamp(speedLabelPulse[0] + 0.5, 0.0, 1.0);
        font.ResetDrawState();
        font.SetColorCodes(true);
        font.SetJustification(2);
        font.SetTransform(0, 1, 1, alpha);
        const std::string text = "^3Replay " + playbackSpeedLabel(game->GetSpeedFactor()) + "x";
        const ClipRect box = font.Draw(686, top - 30, text.c_str());
        const int frame[] = {int(sheet.ToScreenX(box.x1 - 5)), int(sheet.ToScreenY(box.y1 - 5)),
                             int(sheet.ToScreenX(box.x2 + 5)), int(sheet.ToScreenY(box.y1 - 5)),
                             int(sheet.ToScreenX(box.x2 + 5)), int(sheet.ToScreenY(box.y2 + 5)),
                             int(sheet.ToScreenX(box.x1 - 5)), int(sheet.ToScreenY(box.y2 + 5))};
        cp_3d_drawPolygon(frame, 4, true, 1, 1, 0, alpha);
    }
    if (previousButton.IsEnabled() || nextButton.IsEnabled()) {
        const int x1 = int(sheet.ToScreenX(247)), y1 = int(sheet.ToScreenY(top + 8));
        const int x2 = int(sheet.ToScreenX(545)), y2 = int(sheet.ToScreenY(top + 103));
        // A half-opaque grey rectangle with a darker one inset by a pixel on top, which leaves a
        // thin grey border around the turn buttons.
        cp_3d_fillRect(x1, y1, x2, y2, 128 / 255.0, 128 / 255.0, 128 / 255.0, b * 128 / 255.0);
        cp_3d_fillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 0, 0, 0, b * 192 / 255.0);
    }
    auto label = [&](ViewButton& button, const char* text, double alpha) {
        if (!button.IsEnabled())
            return;
        // Sets the opacity with which the loop at the end draws the picture, so the labels must be
        // handled before that loop. An empty text sets the opacity alone.
        button.SetImageParams(0, 1, 1, 1, 1, 1, alpha);
        if (!*text)
            return;
        small.ResetDrawState();
        small.SetJustification(2);
        small.SetTransform(0, 1, 1, alpha);
        small.Draw(button.GetX(), button.GetY() + 40, text);
    };
    // A button that takes no input is drawn at a quarter: with the bar at 0.8 it comes out at 0.2.
    auto dimmed = [&](const ViewButton& button) { return button.IsPassive() ? 0.25 : 1.0; };
    label(backButton, "Game List", b * pause);
    label(shareButton, "Share", b);
    label(previousButton, "Last Turn", b * dimmed(previousButton));
    label(replayButton, "Instant Replay", b * (replayButton.IsPassive() ? 0.25 : pause));
    label(pauseButton, "Pause", b);
    label(playButton, "Play", b);
    label(resumeReplayButton, "Resume", b);
    label(nextButton, "Next Turn", b * dimmed(nextButton));
    label(slowerButton, "", b * dimmed(slowerButton) * pause);
    label(fasterButton, "", b * dimmed(fasterButton) * pause);
    // The slower and faster buttons, at 646 and 726, share this one caption between them, which is
    // why their own labels are empty.
    if (slowerButton.IsEnabled()) {
        small.ResetDrawState();
        small.SetJustification(2);
        small.SetTransform(0, 1, 1, b * dimmed(slowerButton) * pause);
        small.Draw(685, slowerButton.GetY() + 40, "Playback Speed");
    }
    for (ViewButton* button : {&backButton, &shareButton, &previousButton, &playButton, &replayButton, &pauseButton,
                               &resumeReplayButton, &nextButton, &slowerButton, &fasterButton})
        button->Draw(0);
    // Drawn last so that the white flash or the target popup lies over the buttons.
    DrawShareOverlay();
}
