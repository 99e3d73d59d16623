// The match screen's life: its set-up in order once the terrain exists, a new layout that
// keeps the panel's lock, and its teardown.
#include "GameViewCommon.h"

#include "gameCamera.h"
#include "gameViewArt.h"
#include "game/match/Game.h"
#include "game/match/gameApi.h"
#include "game/settings/mainSettings.h"
#include "game/tanks/PlayerRecord.h"
#include "game/tanks/TankRecord.h"

#include "common/sound/SoundCache.h"
#include "common/sound/commonSound.h"
#include "graphics/images/Image.h"
#include "platform/audio/cp_sound.h"
#include "scene/ViewScroller.h"
#include "weapons/packs/weaponpacks.h"

#include <cmath>

namespace {

// The view that Current() returns: set late in Init, cleared by Terminate or the destructor. It
// does not own the view.
GameViewCommon* g_current = nullptr;

// The reference panel area the panel's widgets are laid out in.
constexpr int kReferencePanelHeight = 506;

// The order fixes the index of each handle in sounds, and LoadSounds repeats the count of seven,
// so both must change together.
const char* const kSoundFiles[] = {"sfx\\bigpop.wav",    "sfx\\pop.wav",      "sfx\\wooshpop.wav", "sfx\\cannonpop.wav",
                                   "sfx\\camerasnap.wav", "sfx\\previous.wav", "sfx\\next.wav"};

} // namespace

void playMatchButtonSound()
{
    playSfx(getCommonSound(COMMON_SOUND_BUTTON));
}

void playMatchTransitionSound()
{
    // The setting silences this sound but not the one from playMatchButtonSound.
    if (!mainSettings().silenceButtonSfx)
        playCommonTransitionSound(getCommonSound(COMMON_SOUND_BUTTON));
}

GameViewCommon::GameViewCommon() = default;

GameViewCommon::~GameViewCommon()
{
    // Another view may have become current since, and its pointer must survive this one's end.
    if (g_current == this)
        g_current = nullptr;
}

GameViewCommon* GameViewCommon::Current()
{
    return g_current;
}

int GameViewCommon::PanelTop() const
{
    return getGameCamera().GetViewRect().y2;
}

// Places the reference area so that its lower end falls at PanelTop plus the image's height: an
// image 506 high gives PanelTop itself, one 600 high gives 94 more.
int GameViewCommon::PanelBase() const
{
    const int height = int(std::floor(designHeightOf(panelImage)));
    return height + PanelTop() - kReferencePanelHeight;
}

// Brings the whole screen to its opening state. The order matters: PanelTop reads the camera's
// rectangle and PanelBase the panel image, so both are set up before the widgets are built.
void GameViewCommon::Init(const Game& owner, MatchControl& matchControl)
{
    game = &owner;
    control = &matchControl;
    panelMode = PANEL_CLOSED;
    overviewShown = false;
    cp_stopMusic();
    panelImage = viewArt("ipanel");
    cameraTarget[0] = cameraTarget[1] = 0;
    cameraFollowRate = 0;

    setupGameCamera();
    setTerrainView(&getGameCamera());

    BuildPanelButtons();
    highlightPulse.Reset();
    highlightPulse.SetValue(8, 1);
    highlightPulse.SetValue(9, 1);
    highlightPulse.SetValue(10, 0);
    highlightPulse.SetValue(3, 1.6);
    highlightPulse.SetTarget(8, ViewAnimator::kSineInOut, 50.0 / 255);
    highlightPulse.SetTarget(9, ViewAnimator::kSineInOut, 50.0 / 255);
    highlightPulse.SetTarget(10, ViewAnimator::kSineInOut, 0);
    highlightPulse.SetTarget(3, ViewAnimator::kSineInOut, 1.4);
    highlightPulse.Start(0.5);
    BuildWeaponList();
    BuildAngleList();
    TakePowerImages();
    BuildMoveButtons();
    BuildBeginButton();
    BuildPauseButtons();

    tapEnabled = tapBlocked = tapDetected = tapPressed = false;
    tapTime = 0;
    thinkingPulse.Reset();
    thinkingPulse.SetValue(0, 0.2);
    thinkingPulse.SetValue(3, 0.5);
    thinkingPulse.SetTarget(0, ViewAnimator::kSineInOut, 0.8);
    thinkingPulse.SetTarget(3, ViewAnimator::kSineInOut, 0.85);
    // Both values start at their lower ends, 0.2 and 0.5, and rise; thinkingPulseUp records that
    // direction.
    thinkingPulse.Start(0.75);
    thinkingPulseUp = true;
    BuildReplayBar();

    initViewButton(gameListButton, viewArt("backarrow"), 48, PanelTop() + 45, 0, 0);
    setButtonState(gameListButton, false, false);
    gameListDelay = spinnerDelay = 0;
    shotStaged = false;
    lastFireState = FIRE_NONE;
    // Starting from the game's current count keeps shots that ended before this set-up from
    // looking new.
    lastShotsEnded = owner.GetShotsEnded();
    LockHud();

    DrawTerraforming(owner);

    confettiIntervalFrom = 0.2;
    confettiIntervalTo = 0.1;
    confettiTimer = confettiNext = 0;
    // In radians the range runs from about 3.93 to 5.50, a quarter turn.
    confettiAngleFrom = 225 * M_PI / 180;
    confettiAngleTo = 315 * M_PI / 180;
    hueStep = 1.0 / 300;
    hueTimer = 0;
    hue = 0;
    winnerPanPending = true;
    playAgainDelay = 0;
    BuildGameEndButtons();
    BuildResultsButtons();
    clearCommonTransitionSound();

    LoadSounds();
    clearDamageNumbers();

    namesGradientImage = viewNativeArt("player_gradient");
    namesGradientOffset = 0;
    namesGradientShown = true;
    turnArrowImage = viewNativeArt("player_arrow");
    turnArrowOffset = 10;
    turnArrowSpeed = 0;
    turnArrowShown = false;
    offscreenArrowImage = viewArt("offscreen_arrow");
    offscreenPulse.Reset();
    offscreenPulse.SetValue(0, 0);
    offscreenPulse.SetTarget(0, ViewAnimator::kSineInOut, 0.8);
    offscreenPulse.Start(0.5);
    offscreenPulseUp = true;
    ClearBanner();
    turnNumberFade.Reset();
    weaponBanner.Reset();
    bannerWeapon = nullptr;
    reconnecting = false;
    lastConnectionState = 0;
    // These copies are taken after LockHud and the defaults above, so they describe the opening
    // state.
    savedTurnArrow = turnArrowShown;
    savedHudLocked = hudLocked;
    savedTapEnabled = tapEnabled;
    savedPaused = paused;

    turnArrowShown = Phase() != PHASE_CATCHING_UP;

    RegisterPlasmaLayers();

    // Opening in the overview phase shows the terrain overview directly; other phases get the
    // camera drop.
    if (Phase() == PHASE_OVERVIEW)
        ShowTerrainOverview(true);
    else
        DropCameraIn();

    terrainRefreshInterval = 3;
    terrainRefreshCounter = 0;
    // Until this point Current() still returns whatever it held before, so code called earlier in
    // Init cannot reach this view through it.
    g_current = this;
    speedLabelPulse[0] = 0.5;
    speedLabelPulse[1] = 0;
    reconnecting = false;
}

// The camera drops from the top of the terrain to its middle at the overview zoom.
void GameViewCommon::DropCameraIn()
{
    ViewScroller& camera = getGameCamera();
    const ClipRect rect = camera.GetViewRect();
    camera.SetZoom(overviewZoom());
    camera.SetDrag(false, 0, 0);
    // Starts half a view height above row 0: a rectangle from 0 to 400 gives y = -200. The flight
    // then ends at 400, 212, the middle of the 800 by 425 terrain.
    camera.SetPosition(400, (rect.y1 - rect.y2) / 2.0);
    flyToOverview(1, 400, 212);
    setGameCameraLocked(false);
}

void GameViewCommon::Relayout()
{
    // Before Init there is no game and nothing to place.
    if (!game)
        return;
    // Open modes are closed first, so the flags read next describe the plain panel and no mode
    // stays open over rebuilt widgets.
    LeaveOpenMode();
    const bool wasLocked = hudLocked, wasPaused = paused, barShown = replayBarShown, barFull = replayBarFull;
    BuildMoveButtons();
    BuildWeaponList();
    BuildAngleList();
    TakePowerImages();
    BuildPauseButtons();
    if (wasPaused) {
        // The pause stays as far faded in as it was: only its buttons are placed again.
        const ViewAnimator fade = pauseFade;
        // The fade was copied before SetPaused and goes back after it, so a change made there does
        // not last.
        paused = false;
        SetPaused(true);
        pauseFade = fade;
    }
    BuildReplayBar();
    if (replayBarFull != barFull)
        replayBarFull = barFull;
    // The bar has just been rebuilt, so it is shown again only if it was visible before.
    if (barShown)
        ShowReplayBar(true);
    BuildPanelButtons();
    // The panel's top moves with the visible design height; the button sits on it.
    PlaceBeginButton();
    initViewButton(gameListButton, viewArt("backarrow"), 48, PanelTop() + 45, 0, 0);
    setButtonState(gameListButton, false, false);
    // The lock goes back after the widgets are rebuilt, and the main buttons are then enabled or
    // disabled to match it.
    hudLocked = wasLocked;
    SetMainButtonsEnabled(!hudLocked);
}

// Leaves the angle, power, move or weapon mode; the Game is back in its aiming state.
void GameViewCommon::LeaveOpenMode()
{
    // Phases other than these four need no closing and pass through unchanged.
    switch (Phase()) {
    case PANEL_ANGLE: SetAngleMode(false); break;
    case PANEL_POWER: SetPowerMode(false); break;
    case PANEL_MOVE: SetMoveMode(false); break;
    case PANEL_WEAPON_POPUP: SetWeaponPopup(false); break;
    default: break;
    }
}

// Gives back what the screen holds: textures, cached sounds and its own wave handles. The terrain
// view is cleared because Init pointed it at the game camera.
void GameViewCommon::Terminate()
{
    freeTerrainTexture();
    for (PlasmaTexture& texture : plasmaTextures)
        texture.Free();
    cp_stopMusic();
    getSoundCache().CacheFreeAll();
    stopCommonSounds();
    FreeSounds();
    setTerrainView(nullptr);
    if (g_current == this)
        g_current = nullptr;
}

// Overwrites the handles without freeing them, so FreeSounds must come before a second load.
void GameViewCommon::LoadSounds()
{
    for (int i = 0; i < 7; ++i)
        sounds[i] = cp_loadWave(resolveDataPath(kSoundFiles[i]).c_str());
}

void GameViewCommon::FreeSounds()
{
    for (int32_t& sound : sounds) {
        // Negative handles are skipped and freed ones become -1, so a second call frees nothing
        // twice.
        if (sound >= 0)
            cp_freeWave(sound);
        sound = -1;
    }
}
