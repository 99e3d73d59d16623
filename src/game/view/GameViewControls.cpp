// The match screen's controls: the order of one step, the panel's buttons and its lock, the
// angle, power, move and weapon modes, the keys that stand in for them on a desktop, and the
// tap that pauses.
#include "GameViewCommon.h"

#include "gameCamera.h"
#include "gameViewArt.h"
#include "game/match/Game.h"
#include "game/match/gameApi.h"
#include "game/settings/mainSettings.h"
#include "game/tanks/PlayerRecord.h"
#include "game/tanks/TankRecord.h"

#include "common/art/commonSheets.h"
#include "common/sound/commonSound.h"
#include "core/math/trigTables.h"
#include "platform/cp_app.h"
#include "platform/input/cp_event.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"
#include "platform/audio/cp_sound.h"
#include "scene/ViewScroller.h"
#include "scene/designPointer.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <cmath>

namespace {

// The power bar: its 357 design units hold 0 to 100.
constexpr double kPowerBarUnits = 357;
// Both the angle carousel and the power bar test the pointer against this strip, edges included.
// The x values are sheet units, while the y values count from PanelBase(). It is 379 units wide, a
// little more than the 357 that hold the power.
constexpr int kBarLeft = 18, kBarRight = 397, kBarTop = 419, kBarBottom = 485;
constexpr double kQuickTap = 0.3;
// A held arrow key waits this long, then steps the angle or the power this often.
constexpr double kKeyRepeatDelay = 0.4;
constexpr double kKeyRepeatPeriod = 1.0 / 30;
// Design units on each axis separately. The power bar's quick tap and the pause tap share it.
constexpr int kTapTravel = 15;
// A press this close above the panel belongs to the panel, not to the pause tap.
constexpr int kTapPanelMargin = 40;
// Seconds a press may last and still pause. TapDetectorStep also writes this value into tapTime to
// rule a press out, so the comparison at the release must stay a strict "less than".
constexpr double kPauseTap = 0.5;

IntPoint pointer()
{
    return getDesignPointer(&getCommonNativeSheet());
}

// The angle carousel's row of an angle: 360 - angle, brought into 0..359.
int angleRow(double angle)
{
    // In C++ the remainder keeps the sign of the dividend, hence the correction below: an angle of
    // 90 gives row 270 and 0 gives 360 % 360 = 0, while 400 gives -40 and so row 320.
    int row = int(std::lround(360 - angle)) % 360;
    return row < 0 ? row + 360 : row;
}

} // namespace

void GameViewCommon::Update(double dt)
{
    if (!game)
        return;
    // The events come first, so that the mode and phase read next already reflect what they
    // changed.
    TakeMatchEvents();
    const int32_t mode = getGameMode();
    const int32_t phase = Phase();
    // Leaving the app pauses an aiming turn in every mode, but a shot in flight only outside
    // internet games. An open panel mode reports its own number through Phase(), so it does not
    // count as the aiming turn here.
    if (cp_isAppInactive() && !(mode == GAME_MODE_INTERNET && (phase == PHASE_WAITING || phase == PHASE_INTERNET_END)) &&
        (phase == PHASE_TURN || (phase == PHASE_FIRING && mode != GAME_MODE_INTERNET)))
        SetPaused(true);

    if (Phase() != PHASE_CATCHING_UP)
        PanelStep();
    // Read once per step and kept in a field. A step that acts on the key clears the field, as
    // OverviewStep does, so that one press is not used twice.
    escapePressed = cp_inputGetKeyHit(CP_KEY_ESCAPE);
    ReplayBarStep(dt);
    PauseStep(dt);
    // The banner waits for the aiming phase, however many steps that takes, and clearing the flag
    // lets it start once.
    if (yourTurnPending && Phase() == PHASE_TURN) {
        StartBanner("YOUR TURN");
        yourTurnPending = false;
    }
    if (!paused)
        TurnOwnerStep(dt);

    updateGameCamera(dt);
    // Read again because the panel, replay bar, pause and turn owner steps above may have changed
    // the phase.
    const int32_t now = Phase();
    if (!game->IsReplayView() && now != PHASE_GAME_OVER && now != PHASE_INTERNET_END) {
        HighlightPulseStep(dt);
        // The keys run ahead of the mode steps. Each mode step checks Phase() itself, so a mode
        // that a key has just closed gets no further step in this update.
        KeyboardStep(dt);
        WeaponPopupStep(dt);
        AngleModeStep(dt);
        PowerModeStep(dt);
        MoveModeStep();
        OverviewStep(dt);
        TapDetectorStep(dt);
        FireAdvanceStep(dt);
        ShotFollowStep(dt);
        ShotEndStep();
    }
    // These go on after the match has ended, unlike the block above, but not in the replay view.
    // The steps after them run in both.
    if (!game->IsReplayView()) {
        CelebrationStep(dt);
        VolleyLimitStep();
        PlayAgainStep(dt);
        MarkerStep(dt);
    }
    ResultsStep(dt);
    BannerStep(dt);
    turnNumberFade.Update(dt);
    weaponBanner.Update(dt);
    ConnectionStep();
}

void GameViewCommon::SetMainButtonsEnabled(bool on)
{
    for (ViewButton* button : {&fireButton, &angleButton, &powerButton, &weaponButton, &moveButton})
        setButtonInput(*button, on);
}

void GameViewCommon::LockHud()
{
    // Repeating the lock is harmless, and MoveModeStep does so on every step while a tank drives.
    // The flag also stops the keyboard from firing, which disabling the buttons alone would not.
    hudLocked = true;
    SetMainButtonsEnabled(false);
}

// This is a request that may be refused: while the match is on and no person plays the turn, the
// lock stays as it was. Callers must not assume that the panel is open afterwards.
void GameViewCommon::UnlockHud()
{
    // The turn owner's step would cover the panel again in the next frame: one frame would show
    // the fire button lit, and a press in it would reach the button.
    if (Phase() != PHASE_GAME_OVER && !PersonPlaysTurn())
        return;
    hudLocked = false;
    SetMainButtonsEnabled(true);
}

bool GameViewCommon::PersonPlaysTurn() const
{
    return readPlayerRecord(currentTank()).type == PLAYER_LOCAL && mainSettings().autoPlay != 1;
}

void GameViewCommon::EnableTapDetector(bool on)
{
    // Switching off only stops the step. A tap already detected stays in tapDetected until the
    // detector is switched on again or its reader clears it.
    tapEnabled = on;
    if (!on)
        return;
    tapTime = 0;
    // The press that closed a mode may still be down at this moment. It stays blocked until
    // TapDetectorStep sees the pointer up, otherwise its release would count as a pause tap.
    tapBlocked = true;
    tapDetected = false;
    tapPressed = false;
}

void GameViewCommon::SetScrollerInputLocked(bool locked)
{
    setGameCameraLocked(locked);
}

void GameViewCommon::PanelStep()
{
    // Here the panel reopens by itself once a person's turn is ready for aiming. An open mode also
    // holds the lock, but Phase() then returns that mode instead of PHASE_TURN, so its lock is
    // left alone.
    if (hudLocked && Phase() == PHASE_TURN && !game->IsReplayView() && game->GetConnectionState() == 0 &&
        PersonPlaysTurn() && !game->IsShotInProgress() && !shotCameraPending && !replayBarShown) {
        UnlockHud();
        SetScrollerInputLocked(false);
        EnableTapDetector(true);
    }
    // The clicks read below depend on this update. The move buttons and the begin button are not
    // in the list because MoveModeStep and OverviewStep update them.
    for (ViewButton* button : {&fireButton, &angleButton, &powerButton, &weaponButton, &moveButton, &checkButton,
                               &leftArrowButton, &rightArrowButton})
        button->Update();
    HandlePanelClicks();
}

void GameViewCommon::HandlePanelClicks()
{
    // One click is served per step, the first in the order of the chain. Only the four buttons
    // that open a mode leave this true and so hide the turn arrow.
    bool aimingClick = true;
    if (fireButton.WasClicked()) {
        playMatchButtonSound();
        AskToFire();
        aimingClick = false;
    } else if (angleButton.WasClicked()) {
        playMatchButtonSound();
        SetAngleMode(true);
    } else if (powerButton.WasClicked()) {
        playMatchButtonSound();
        SetPowerMode(true);
    } else if (weaponButton.WasClicked()) {
        playMatchButtonSound();
        SetWeaponPopup(true);
    } else if (moveButton.WasClicked()) {
        playMatchButtonSound();
        SetMoveMode(true);
    } else if (checkButton.WasClicked()) {
        playMatchButtonSound();
        UnlockHud();
        // panelMode has not been touched yet, so Phase() still tells which mode check has to
        // close.
        switch (Phase()) {
        case PANEL_ANGLE: SetAngleMode(false); break;
        case PANEL_POWER:
        case PANEL_MOVE: SetPowerMode(false); break;
        case PANEL_WEAPON_POPUP: SetWeaponPopup(false); break;
        default: break;
        }
        aimingClick = false;
    } else if (leftArrowButton.WasClicked()) {
        playMatchButtonSound();
        ArrowClick(true);
        aimingClick = false;
    } else if (rightArrowButton.WasClicked()) {
        playMatchButtonSound();
        ArrowClick(false);
        aimingClick = false;
    } else {
        return;
    }
    if (aimingClick)
        turnArrowShown = false;
}

// One step of the power or the angle; the angle's pointer pulses on the side it turns to.
void GameViewCommon::ArrowClick(bool left)
{
    // The arrow buttons and the arrow keys both come through here. They send a relative step,
    // unlike the bar and the carousel, which send the value itself. Outside the power and angle
    // modes the call does nothing.
    if (Phase() == PANEL_POWER) {
        control->Send(command::StepPower{left ? -1 : 1});
        return;
    }
    if (Phase() != PANEL_ANGLE)
        return;
    angleList.SnapToCurrent();
    control->Send(command::TurnAngle{left ? -1 : 1});
    arrowSide = left ? 1 : 0;
    arrowPulse.Reset();
    arrowPulse.SetValue(0, left ? 0.8 : 1);
    arrowPulse.SetTarget(0, ViewAnimator::kSineIn, 0);
    arrowPulse.Start(0.5);
    ScrollAngleListToTank(ViewTextList::kTapSelectTime);
}

void GameViewCommon::ScrollAngleListToTank(double duration)
{
    // Without this the carousel would still lead while it scrolls, and AngleModeStep would send
    // the rows it passes as new aims, turning the turret away from the angle being shown.
    angleListLeads = false;
    if (const Tank* tank = game->GetCurrentTank())
        angleList.Select(angleRow(tank->m_angle), false, duration);
}

void GameViewCommon::SetAngleMode(bool on)
{
    if (on) {
        LockHud();
        panelMode = PANEL_ANGLE;
        // The camera stays locked for the whole mode, so a finger that aims on the game view or
        // drags the carousel does not scroll the terrain too.
        SetScrollerInputLocked(true);
        EnableTapDetector(false);
        angleList.SetActive(1);
        PlaceCheckAndArrows(PANEL_ANGLE);
        for (ViewButton* button : {&checkButton, &leftArrowButton, &rightArrowButton})
            setButtonState(*button, true, true);
        ScrollAngleListToTank(ViewTextList::kTapSelectTime);
    } else {
        angleList.SetActive(0);
        for (ViewButton* button : {&checkButton, &leftArrowButton, &rightArrowButton})
            setButtonState(*button, false, false);
        anglePressed = angleTouchAim = false;
        panelMode = PANEL_CLOSED;
        UnlockHud();
        SetScrollerInputLocked(false);
        EnableTapDetector(true);
    }
    highlightPulse.Start(0.5);
}

void GameViewCommon::SetPowerMode(bool on)
{
    if (on) {
        LockHud();
        panelMode = PANEL_POWER;
        // The camera is not locked here, unlike in the angle and weapon modes. PowerModeStep locks
        // it only while the bar is being dragged.
        EnableTapDetector(false);
        PlaceCheckAndArrows(PANEL_POWER);
        for (ViewButton* button : {&checkButton, &leftArrowButton, &rightArrowButton})
            setButtonState(*button, true, true);
    } else {
        // Also the way out of move mode, whose buttons go with it.
        for (ViewButton* button : {&checkButton, &leftArrowButton, &rightArrowButton, &moveLeftButton, &moveRightButton})
            setButtonState(*button, false, false);
        powerPressed = powerDragging = false;
        panelMode = PANEL_CLOSED;
        UnlockHud();
        // Return or space can close the mode in the middle of a drag. PowerModeStep then no longer
        // sees the release, so the drag's camera lock has to end here.
        SetScrollerInputLocked(false);
        EnableTapDetector(true);
    }
    highlightPulse.Start(0.5);
}

void GameViewCommon::SetMoveMode(bool on)
{
    if (on) {
        LockHud();
        panelMode = PANEL_MOVE;
        EnableTapDetector(false);
        setButtonState(moveLeftButton, true, true);
        setButtonState(moveRightButton, true, true);
        PlaceCheckAndArrows(PANEL_MOVE);
        setButtonState(checkButton, true, true);
    } else {
        for (ViewButton* button : {&moveLeftButton, &moveRightButton, &checkButton})
            setButtonState(*button, false, false);
        panelMode = PANEL_CLOSED;
        UnlockHud();
        SetScrollerInputLocked(false);
        EnableTapDetector(true);
    }
}

void GameViewCommon::SetWeaponPopup(bool on)
{
    if (on) {
        LockHud();
        panelMode = PANEL_WEAPON_POPUP;
        SetScrollerInputLocked(true);
        weaponList.SetActive(1);
        PlaceCheckAndArrows(PANEL_WEAPON_POPUP);
        setButtonState(checkButton, true, true);
        // The test mode lists the active weapons, the other modes what the current player's
        // inventory holds.
        const int32_t rows =
            getGameMode() == GAME_MODE_TEST ? totalActiveWeapons() : inventoryCount(readPlayerRecord(currentTank()));
        weaponList.SetCount(std::max(rows, 0));
        // The stored number may lie beyond the list: number 7 with 5 rows selects row 4. With no
        // rows the upper bound is max(-1, 0) = 0, which keeps the clamp's bounds in order and
        // selects row 0.
        if (const Tank* tank = game->GetCurrentTank())
            weaponList.Select(std::clamp(tank->m_weaponNumber, 0, std::max(rows - 1, 0)), false,
                              ViewTextList::kTapSelectTime);
    } else {
        weaponList.SetActive(0);
        setButtonState(checkButton, false, false);
        panelMode = PANEL_CLOSED;
        UnlockHud();
        SetScrollerInputLocked(false);
        EnableTapDetector(true);
    }
    highlightPulse.Start(0.5);
}

void GameViewCommon::HighlightPulseStep(double dt)
{
    highlightPulse.Update(dt);
    if (highlightPulse.IsRunning())
        return;
    // Back the other way from where it stopped.
    const bool bright = highlightPulse.GetValue(3) > 1.5;
    // Channel 3 swings between 1.4 and 1.6, and 1.5 separates the two ends. Stopped at 1.6, the
    // pulse heads for 1.4 and the darker colour; stopped at 1.4, it heads back. Each leg takes
    // half a second, so the pulse never rests.
    highlightPulse.SetTarget(8, ViewAnimator::kSineInOut, bright ? 50.0 / 255 : 1);
    highlightPulse.SetTarget(9, ViewAnimator::kSineInOut, bright ? 50.0 / 255 : 1);
    highlightPulse.SetTarget(10, ViewAnimator::kSineInOut, 0);
    highlightPulse.SetTarget(3, ViewAnimator::kSineInOut, bright ? 1.4 : 1.6);
    highlightPulse.Start(0.5);
}

bool GameViewCommon::ArrowKeyRepeats(bool held, double dt)
{
    if (!held) {
        arrowKeyHeld = 0;
        return false;
    }
    const double before = arrowKeyHeld;
    arrowKeyHeld += dt;
    // Crossing the delay gives the first repeat, for example going from 0.39 to 0.41 seconds.
    if (before < kKeyRepeatDelay)
        return arrowKeyHeld >= kKeyRepeatDelay;
    // True when this step enters a new period. From 0.43 to 0.45 seconds the quotients are 0.9 and
    // 1.5, so the floor rises from 0 to 1. A long frame that spans several periods still gives a
    // single step.
    return std::floor((arrowKeyHeld - kKeyRepeatDelay) / kKeyRepeatPeriod) >
           std::floor((before - kKeyRepeatDelay) / kKeyRepeatPeriod);
}

// A desktop has keys where a handheld has only touches: space or return begins the match from
// its overview, fires from the aiming state and closes an open mode, the arrows step the
// angle, the power and the weapon.
void GameViewCommon::KeyboardStep(double dt)
{
    const int32_t phase = Phase();
    const bool confirm = cp_inputGetKeyHit(CP_KEY_RETURN) || cp_inputGetKeyHit(CP_KEY_SPACE);
    // A press steps once (however short it was); in the angle and the power a held arrow then
    // repeats, as a finger held on the carousel or the bar keeps it moving.
    // The raw key table: the event-fed key state forgets a key a few frames after its press.
    const bool heldLeft = cp_getKeyDown(CP_KEY_LEFT), heldRight = cp_getKeyDown(CP_KEY_RIGHT);
    // Holding both arrows counts as holding neither. The call stands ahead of the early return
    // below so that letting go, or leaving these two modes, resets the timer even while paused.
    const bool repeat =
        ArrowKeyRepeats((phase == PANEL_ANGLE || phase == PANEL_POWER) && heldLeft != heldRight, dt);
    const bool left = cp_inputGetKeyHit(CP_KEY_LEFT) || (repeat && heldLeft);
    const bool right = cp_inputGetKeyHit(CP_KEY_RIGHT) || (repeat && heldRight);
    const bool up = cp_inputGetKeyHit(CP_KEY_UP), down = cp_inputGetKeyHit(CP_KEY_DOWN);
    // The lock matters only in the aiming phase. An open mode locks the panel itself, and its keys
    // must still work.
    if (paused || (hudLocked && phase == PHASE_TURN))
        return;
    switch (phase) {
    case PHASE_OVERVIEW:
        if (confirm) {
            playMatchButtonSound();
            ShowTerrainOverview(false);
        }
        return;
    case PHASE_TURN:
        if (confirm) {
            playMatchButtonSound();
            AskToFire();
        }
        return;
    case PANEL_ANGLE:
        if (left || right) {
            ArrowClick(left);
            // Repeating, the carousel keeps up with the key instead of easing to each step.
            if (repeat)
                ScrollAngleListToTank(kKeyRepeatPeriod);
        }
        if (confirm) {
            playMatchButtonSound();
            SetAngleMode(false);
        }
        return;
    case PANEL_POWER:
        if (left || right)
            ArrowClick(left);
        if (confirm) {
            playMatchButtonSound();
            SetPowerMode(false);
        }
        return;
    case PANEL_MOVE:
        // No new move is sent while the tank drives, but confirm below may close the mode
        // meanwhile.
        if (const Tank* tank = game->GetCurrentTank(); tank && !tank->m_movingFlag) {
            if (left || right)
                control->Send(command::Move{left ? -1 : 1});
        }
        if (confirm) {
            playMatchButtonSound();
            SetMoveMode(false);
        }
        return;
    case PANEL_WEAPON_POPUP:
        // The selection stops at the first and last rows instead of wrapping. No command is sent
        // from here: WeaponPopupStep runs later in the same update and sends the list's current
        // row.
        if (up || down) {
            const int row = std::clamp(weaponList.GetSelected() + (down ? 1 : -1), 0,
                                       std::max(weaponList.GetCount() - 1, 0));
            weaponList.Select(row, false, 0);
        }
        if (confirm) {
            playMatchButtonSound();
            SetWeaponPopup(false);
        }
        return;
    default: return;
    }
}

void GameViewCommon::WeaponPopupStep(double dt)
{
    if (Phase() != PANEL_WEAPON_POPUP)
        return;
    weaponList.Update(dt);
    // Sent on every step while the list is open, so the choice is already made when the popup
    // closes. Closing it therefore commits nothing and cannot cancel.
    control->Send(command::Weapon{weaponList.CurrentRow()});
    if (weaponList.TakeTapped()) {
        playMatchButtonSound();
        SetWeaponPopup(false);
    }
}

void GameViewCommon::AngleModeStep(double dt)
{
    if (Phase() != PANEL_ANGLE)
        return;
    const IntPoint p = pointer();
    const bool overCheck = checkButton.HitTest(p.x, p.y);
    const int base = PanelBase();
    const bool overList = p.x >= kBarLeft && p.x <= kBarRight && p.y >= base + kBarTop && p.y <= base + kBarBottom;
    const bool down = cp_inputGetMouseButton();
    // A press starts the lead only on its first step, recognised by anglePressed still being
    // false. This test must therefore stay ahead of the code below that sets the flag.
    if (overList && !overCheck && ((down && !anglePressed) || cp_inputGetMouseWheel() != 0))
        angleListLeads = true;
    // With the pointer over check the list is locked, so a press meant for the button does not
    // work the carousel.
    angleList.SetLocked(overCheck);
    angleList.Update(dt);
    const Tank* tank = game->GetCurrentTank();
    if (!tank)
        return;
    // The reverse of angleRow: row 270 gives 90, and row 0 gives 360, which the next line turns
    // into 0. The result stays within 0 to 359.
    const int angle = 360 - angleList.CurrentRow();
    const int wanted = angle >= 360 ? angle - 360 : angle;
    // Compared as whole degrees, so a resting carousel does not send the same angle again and
    // restart the pulse on every step.
    if (angleListLeads && wanted != int(tank->m_angle)) {
        control->Send(command::Angle{wanted});
        arrowPulse.Reset();
        arrowPulse.SetValue(0, 1);
        arrowPulse.SetTarget(0, ViewAnimator::kSineIn, 0);
        arrowPulse.Start(0.5);
    }
    // A press aims only when it begins on the game view; one that began on check, or went
    // over it, stays check's press until it is let go, wherever it slides.
    if (down && !anglePressed) {
        const ClipRect view = getGameCamera().GetViewRect();
        anglePressed = true;
        angleTouchAim = !overCheck && p.x >= view.x1 && p.x <= view.x2 && p.y >= view.y1 && p.y <= view.y2;
    }
    if (!down)
        anglePressed = false;
    if (!down || overCheck)
        angleTouchAim = false;
    if (angleTouchAim) {
        const ViewScroller& camera = getGameCamera();
        // The pointer is converted into the camera's content coordinates, where the turret base
        // lies, so the aim is right at whatever scroll and zoom the view has.
        const double a = angleBetweenPointsF(tank->GetTurretBaseX(), tank->GetTurretBaseY(),
                                             camera.DesignToContentX(p.x), camera.DesignToContentY(p.y));
        // A new move only when the aim changes row: one begun afresh every step never gets
        // past its slow start, and the turret would hardly follow a finger held still.
        if (angleRow(a) != angleList.GetSelected()) {
            angleList.Select(angleRow(a), false, ViewTextList::kTapSelectTime);
            // Touch-aiming sends no angle itself. It scrolls the carousel and gives it the lead,
            // and the comparison near the top of the following steps sends the rows as they
            // arrive.
            angleListLeads = true;
        }
    }
    if (angleList.TakeTapped()) {
        playMatchButtonSound();
        SetAngleMode(false);
    }
}

void GameViewCommon::PowerModeStep(double dt)
{
    if (Phase() != PANEL_POWER)
        return;
    const Tank* tank = game->GetCurrentTank();
    if (!tank)
        return;
    const IntPoint p = pointer();
    const int base = PanelBase();
    const bool inBar = p.x >= kBarLeft && p.x <= kBarRight && p.y >= base + kBarTop && p.y <= base + kBarBottom;
    const bool down = cp_inputGetMouseButton();
    if (down && !powerPressed) {
        // Set for a press anywhere, so one that began off the bar cannot turn into a drag by
        // sliding onto it. The buttons are tested first and win over the bar.
        powerPressed = true;
        if (checkButton.HitTest(p.x, p.y) || leftArrowButton.HitTest(p.x, p.y) || rightArrowButton.HitTest(p.x, p.y)) {
            powerDragging = false;
            SetScrollerInputLocked(false);
        } else if (inBar) {
            powerDragging = true;
            SetScrollerInputLocked(true);
            // The drag is relative to the power at the press, so touching the bar does not make
            // the value jump. From power 50 the start is 178.5 units; moving 36 units right gives
            // 214.5 / 357 * 100 = 60.08, sent as 60.
            powerDragStart = tank->m_power / 100 * kPowerBarUnits;
            powerDragStartX = p.x;
            powerPressTime = 0;
            powerPressPoint = p;
        }
    }
    if (down && powerDragging) {
        const double value = std::min((powerDragStart + p.x - powerDragStartX) / kPowerBarUnits * 100, 100.0);
        // Dragging past the left end gives a negative value, which becomes 0 here; the right end
        // was capped at 100 above.
        const int power = std::max(int(value), 0);
        // The tick sounds only when the whole number changes, whereas the command goes out on
        // every step of the drag.
        if (power != int(tank->m_power))
            playSfx(getCommonSound(COMMON_SOUND_TICK));
        control->Send(command::Power{double(power)});
        // A click over within the frame's events took no time, however long the frame.
        if (cp_inputGetMouseButtonHeld())
            powerPressTime += dt;
    }
    if (!down && powerPressed) {
        // A short press on the bar that hardly moved means "done" and closes the mode. This has to
        // be worked out before the flags it reads are cleared.
        const bool quick = powerDragging && powerPressTime < kQuickTap && inBar &&
                           std::abs(p.x - powerPressPoint.x) <= kTapTravel &&
                           std::abs(p.y - powerPressPoint.y) <= kTapTravel;
        powerPressed = powerDragging = false;
        SetScrollerInputLocked(false);
        if (quick) {
            playMatchButtonSound();
            SetPowerMode(false);
        }
    }
}

void GameViewCommon::MoveModeStep()
{
    const Tank* tank = game->GetCurrentTank();
    if (!tank)
        return;
    ViewScroller& camera = getGameCamera();
    // Tested before the phase, because a tank can still be driving after its move mode was closed
    // with a key. The panel stays locked and the camera keeps up until it stops.
    if (tank->m_movingFlag) {
        LockHud();
        setButtonInput(moveLeftButton, false);
        setButtonInput(moveRightButton, false);
        if (!camera.IsMoving()) {
            const ClipRect view = camera.GetViewRect();
            // The margin is 15 terrain units turned into design units. At zoom 2 that is 30 at the
            // sides and 60 at the top; at the bottom the view's edge itself is the limit. A camera
            // already moving is left to finish first.
            const int m = int(15 * camera.GetZoom());
            const double x = camera.ContentToDesignX(int(tank->m_x));
            const double y = camera.ContentToDesignY(int(tank->m_y));
            if (x < view.x1 + m || x > view.x2 - m || y < view.y1 + 2 * m || y > view.y2)
                camera.AnimateTo(ViewAnimator::kSineInOut, 0.5, tank->m_x, tank->m_y, camera.GetZoom());
        }
        return;
    }
    if (Phase() != PANEL_MOVE)
        return;
    // With the tank standing, the buttons take input again on every step. That undoes both the
    // lock set while driving and the one set after a click below.
    for (ViewButton* button : {&moveLeftButton, &moveRightButton, &checkButton}) {
        setButtonInput(*button, true);
        button->Update();
    }
    const bool left = moveLeftButton.WasClicked();
    const bool right = !left && moveRightButton.WasClicked();
    if (!left && !right)
        return;
    playMatchButtonSound();
    control->Send(command::Move{left ? -1 : 1});
    // The click shuts the three buttons at once, so no second click is taken before the next step
    // has looked at the tank again.
    for (ViewButton* button : {&moveLeftButton, &moveRightButton, &checkButton})
        setButtonInput(*button, false);
}

void GameViewCommon::OverviewStep(double dt)
{
    // Updated ahead of the phase check so that the hint's animation can finish after the overview
    // has been left.
    overviewHint.Update(dt);
    if (Phase() != PHASE_OVERVIEW)
        return;
    beginButton.Update();
    if (beginButton.WasClicked() || escapePressed) {
        escapePressed = false;
        playMatchButtonSound();
        ShowTerrainOverview(false);
        return;
    }
    ViewScroller& camera = getGameCamera();
    // The player gets the camera, on both axes, only when its own move has ended; a drag would
    // otherwise compete with that move.
    if (!camera.IsMoving()) {
        camera.SetAxes(true, true);
        SetScrollerInputLocked(false);
    }
}

void GameViewCommon::TapDetectorStep(double dt)
{
    if (!tapEnabled)
        return;
    const IntPoint p = pointer();
    const ClipRect view = getGameCamera().GetViewRect();
    const bool down = cp_inputGetMouseButton();
    const bool counts = p.x >= view.x1 && p.x <= view.x2 && p.y >= view.y1 && p.y <= PanelTop() - kTapPanelMargin;
    if (down) {
        if (!counts || tapBlocked) {
            // A press off the counted area, or one still blocked, is marked as too long. If it had
            // begun as a good one, tapPressed stays set, so sliding back does not restart its
            // time.
            tapTime = kPauseTap;
            return;
        }
        if (!tapPressed) {
            tapPressed = true;
            tapStart[0] = p.x;
            tapStart[1] = p.y;
            tapTime = 0;
        }
        // Time is added only while the button is really held, so a click that began and ended
        // within one long frame still counts as short.
        if (cp_inputGetMouseButtonHeld())
            tapTime += dt;
        if (std::abs(p.x - tapStart[0]) > kTapTravel || std::abs(p.y - tapStart[1]) > kTapTravel)
            tapTime = kPauseTap;
        return;
    }
    // The release decides, and it merely raises the flag; pausing is not done in this step.
    if (tapPressed && tapTime < kPauseTap)
        tapDetected = true;
    tapPressed = false;
    tapTime = 0;
    // The pointer is up, so whatever press was down when the detector was switched on has ended
    // and the next one may count.
    tapBlocked = false;
}
