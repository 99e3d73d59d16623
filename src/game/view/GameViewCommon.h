// The match screen: the panel with its five buttons and their modes (angle carousel, power bar,
// weapon popup, move buttons), firing, the camera that follows a shot, pause, the banners and
// markers, the replay bar, the end of the match and sharing. It reads the pointer and keys
// through the view kit, keeps the panel's open mode (PanelMode) as its own, and sends the match
// commands; what the match did reaches it as events. Positions are design units of the native sheet (800 across, y downward),
// measured from panelTop (the top of the panel) and panelBase (the top of a 506-unit reference
// panel area whose bottom is the bottom of the panel). Game thread only.
//
// Animators that fade carry their value in channel 0; the pulses also scale through channel 3;
// the highlight pulse's colour is in channels 8 to 10.
#pragma once

#include "GameView.h"
#include "PlasmaTexture.h"
#include "game/effects/gameEffects.h"

#include "core/math/Matrix4.h"
#include "core/math/rects.h"
#include "graphics/raster/ClipRect.h"
#include "graphics/gles/cp_3d.h"
#include "scene/ViewAnimator.h"
#include "scene/ViewButton.h"
#include "scene/ViewTextList.h"

#include <array>
#include <cstdint>

class Image;
class PlasmaLayer;
struct WEAPLIST_STRUCT;

// The panel's open mode, the screen's own and no part of the match. Open only while the match
// waits for the turn's aim (its phase 0); numbered beside the match's phases, which the screen
// reads together with it (GameViewCommon::Phase).
enum PanelMode {
    PANEL_CLOSED = 0,
    PANEL_ANGLE = 2,        // the angle carousel is open
    PANEL_POWER = 3,        // the power bar is open
    PANEL_MOVE = 4,         // the move buttons are open
    PANEL_WEAPON_POPUP = 5, // the weapon list is open
};

// Where the end of the match's "Winner!" wave goes, in screen pixels: its left edge, and its
// height over the tank in terrain units (negative is above). The wave stays whole on a screen
// of that width and off the question rectangle (screen pixels), going under the tank where its
// place above would meet it; above and below are the wave's rows there, top to bottom.
struct WinnerWavePlace {
    double x;
    double offset;
};
WinnerWavePlace placeWinnerWave(double tankX, double width, double screenWidth, double aboveTop, double aboveBottom,
                                const Matrix4::Rect& question);

// The panel buttons' click, and the click that plays on into the next scene unless the
// settings silence the buttons.
void playMatchButtonSound();
void playMatchTransitionSound();

class GameViewCommon : public GameView {
public:
    GameViewCommon();
    ~GameViewCommon() override;

    void Init(const Game& owner, MatchControl& matchControl) override;
    void Terminate() override;
    void Draw() override;
    void Update(double dt) override;
    void Relayout() override;
    void DrawTerraforming(const Game& owner) override;
    // The screen's side of the round-start overview: shown, or left (and the match asked to
    // begin the turn, unless it already has).
    void ShowTerrainOverview(bool on);

    // The registered view that the list rows reach; null outside a match.
    static GameViewCommon* Current();

    // The top of the panel (the bottom of the game camera's rectangle) and the origin of the
    // reference panel area.
    int PanelTop() const;
    int PanelBase() const;
    bool IsHudLocked() const { return hudLocked; }
    bool IsPaused() const { return paused; }
    int32_t GetPanelMode() const { return panelMode; }

protected:
    // Where the screen stands: the open panel mode while the match waits for the turn's aim,
    // else the match's phase.
    int32_t Phase() const;
    // What the match told since the last update.
    void TakeMatchEvents();
    // A fire request was taken, from whoever: the shooter is framed and the panel locked.
    void ShotRequested(bool replayed);
    // The fire button: the match is asked, and the panel takes no more until it answers.
    void AskToFire();
    void LeaveReplay();
    // Construction and layout.
    void BuildPanelButtons();
    void BuildMoveButtons();
    void BuildWeaponList();
    void BuildAngleList();
    void TakePowerImages();
    void BuildBeginButton();
    void PlaceBeginButton();
    void BuildPauseButtons();
    void BuildReplayBar();
    void BuildGameEndButtons();
    void BuildResultsButtons();
    void LoadSounds();
    void FreeSounds();
    // Where check and the arrows stand for the mode (GamePhase of angle, power, move or popup).
    void PlaceCheckAndArrows(int32_t mode);
    void DropCameraIn();
    // The terrain's five plasma layers for this match, drawn through plasmaTextures.
    void RegisterPlasmaLayers();

    // The panel lock: the five main buttons disabled and the panel covered. The panel opens only
    // for a person who plays the turn on this device (and at the match's end).
    void LockHud();
    void UnlockHud();
    // A player of this device whom the computer does not play for has the current turn.
    bool PersonPlaysTurn() const;
    void SetMainButtonsEnabled(bool on);
    void EnableTapDetector(bool on);
    void SetScrollerInputLocked(bool locked);

    // The steps of Update.
    void PanelStep();
    void HandlePanelClicks();
    void KeyboardStep(double dt);
    // Whether a held arrow key steps again this step: once at the press, then after a short
    // wait as often as a finger sliding along the bar would.
    bool ArrowKeyRepeats(bool held, double dt);
    void HighlightPulseStep(double dt);
    void WeaponPopupStep(double dt);
    void AngleModeStep(double dt);
    void PowerModeStep(double dt);
    void MoveModeStep();
    void OverviewStep(double dt);
    void TapDetectorStep(double dt);
    void FireAdvanceStep(double dt);
    // The zoom for the weapon about to leave, its sounds and the terrain's refresh rate.
    void StageShot();
    void ShotFollowStep(double dt);
    void ShotEndStep();
    void VolleyLimitStep();
    void PauseStep(double dt);
    void TurnOwnerStep(double dt);
    void BannerStep(double dt);
    void ConnectionStep();
    void MarkerStep(double dt);

    // The modes of the panel.
    void SetAngleMode(bool on);
    void SetPowerMode(bool on);
    void SetMoveMode(bool on);
    void SetWeaponPopup(bool on);
    void LeaveOpenMode();
    void SetPaused(bool on);
    void StartBanner(const char* text);
    void ClearBanner();
    void ScrollAngleListToTank(double duration);
    void ArrowClick(bool left);

    // Camera moves.
    void MoveCameraToTank(double duration, double zoom, double above);
    // A camera row no higher than keeps the lower tank and the ground under it above the panel.
    double KeepTanksInView(double y, double zoom) const;
    double WeaponZoom(const WEAPLIST_STRUCT* weapon) const;
    const WEAPLIST_STRUCT* CurrentWeapon() const;

    // Drawing.
    void DrawHud(bool withTexts);
    void DrawTerrain(double yOffset);
    // The weapon objects are drawn only while a shot can fly or the match's end plays.
    bool ObjectsInPlay() const;
    // Whether the objects texture would show anything: a live weapon object, a particle of the
    // game's lists or a lit tile of a plasma layer. An empty one is neither cleared nor drawn,
    // which spares two layers as large as the view in every frame of a shot's start and end.
    bool ObjectsToShow() const;
    // Nearest pixels at the camera's usual zoom, smoothed when it shows more than that.
    int ViewFilter() const;
    void RenderObjectsTexture();
    void DrawObjectClass(int kind, int pass);
    bool objectsTextureFilled = false;
    // The objects after the bullets' first layer, in their order over one another: into the
    // objects texture, or straight onto the screen when there is none.
    void DrawWeaponObjects(bool intoTexture);
    // Each layer's active tiles in its palette's colours: layers 0 and 1 add their light
    // (blend 3), the others are laid over (blend 1).
    void DrawPlasmaLayers();
    void DrawMarkers();
    void DrawThinkingMark();
    void DrawEndTexts();
    // Angle mode's aim over the terrain: the crosshair along the turret and the turning arrow.
    void DrawAimingMarks();
    void DrawSideBars();
    void DrawTitleAndNames();
    void DrawOffscreenMarkers();
    void DrawBanners();
    void DrawPanel();
    void DrawPanelTexts();
    void DrawModeOverlays();
    void DrawAngleRow(int row, int x, int y);
    void DrawWeaponRow(int row, int x, int y);
    // The cover over the game view with its yellow-edged title box, shared by the pause and
    // the connection overlays; the quit button with its label under it.
    void DrawCoverBox(const char* title, double fade);
    void DrawQuitButton(double fade);
    void DrawPauseOverlay();
    void DrawConnectionOverlay();
    void DrawReplayBar();
    void DrawGameOverOverlay();
    void DrawResultsBox();

    // Replay bar, end of the match and sharing.
    void ShowReplayBar(bool on);
    void StartTurnBanner();
    void ReplayBarStep(double dt);
    void ShareStep(double dt);
    void CelebrationStep(double dt);
    void PlayAgainStep(double dt);
    void ResultsStep(double dt);
    void RearmGameEnd();
    bool ReplayBarButtonsStep();
    void StepConfetti(double dt);

    // Sharing: the target buttons with their platform names, shown or hidden together; the
    // snapshot of the frame just drawn when one is due, and its hand-over to the platform.
    struct ShareTargetButton {
        ViewButton* button;
        const char* image;
        const char* target;
        int side; // beside the share button's x: 1 right, 0 on it, -1 left
    };
    std::array<ShareTargetButton, 4> ShareTargetButtons();
    void BuildShareButtons();
    void ShowShareTargets(bool on);
    void StartShare();
    void TakeDueSnapshot();
    void FinishShare();
    void DrawShareOverlay();

    const Game* game = nullptr;
    MatchControl* control = nullptr;
    int32_t panelMode = PANEL_CLOSED;
    bool overviewShown = false;
    Image* panelImage = nullptr;

    ViewButton fireButton, angleButton, powerButton, weaponButton, moveButton;
    ViewButton checkButton, leftArrowButton, rightArrowButton;
    bool hudLocked = false;

    Image* moveTabImage = nullptr;
    ViewButton moveLeftButton, moveRightButton;

    ViewTextList weaponList;
    Image* weaponPopupImage = nullptr;

    ViewTextList angleList;
    Image* angleTabImage = nullptr;
    Image* crosshairImage = nullptr;
    Image* panelArrowImage = nullptr;
    bool anglePressed = false;
    bool angleTouchAim = false;
    // The carousel turns the turret only while the player moves it (a press on it, the wheel
    // over it, touch-aiming); while it scrolls to show an angle set otherwise it follows.
    bool angleListLeads = false;
    double arrowKeyHeld = 0;
    int32_t arrowSide = 0; // 0 right, 1 left
    ViewAnimator arrowPulse;

    Image* powerTabImage = nullptr;
    Image* powerBarImage = nullptr;
    Image* powerKnobImage = nullptr;
    bool powerPressed = false;
    bool powerDragging = false;
    double powerDragStart = 0; // units of the 357-unit bar
    int32_t powerDragStartX = 0;
    double powerPressTime = 0;
    IntPoint powerPressPoint = {0, 0};

    ViewAnimator highlightPulse;

    ViewButton beginButton;
    ViewAnimator overviewHint;

    bool paused = false;
    ViewButton resumeButton, quitButton;
    bool resumeShown = false;
    ViewAnimator pauseFade;

    bool replayBarShown = false, replayBarFull = false, playPending = false, liveTurnPending = false;
    ViewButton backButton, shareButton, previousButton, playButton, replayButton, pauseButton, resumeReplayButton,
        nextButton, slowerButton, fasterButton;
    ViewButton shareSocial1Button, shareSocial2Button, shareCameraRollButton, shareSheetButton;
    ViewAnimator barFade;
    double speedLabelPulse[2] = {0, 0}; // position and velocity

    int32_t shareState = 0; // 0 idle, 1 targets shown, 2 flash, 3 snapshot due, 4 snapshot taken
    char shareTarget[32] = {};
    int32_t sharePopupRect[4] = {};
    ViewAnimator flashFade;
    CP_SNAPSHOT snapshot = {};

    ViewButton gameListButton;
    double gameListDelay = 0, spinnerDelay = 0;
    // The view has framed the shot the match is firing; the fire state and the count of ended
    // shots it saw at its last update.
    bool shotStaged = false;
    int32_t lastFireState = 0;
    int32_t lastShotsEnded = 0;

    bool bannerActive = false;
    char bannerText[255] = {};
    int32_t bannerBlinks = 0;
    double bannerLife = 0, bannerPeriod = 0, bannerTimer = 0;
    bool bannerVisible = false;
    bool yourTurnPending = false;

    ViewAnimator turnNumberFade;
    char turnNumberText[32] = {};
    ViewAnimator weaponBanner;
    const WEAPLIST_STRUCT* bannerWeapon = nullptr;

    std::array<PlasmaTexture, GAME_PLASMA_LAYER_COUNT> plasmaTextures;

    bool turnArrowShown = false;
    Image* turnArrowImage = nullptr;
    double turnArrowOffset = 10, turnArrowSpeed = 0;

    bool namesGradientShown = false;
    Image* namesGradientImage = nullptr;
    double namesGradientOffset = 0;

    Image* offscreenArrowImage = nullptr;
    ViewAnimator offscreenPulse;
    bool offscreenPulseUp = false;

    Image* thinkingImage = nullptr;
    ViewAnimator thinkingPulse;
    bool thinkingPulseUp = false;

    double cameraTarget[2] = {0, 0};
    double cameraFollowRate = 0;
    int32_t followTargetState = 1;
    int32_t followTargetPoint[2] = {0, 0};
    int32_t terrainRefreshInterval = 3;
    int32_t terrainRefreshCounter = 0;
    bool shotCameraPending = false;

    bool tapEnabled = false;
    double tapTime = 0;
    int32_t tapStart[2] = {0, 0};
    bool tapBlocked = false;
    bool tapDetected = false;
    bool tapPressed = false;

    ViewButton playAgainButton, noButton, lobbyButton;
    double playAgainDelay = 0;
    double confettiIntervalFrom = 0.2, confettiIntervalTo = 0.1;
    double confettiTimer = 0, confettiNext = 0;
    double confettiAngleFrom = 0, confettiAngleTo = 0; // radians
    double hueStep = 1.0 / 300, hueTimer = 0;
    int32_t hue = 0;
    bool winnerPanPending = false;

    ViewButton rematchButton, addFriendButton;
    int32_t opponentIndex = 1;
    bool alreadyFriend = false;
    double resultsDelay = 3;
    bool resultsShown = false;
    int32_t statsWeaponIndex = -1;
    int32_t statsWeaponPoints = -1;

    bool reconnecting = false;
    int32_t lastConnectionState = 0;
    bool savedTurnArrow = false, savedHudLocked = false, savedTapEnabled = false, savedPaused = false;
    ViewAnimator coverFade;

    bool escapePressed = false;

    // The sounds of the view: four pops, the camera, previous and next.
    enum { SOUND_BIGPOP, SOUND_POP, SOUND_WOOSHPOP, SOUND_CANNONPOP, SOUND_CAMERA, SOUND_PREVIOUS, SOUND_NEXT };
    int32_t sounds[7] = {-1, -1, -1, -1, -1, -1, -1};
};
