// Firing from the match screen and the camera around a shot: the fire request, the zoom and
// short delay before the Game launches, the camera that follows the shot's point of interest
// (unless the player takes it), the move to the next shooter, the round-start overview and the
// end of the volleys.
#include "GameViewCommon.h"

#include "gameCamera.h"
#include "gameViewArt.h"
#include "game/match/Game.h"
#include "game/settings/mainSettings.h"
#include "game/tanks/PlayerRecord.h"
#include "game/tanks/TankRecord.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"

#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "common/art/commonSpinner.h"
#include "common/sound/SoundCache.h"
#include "online/internetmatch/SharedInternetMatchList.h"
#include "platform/input/cp_inputstate.h"
#include "scene/SceneManager.h"
#include "scene/ViewScroller.h"
#include "scene/designPointer.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

constexpr double kGameListDelay = 10;
constexpr double kSpinnerDelay = 1;
// The camera's pull towards the shot, per 4 ms of real time, and its growth.
constexpr double kMaxFollowRate = 0.04;
constexpr double kFollowRateGrowth = 0.00004;
constexpr double kFollowRateStart = 0.015;
constexpr double kFollowPeriod = 0.004;
constexpr double kZoomEase = 0.1875;
// The next shooter is shown this far below the view's centre.
constexpr double kAboveTank = 65;
constexpr int32_t kLastVolley = 10;
// Terrain rows under a tank's ground contact that stay in view with it.
constexpr double kGroundUnderTank = 20;

bool isLocalHuman(int32_t player)
{
    return readPlayerRecord(player).type == PLAYER_LOCAL;
}

} // namespace

const WEAPLIST_STRUCT* GameViewCommon::CurrentWeapon() const
{
    const Tank* tank = game ? game->GetCurrentTank() : nullptr;
    return tank ? playerWeapon(readPlayerRecord(currentTank()), tank->m_weaponNumber) : nullptr;
}

double GameViewCommon::WeaponZoom(const WEAPLIST_STRUCT* weapon) const
{
    return weapon && weapon->zoomOutFlag ? overviewZoom() : cameraZoom();
}

void GameViewCommon::MoveCameraToTank(double duration, double zoom, double above)
{
    const Tank* tank = game->GetCurrentTank();
    if (!tank)
        return;
    getGameCamera().AnimateTo(ViewAnimator::kSineInOut, duration, tank->m_x, KeepTanksInView(tank->m_y - above, zoom),
                              zoom);
}

double GameViewCommon::KeepTanksInView(double y, double zoom) const
{
    // The view's bottom edge meets the panel: a camera that follows a shell into the sky, or
    // frames a shooter higher up, would otherwise slide the lower tank behind it.
    const ViewScroller& camera = getGameCamera();
    const ClipRect rect = camera.GetViewRect();
    const double halfHeight = (double(rect.y2) - rect.y1) / 2 / zoom;
    for (int32_t i = 0; i < 2; ++i)
        if (const Tank* tank = game->GetTank(i))
            y = std::max(y, tank->m_y + kGroundUnderTank - halfHeight);
    return std::min(y, camera.LimitY(y, zoom));
}

int32_t GameViewCommon::Phase() const
{
    const int32_t phase = game->GetPhase();
    return phase == PHASE_TURN && panelMode != PANEL_CLOSED ? panelMode : phase;
}

void GameViewCommon::TakeMatchEvents()
{
    // A panel mode outlives no turn: once the match has left the aim, the mode is gone with it.
    if (game->GetPhase() != PHASE_TURN)
        panelMode = PANEL_CLOSED;
    for (const MatchEvent& event : control->TakeEvents()) {
        if (const auto* shot = std::get_if<matchEvent::ShotRequested>(&event)) {
            ShotRequested(shot->replayed);
        } else if (std::holds_alternative<matchEvent::OverviewEnded>(event)) {
            if (overviewShown)
                ShowTerrainOverview(false);
        } else if (std::holds_alternative<matchEvent::ReplayLeft>(event)) {
            LeaveReplay();
        } else if (std::holds_alternative<matchEvent::LastStoredRound>(event)) {
            ViewScroller& camera = getGameCamera();
            camera.SetScrollX(400);
            camera.SetScrollY(-212);
            camera.SetZoom(camera.GetFitZoom());
            ShowTerrainOverview(false);
        }
    }
}

void GameViewCommon::AskToFire()
{
    turnArrowShown = false;
    LockHud();
    SetScrollerInputLocked(true);
    control->Send(command::Fire{});
}

void GameViewCommon::ShotRequested(bool replayed)
{
    turnArrowShown = false;
    LockHud();
    SetScrollerInputLocked(true);
    ViewScroller& camera = getGameCamera();
    camera.Stop();

    if (const Tank* tank = game->GetCurrentTank()) {
        const double zoom = cameraZoom();
        const bool framed = camera.GetZoom() == zoom && camera.GetScrollX() == camera.LimitX(tank->m_x, zoom) &&
                            camera.GetScrollY() == camera.LimitY(tank->m_y, zoom);
        if (!framed)
            MoveCameraToTank(0.6, zoom, 0);
    }

    if (getGameMode() == GAME_MODE_INTERNET) {
        const int32_t stored = game->GetStoredTurnCount();
        if (stored < 21) {
            if (!isLocalHuman(currentTank()) && game->GetWinner() == -1 &&
                stored == game->GetCurrentRound() + 1 && !yourTurnPending) {
                StartBanner("OPPONENT'S TURN");
                yourTurnPending = true;
            }
        } else {
            replayBarFull = true;
            ShowReplayBar(replayBarShown);
        }
    }

    if (replayed) {
        bannerWeapon = CurrentWeapon();
        weaponBanner.Reset();
        weaponBanner.SetValue(0, 1);
        weaponBanner.SetTarget(0, ViewAnimator::kSineIn, 0);
        weaponBanner.Start(3);
    }
    shotCameraPending = false;
}

// The match leads a fire request on to the launch by itself, in its own steps; the view only
// frames the shot: once the camera stands at the shooter (or the match is about to launch, or
// has launched already at a high speed), it zooms for the weapon.
void GameViewCommon::FireAdvanceStep(double dt)
{
    const int32_t state = game->GetFireState();
    const bool entered = state != lastFireState;
    lastFireState = state;
    if (!shotStaged && (state == FIRE_READY || (state == FIRE_REQUESTED && !getGameCamera().IsMoving()) ||
                        game->IsShotInProgress()))
        StageShot();
    if (state != FIRE_AWAITING_HINT) {
        setButtonState(gameListButton, false, false);
        return;
    }
    if (entered) {
        gameListDelay = kGameListDelay;
        spinnerDelay = kSpinnerDelay;
    }
    gameListDelay -= dt;
    spinnerDelay -= dt;
    if (gameListDelay < 0) {
        setButtonState(gameListButton, true, true);
        gameListButton.Update();
        if (gameListButton.WasClicked()) {
            if (!mainSettings().silenceButtonSfx)
                playCommonTransitionSound(getCommonSound(COMMON_SOUND_BUTTON));
            // The online menu asks the server for the player's matches again.
            resetSharedInternetMatchList();
            getSceneManager().SwitchTo("ONLINEMENU");
        }
    }
    if (spinnerDelay < 0) {
        const ClipRect view = getGameCamera().GetViewRect();
        showCommonSpinner((view.x1 + view.x2) / 2, (view.y1 + view.y2) / 2);
        spinnerDelay = 86400;
    }
}

void GameViewCommon::StageShot()
{
    ViewScroller& camera = getGameCamera();
    if (const WEAPLIST_STRUCT* weapon = CurrentWeapon()) {
        if (!game->IsShotInProgress()) {
            camera.AnimateTo(ViewAnimator::kSineInOut, 0.4, camera.GetScrollX(), camera.GetScrollY(),
                             WeaponZoom(weapon));
            cacheWeaponSounds(weapon->triggerName);
        }
        terrainRefreshInterval = weapon->dirtTextureUpdateTime ? weapon->dirtTextureUpdateTime : 3;
    }
    cameraTarget[0] = camera.GetScrollX();
    cameraTarget[1] = camera.GetScrollY();
    shotStaged = true;
}

void GameViewCommon::ShotFollowStep(double dt)
{
    ViewScroller& camera = getGameCamera();
    const bool pressed = cp_inputGetMouseButton();
    if (!game->IsShotInProgress()) {
        if (pressed) {
            cameraTarget[0] = camera.GetScrollX();
            cameraTarget[1] = camera.GetScrollY();
        }
        return;
    }
    // The pull is the same per second of real time at any frame rate.
    const double periods = dt / kFollowPeriod;
    cameraFollowRate = std::min(cameraFollowRate + kFollowRateGrowth * periods, kMaxFollowRate);
    if (followTargetState == 1)
        return;
    const double pull = 1 - std::pow(1 - cameraFollowRate, periods);
    cameraTarget[0] += (followTargetPoint[0] - cameraTarget[0]) * pull;
    cameraTarget[1] += (followTargetPoint[1] - cameraTarget[1]) * pull;
    if (pressed) {
        const IntPoint p = getDesignPointer(&getCommonNativeSheet());
        const ClipRect clip = getTerrain().Clip();
        const double x = camera.DesignToContentX(p.x), y = camera.DesignToContentY(p.y);
        if (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2) {
            cameraTarget[0] = camera.GetScrollX();
            cameraTarget[1] = camera.GetScrollY();
            return;
        }
    }
    const double zoom = camera.GetZoom() + (WeaponZoom(CurrentWeapon()) - camera.GetZoom()) / kZoomEase * dt;
    camera.SetZoom(zoom);
    // The view stays over the terrain across, as the camera's limits keep it at every other
    // time: a shell that leaves by a side is let go there, and the view does not wait for the
    // target to come back from beyond the edge. Above the terrain the view follows the shell
    // into the backdrop's sky as far as both tanks stay in view; below, it stops at the
    // terrain's bottom.
    cameraTarget[0] = camera.LimitX(cameraTarget[0], zoom);
    const double y = std::min(cameraTarget[1], camera.LimitY(cameraTarget[1], zoom));
    camera.SetPosition(cameraTarget[0], KeepTanksInView(y, zoom));
}

void GameViewCommon::ShotEndStep()
{
    if (game->IsShotInProgress() && !shotCameraPending) {
        shotCameraPending = true;
        cameraFollowRate = kFollowRateStart;
        LockHud();
        thinkingPulse.Reset();
        thinkingPulse.SetValue(0, 0.2);
        thinkingPulse.SetValue(3, 0.5);
        thinkingPulse.SetTarget(0, ViewAnimator::kSineInOut, 0.8);
        thinkingPulse.SetTarget(3, ViewAnimator::kSineInOut, 0.85);
        thinkingPulse.Start(0.75);
        thinkingPulseUp = true;
        return;
    }
    // A shot that ended since the last look, also one that came and went between two updates
    // of a fast match.
    const int32_t ended = game->GetShotsEnded();
    if (game->IsShotInProgress() || (!shotCameraPending && ended == lastShotsEnded))
        return;
    lastShotsEnded = ended;
    shotStaged = false;
    if (Phase() != PHASE_GAME_OVER) {
        const WEAPLIST_STRUCT* weapon = CurrentWeapon();
        const double zoom = weapon && weapon->zoomOutFlag ? cameraZoom() : getGameCamera().GetZoom();
        MoveCameraToTank(0.75, zoom, kAboveTank);
        if (PersonPlaysTurn()) {
            SetScrollerInputLocked(false);
            EnableTapDetector(true);
            if (Phase() != PHASE_CATCHING_UP) {
                if (!replayBarShown)
                    UnlockHud();
                turnArrowShown = true;
            }
        }
    }
    shotCameraPending = false;
}

void GameViewCommon::VolleyLimitStep()
{
    if (game->GetVolley() < kLastVolley || Phase() == PHASE_GAME_OVER)
        return;
    turnArrowShown = false;
    namesGradientShown = false;
    SetScrollerInputLocked(true);
    LockHud();
}

void GameViewCommon::ShowTerrainOverview(bool on)
{
    ViewScroller& camera = getGameCamera();
    overviewShown = on;
    if (on) {
        LockHud();
        SetScrollerInputLocked(true);
        EnableTapDetector(false);
        DropCameraIn();
        SetScrollerInputLocked(true);
        namesGradientShown = false;
        overviewHint.Reset();
        overviewHint.SetValue(0, 80.0 / 255);
        setButtonState(beginButton, true, true);
        return;
    }
    control->Send(command::LeaveOverview{});
    UnlockHud();
    SetScrollerInputLocked(false);
    EnableTapDetector(true);
    camera.SetAxes(true, true);
    if (camera.GetZoom() != cameraZoom())
        MoveCameraToTank(0.75, cameraZoom(), kAboveTank);
    if (const Tank* tank = game->GetCurrentTank()) {
        cameraTarget[0] = tank->m_x;
        cameraTarget[1] = tank->m_y;
    }
    cameraFollowRate = kFollowRateStart;
    namesGradientShown = true;
    overviewHint.Reset();
    overviewHint.SetTarget(0, ViewAnimator::kLinear, 0);
    overviewHint.Start(0.75);
    setButtonState(beginButton, false, false);
}
