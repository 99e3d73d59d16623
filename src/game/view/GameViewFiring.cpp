// Firing from the match screen and the camera around a shot: the fire request, the zoom and
// short delay before the Game launches, the camera that follows the shot's point of interest
// (unless the player takes it), the move to the next shooter, the round-start overview and the
// end of the volleys.
#include "GameViewCommon.h"

#include "gameCamera.h"
#include "gameViewArt.h"
#include "game/match/Game.h"
#include "game/settings/mainSettings.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"

#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "common/art/commonSpinner.h"
#include "common/sound/SoundCache.h"
#include "platform/input/cp_inputstate.h"
#include "scene/SceneManager.h"
#include "scene/ViewScroller.h"
#include "scene/designPointer.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLaunchDelay = 0.032;
constexpr double kGameListDelay = 10;
constexpr double kSpinnerDelay = 1;
constexpr double kMaxFollowRate = 0.04;
constexpr double kFollowRateGrowth = 0.00004;
constexpr double kFollowRateStart = 0.015;
constexpr double kZoomEase = 0.1875;
// The next shooter is shown this far below the view's centre.
constexpr double kAboveTank = 65;
constexpr int32_t kLastVolley = 10;

bool isLocalHuman(int32_t player)
{
    return playerRecord(player).type == PLAYER_LOCAL;
}

} // namespace

const WEAPLIST_STRUCT* GameViewCommon::CurrentWeapon() const
{
    const Tank* tank = game ? game->GetCurrentTank() : nullptr;
    return tank ? playerWeapon(playerRecord(currentTank()), tank->m_weaponNumber) : nullptr;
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
    getGameCamera().AnimateTo(ViewAnimator::kSineInOut, duration, tank->m_x, tank->m_y - above, zoom);
}

void GameViewCommon::Fire()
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

    if (game->GetPhase() == PHASE_CATCHING_UP) {
        bannerWeapon = CurrentWeapon();
        weaponBanner.Reset();
        weaponBanner.SetValue(0, 1);
        weaponBanner.SetTarget(0, ViewAnimator::kSineIn, 0);
        weaponBanner.Start(3);
    }
    shotCameraPending = false;
    game->Fire(FIRE_REQUESTED);
}

void GameViewCommon::FireAdvanceStep(double dt)
{
    ViewScroller& camera = getGameCamera();
    switch (game->GetFireState()) {
    case FIRE_REQUESTED: {
        if (camera.IsMoving())
            break;
        if (const WEAPLIST_STRUCT* weapon = CurrentWeapon()) {
            camera.AnimateTo(ViewAnimator::kSineInOut, 0.4, camera.GetScrollX(), camera.GetScrollY(),
                             WeaponZoom(weapon));
            cacheWeaponSounds(weapon->triggerName);
            terrainRefreshInterval = weapon->dirtTextureUpdateTime ? weapon->dirtTextureUpdateTime : 3;
        }
        cameraTarget[0] = camera.GetScrollX();
        cameraTarget[1] = camera.GetScrollY();
        game->Fire(FIRE_READY);
        fireDelay = kLaunchDelay;
        break;
    }
    case FIRE_READY:
        if (camera.IsMoving())
            break;
        fireDelay -= GAME_STEP;
        if (fireDelay <= 0) {
            game->Fire(FIRE_AWAITING_HINT);
            gameListDelay = kGameListDelay;
            spinnerDelay = kSpinnerDelay;
        }
        break;
    case FIRE_AWAITING_HINT:
        gameListDelay -= dt;
        spinnerDelay -= dt;
        if (gameListDelay < 0) {
            setButtonState(gameListButton, true, true);
            gameListButton.Update();
            if (gameListButton.WasClicked()) {
                if (!mainSettings().silenceButtonSfx)
                    playCommonTransitionSound(getCommonSound(COMMON_SOUND_BUTTON));
                getSceneManager().SwitchTo("ONLINEMENU");
            }
        }
        if (spinnerDelay < 0) {
            const ClipRect view = camera.GetViewRect();
            showCommonSpinner((view.x1 + view.x2) / 2, (view.y1 + view.y2) / 2);
            spinnerDelay = 86400;
        }
        break;
    default: setButtonState(gameListButton, false, false); break;
    }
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
    cameraFollowRate = std::min(cameraFollowRate + kFollowRateGrowth, kMaxFollowRate);
    if (followTargetState == 1)
        return;
    cameraTarget[0] += (followTargetPoint[0] - cameraTarget[0]) * cameraFollowRate;
    cameraTarget[1] += (followTargetPoint[1] - cameraTarget[1]) * cameraFollowRate;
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
    // into the backdrop's sky; below, it stops at the terrain's bottom.
    cameraTarget[0] = camera.LimitX(cameraTarget[0], zoom);
    camera.SetPosition(cameraTarget[0], std::min(cameraTarget[1], camera.LimitY(cameraTarget[1], zoom)));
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
    if (game->IsShotInProgress() || !shotCameraPending)
        return;
    if (game->GetPhase() != PHASE_GAME_OVER) {
        const WEAPLIST_STRUCT* weapon = CurrentWeapon();
        const double zoom = weapon && weapon->zoomOutFlag ? cameraZoom() : getGameCamera().GetZoom();
        MoveCameraToTank(0.75, zoom, kAboveTank);
        if (isLocalHuman(currentTank())) {
            SetScrollerInputLocked(false);
            EnableTapDetector(true);
            if (game->GetPhase() != PHASE_CATCHING_UP) {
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
    if (game->GetVolley() < kLastVolley || game->GetPhase() == PHASE_GAME_OVER)
        return;
    turnArrowShown = false;
    namesGradientShown = false;
    SetScrollerInputLocked(true);
    LockHud();
}

void GameViewCommon::ShowTerrainOverview(bool on)
{
    ViewScroller& camera = getGameCamera();
    if (on) {
        game->SetPhase(PHASE_OVERVIEW);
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
    game->SetPhase(PHASE_TURN);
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
