// The match screen between the shots: the pause menu, whose turn it is (the panel stays
// locked for the computer and for a player on another device), the blinking banner, the
// markers' springs and pulses, and the cover while a local-network opponent is away.
#include "GameViewCommon.h"

#include "gameViewArt.h"
#include "game/match/Game.h"
#include "game/match/gameApi.h"
#include "game/settings/mainSettings.h"
#include "game/tanks/PlayerRecord.h"
#include "game/tanks/TankRecord.h"

#include "common/sound/commonSound.h"
#include "graphics/images/Image.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "scene/SceneManager.h"

#include <algorithm>
#include <cstring>

namespace {

// Runs the match screen's pause, turn ownership, banner, marker animations and local-network
// reconnection as steps that each handle one concern per update. PauseStep turns taps, Escape and
// button clicks into SetPaused calls or a change of scene, and SetPaused switches the replay view,
// the panel lock and the scroller together. ConnectionStep puts a cover over the match when the
// connection state leaves zero, saving the pause and lock flags first and restoring them when it
// returns to zero. The pause and the cover share the quit button and the panel lock, so a change
// to one has to be checked against the other.
constexpr double kPauseFadeTime = 0.6;
constexpr int kResumeHalfHeight = 52;
// Three blinks of two 0.75 second halves take 4.5 seconds, so the lifetime and the blink count run
// out together.
constexpr double kBannerLife = 4.5;
constexpr double kBannerPeriod = 0.75;
constexpr int kBannerBlinks = 3;
constexpr double kGradientSpeed = 220;
constexpr double kArrowSpring = 30;

// Starts again from the given value, so a caller that reverses a running fade passes its current
// value to avoid a jump.
void fadeTo(ViewAnimator& fade, double from, double to, double duration)
{
    fade.Reset();
    fade.SetValue(0, from);
    fade.SetTarget(0, ViewAnimator::kSineInOut, to);
    fade.Start(duration);
}

} // namespace

void GameViewCommon::PauseStep(double dt)
{
    pauseFade.Update(dt);
    // The reconnection cover fades in and out on the same clock.
    coverFade.Update(dt);
    const int32_t mode = getGameMode();
    if (game->IsReplayView()) {
        if (!cp_isAppInactive()) {
            resumeButton.Update();
            quitButton.Update();
        }
        // The resume button waits until the fade has fully arrived, and resumeShown keeps it from
        // being enabled again on each update. With the replay bar on screen the quit button stays
        // off.
        if (paused && pauseFade.GetValue(0) >= 1 && !pauseFade.IsRunning() && !resumeShown) {
            resumeShown = true;
            setButtonState(resumeButton, true, true);
            if (!replayBarShown)
                setButtonState(quitButton, true, true);
        }
        if (resumeButton.WasClicked()) {
            playMatchButtonSound();
            SetPaused(false);
        } else if (quitButton.WasClicked()) {
            playMatchTransitionSound();
            getSceneManager().SwitchTo(mode == GAME_MODE_LAN ? "LAN" : "TITLE");
            return;
        }
    }
    // Must come before the request check below: Escape leaves the match when already paused, but
    // opens the pause menu otherwise.
    if (paused && escapePressed) {
        cp_log("Escape key pressed, quitting game.\n");
        playMatchTransitionSound();
        getSceneManager().SwitchTo(mode == GAME_MODE_LAN        ? "LAN"
                                   : mode == GAME_MODE_INTERNET ? "ONLINEMENU"
                                                                : "TITLE");
        escapePressed = false;
        return;
    }
    const bool asked = (tapDetected && shareState == 0) || escapePressed;
    // A tap counts for this update alone, so one made while pausing is not allowed does not open
    // the menu later.
    tapDetected = false;
    const int32_t phase = Phase();
    // A turn can be paused in any mode. While firing, an internet match can be paused only if the
    // current player is remote.
    if (asked && !paused &&
        (phase == PHASE_TURN || (phase == PHASE_FIRING && (mode != GAME_MODE_INTERNET ||
                                                          readPlayerRecord(currentTank()).type == PLAYER_REMOTE)))) {
        escapePressed = false;
        playMatchButtonSound();
        SetPaused(true);
    }
}

void GameViewCommon::SetPaused(bool on)
{
    const int32_t phase = Phase();
    if (on) {
        if (reconnecting)
            return;
        Image* image = resumeButton.GetImage();
        // Dividing by 1.25 gives 0.8 of the width to each side, so art 100 units wide gets a
        // rectangle 160 wide.
        const int half = int(designWidthOf(image) / 1.25);
        const int y = resumeButton.GetY();
        resumeButton.SetPlace(400, y, 400 - half, y - kResumeHalfHeight, 400 + half, y + kResumeHalfHeight);
        control->SetReplayView(true);
        paused = true;
        resumeShown = false;
        LockHud();
        SetScrollerInputLocked(true);
        if (getGameMode() == GAME_MODE_INTERNET) {
            replayBarFull = phase == PHASE_CATCHING_UP || phase == PHASE_WAITING;
            ShowReplayBar(true);
        }
        fadeTo(pauseFade, 0, 1, kPauseFadeTime);
        // Input alone is switched off here, and resuming switches it back on.
        for (ViewButton* button : {&checkButton, &leftArrowButton, &rightArrowButton})
            setButtonInput(*button, false);
        return;
    }
    control->SetReplayView(false);
    paused = false;
    // This range test depends on the numeric order of the phase constants. Phases inside it get
    // scrolling back but leave the panel locked; only a turn restores everything.
    if (phase >= PHASE_CATCHING_UP && phase <= PHASE_INTERNET_END) {
        SetScrollerInputLocked(false);
    } else if (phase != PHASE_TURN) {
        EnableTapDetector(true);
    } else {
        UnlockHud();
        SetScrollerInputLocked(false);
        EnableTapDetector(true);
        ShowReplayBar(false);
    }
    for (ViewButton* button : {&checkButton, &leftArrowButton, &rightArrowButton})
        setButtonInput(*button, true);
    setButtonState(resumeButton, false, false);
    setButtonState(quitButton, false, false);
    resumeShown = false;
    // Starts from the current value, so resuming halfway through the fade in does not jump to
    // full.
    fadeTo(pauseFade, pauseFade.GetValue(0), 0, kPauseFadeTime);
}

void GameViewCommon::TurnOwnerStep(double dt)
{
    const int32_t phase = Phase();
    if (phase == PHASE_GAME_OVER)
        return;
    const int32_t type = readPlayerRecord(currentTank()).type;
    if (!PersonPlaysTurn()) {
        if (!hudLocked)
            LockHud();
        if (type == PLAYER_REMOTE && phase == PHASE_TURN) {
            if (getGameMode() == GAME_MODE_INTERNET) {
                control->Send(command::WaitForOpponent{});
                SetScrollerInputLocked(false);
                replayBarFull = true;
                ShowReplayBar(true);
            } else {
                LockHud();
                SetScrollerInputLocked(false);
            }
        }
        turnArrowShown = false;
    }
    thinkingPulse.Update(dt);
    // Each run lasts 0.75 seconds and then turns round, so a whole pulse takes 1.5. Without a
    // Reset the values carry on from where they stopped; DrawThinkingMark reads slot 0 as opacity
    // and slot 3 as scale.
    if (!thinkingPulse.IsRunning()) {
        thinkingPulseUp = !thinkingPulseUp;
        thinkingPulse.SetTarget(0, ViewAnimator::kSineInOut, thinkingPulseUp ? 0.8 : 0.2);
        thinkingPulse.SetTarget(3, ViewAnimator::kSineInOut, thinkingPulseUp ? 0.85 : 0.5);
        thinkingPulse.Start(0.75);
    }
}

void GameViewCommon::ClearBanner()
{
    bannerActive = bannerVisible = false;
    bannerText[0] = '\0';
    bannerBlinks = 0;
    bannerLife = bannerPeriod = bannerTimer = 0;
}

// Replaces any banner still running. A null text is treated as empty, and a long one is cut to fit
// the buffer.
void GameViewCommon::StartBanner(const char* text)
{
    ClearBanner();
    std::strncpy(bannerText, text ? text : "", sizeof bannerText - 1);
    bannerActive = true;
    bannerBlinks = kBannerBlinks;
    bannerLife = kBannerLife;
    bannerVisible = true;
    bannerPeriod = bannerTimer = kBannerPeriod;
}

void GameViewCommon::BannerStep(double dt)
{
    if (!bannerActive)
        return;
    bannerLife -= dt;
    if (bannerLife <= 0) {
        bannerActive = false;
        return;
    }
    bannerTimer -= dt;
    // Catches up after a long update: with 0.75 left and a dt of 2, it toggles twice and leaves
    // 0.25. The period must be above zero or this would never end; ClearBanner zeroes it but also
    // clears bannerActive, which stops the step earlier.
    while (bannerTimer <= 0) {
        bannerTimer += bannerPeriod;
        bannerVisible = !bannerVisible;
        // A blink is counted when the text comes back, so the third return ends the banner.
        if (bannerVisible && --bannerBlinks < 1) {
            bannerActive = false;
            return;
        }
    }
}

void GameViewCommon::MarkerStep(double dt)
{
    const double gradientWidth = namesGradientImage ? namesGradientImage->width : 0;
    namesGradientOffset += kGradientSpeed * dt;
    // Without an image the width is 0 and the loop would never end. Otherwise the offset wraps: at
    // width 256, 261 becomes 5.
    if (gradientWidth > 0)
        while (namesGradientOffset >= gradientWidth)
            namesGradientOffset -= gradientWidth;
    if (turnArrowShown) {
        // Dividing by the speed factor slows the spring's step as the match speeds up: at factor
        // 4, a dt of 0.04 moves it by 0.01.
        const double h = dt / game->GetSpeedFactor();
        // Speed is updated before the offset that uses it; the reverse order would make the swing
        // grow with time.
        turnArrowSpeed += h * (-kArrowSpring * turnArrowOffset);
        turnArrowOffset += h * turnArrowSpeed;
    }
    offscreenPulse.Update(dt);
    if (!offscreenPulse.IsRunning()) {
        offscreenPulseUp = !offscreenPulseUp;
        fadeTo(offscreenPulse, offscreenPulseUp ? 0 : 0.8, offscreenPulseUp ? 0.8 : 0, 0.5);
    }
}

void GameViewCommon::ConnectionStep()
{
    if (getGameMode() != GAME_MODE_LAN || Phase() == PHASE_GAME_OVER)
        return;
    quitButton.Update();
    if (quitButton.WasClicked()) {
        getSceneManager().SwitchTo("LAN");
        return;
    }
    const int32_t state = game->GetConnectionState();
    // Only a change of state is acted on. Moving from one non-zero state to another while the
    // cover is up is just recorded.
    if (state == lastConnectionState)
        return;
    lastConnectionState = state;
    if (state != 0 && !reconnecting) {
        // Saved before the calls below, which change these same flags.
        savedTurnArrow = turnArrowShown;
        savedHudLocked = hudLocked;
        savedTapEnabled = tapEnabled;
        savedPaused = paused;
        if (paused)
            SetPaused(false);
        if (overviewShown)
            ShowTerrainOverview(false);
        LeaveOpenMode();
        LockHud();
        setButtonState(quitButton, true, true);
        turnArrowShown = false;
        EnableTapDetector(false);
        fadeTo(coverFade, 0, 1, kPauseFadeTime);
        reconnecting = true;
    } else if (state == 0 && reconnecting) {
        // Cleared before SetPaused(true) below, which refuses to pause while reconnecting is set.
        reconnecting = false;
        turnArrowShown = savedTurnArrow;
        // The flag is restored directly, so the buttons have to be brought into line with it by
        // the next call.
        hudLocked = savedHudLocked;
        SetMainButtonsEnabled(!hudLocked);
        EnableTapDetector(savedTapEnabled);
        setButtonState(quitButton, false, false);
        if (savedPaused)
            SetPaused(true);
        else
            fadeTo(coverFade, 1, 0, kPauseFadeTime);
    }
}
