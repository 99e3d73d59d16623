#include "Application.h"

#include "art/GameBanks.h"
#include "art/GameFonts.h"
#include "gameBox.h"
#include "platform/cp_box.h"
#include "gameConsoleCommands.h"
#include "playableScene.h"
#include "screenArt.h"
#include "OnlineScript.h"
#include "TestMatch.h"
#include "startupCosts.h"
#include "startupScreen.h"

#include "common/art/commonBanks.h"
#include "common/art/commonBumper.h"
#include "graphics/banks/BankFile.h"
#include "common/commonConsole.h"
#include "common/art/commonDrawing.h"
#include "common/art/commonFonts.h"
#include "common/commonDebugTools.h"
#include "common/commonInput.h"
#include "common/art/commonParticles.h"
#include "common/commonPauseMenu.h"
#include "common/commonScreenshots.h"
#include "common/commonServices.h"
#include "common/art/commonSheets.h"
#include "common/art/commonSpinner.h"
#include "common/commonTiming.h"
#include "common/commonTranslation.h"
#include "common/art/commonVector.h"
#include "core/GuiTransformer.h"
#include "core/formats/Preferences.h"
#include "core/math/randomNumber.h"
#include "core/math/trigTables.h"
#include "debug/commonImGui.h"
#include "gamedebug/gameDBTools.h"
#include "debug/installDebugTools.h"
#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "game/effects/gameEffects.h"
#include "game/match/gameGlobals.h"
#include "game/view/gameCamera.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"
#include "game/settings/mainSettings.h"
#include "game/view/notificationOverlay.h"
#include "online/backend/backendService.h"
#include "online/service/OnlineServiceManager.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "menus/intro/introTargets.h"
#include "menus/downloads/contentDownloads.h"
#include "menus/menuScenes.h"
#include "objects/weaponObjects.h"
#include "platform/cp_app.h"
#include "platform/display/cp_display.h"
#include "platform/input/cp_input.h"
#include "platform/input/cp_inputstate.h"
#include "platform/cp_log.h"
#include "platform/audio/cp_sound.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"
#include "platform/files/cp_settingsFile.h"
#include "platform/net/EventForwarder.h"
#include "platform/net/EventListener.h"
#include "platform/net/cp_serviceKeys.h"
#include "platform/net/serviceKeys.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/commonPauseMenuView.h"
#include "lanlobby/LANMenu.h"
#include "onlinemenu/OnlineMenu.h"
#include "shop/Shop.h"
#include "text/fonts/BitFont.h"
#include "text/console/commonConsoleOverlay.h"
#include "text/fonts/commonFontSet.h"
#include "text/layout/passwordFields.h"
#include "weapons/packs/weaponImages.h"
#include "weapons/packs/weaponpacks.h"
#include "weapons/script/WeapScript.h"
#include "zoom/model/commonZoom.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The screen size at the end of the previous frame (none before the first, so it never draws)
// and whether that frame's present failed.
int g_lastScreenWidth = -1;
int g_lastScreenHeight = -1;
// The size of the last picture drawn: the first picture at a new size is logged, when a resize
// has come through to the screen.
int g_drawnWidth = 0, g_drawnHeight = 0;
bool g_presentFailed = false;

// True when the frame was drawn.
bool drawFrame()
{
    const bool stable = cp_getScreenWidth() == g_lastScreenWidth && cp_getScreenHeight() == g_lastScreenHeight;
    const bool draw = stable && (isCommonFrameUpdated() || g_presentFailed);
    if (draw) {
        const int mode = cp_getGraphicsMode();
        if (mode == CP_GRAPHICS_OPENGL) {
            if (cp_3d_getTextureCount() == 0)
                cp_reformatGraphics();
            cp_3d_clear(0, 0, 0, 1);
            startCommonImGuiFrame();
            getSceneManager().Draw();
            if (cp_3d_isReady()) {
                doCommonDrawing();
                drawNotificationOverlay();
                cp_3d_beginFrame();
            }
            g_presentFailed = !cp_3d_present();
            if (g_drawnWidth > 0 && (cp_getScreenWidth() != g_drawnWidth || cp_getScreenHeight() != g_drawnHeight))
                cp_log("Screen: the first picture at %i x %i is drawn\n", cp_getScreenWidth(), cp_getScreenHeight());
            g_drawnWidth = cp_getScreenWidth();
            g_drawnHeight = cp_getScreenHeight();
        } else if (mode == CP_GRAPHICS_SOFTWARE) {
            getSceneManager().Draw();
            g_presentFailed = cp_flipScreen() == 0;
        }
    }
    g_lastScreenWidth = cp_getScreenWidth();
    g_lastScreenHeight = cp_getScreenHeight();
    return draw;
}

// The game camera's two settings of the save data, when it has them.
void readCameraSettings()
{
    Preferences& store = getCommonSaveData();
    const int mode = store.Exists("game.terrainZoomMode") ? store.GetInt("game.terrainZoomMode") : 0;
    const bool lock = store.Exists("game.weaponScriptingScreenLockFlag") &&
                      store.GetBool("game.weaponScriptingScreenLockFlag");
    setGameCameraSettings(mode, lock);
}

// Display and sound settings as the previous frame wrote them to the engine store.
struct SavedSettings {
    bool wave = false;
    bool music = false;
    bool fullscreen = false;
    bool desktopRes = false;
    int renderer = 0;
};
SavedSettings g_saved;

// A setting the player changed (a hot key, the options screen) is written at once.
void saveChangedSettings()
{
    Preferences& store = getCommonEngineStore();
    const SavedSettings now = {cp_getWaveFlag(), cp_getMusicFlag(), cp_isFullscreen() != 0, cp_isDesktopRes() != 0,
                               cp_3d_getRenderer()};
    if (now.wave != g_saved.wave)
        store.SetBool("engine.wave", now.wave, true);
    if (now.music != g_saved.music)
        store.SetBool("engine.music", now.music, true);
    if (now.fullscreen != g_saved.fullscreen)
        store.SetBool("engine.fullscreen", now.fullscreen, true);
    if (now.desktopRes != g_saved.desktopRes)
        store.SetBool("engine.desktopRes", now.desktopRes, true);
    if (now.renderer != g_saved.renderer) {
        char name[256] = {};
        if (cp_3d_getRendererName(now.renderer, name))
            store.SetString("engine.driver", name, true);
    }
    g_saved = now;
}

// The desktop-style arrow belongs to the mode with the key "cm"; touch modes hide it.
void onGuiModeChanged()
{
    const GuiTransformer& gui = getCommonGuiTransformer();
    if (strcasecmp(gui.GetModeKey(gui.GetCurrentMode()), "cm") == 0) {
        setCommonPointerKind(COMMON_POINTER_ARROW);
        showCommonPointer();
    } else {
        setCommonPointerKind(COMMON_POINTER_CROSSHAIRS);
        hideCommonPointer();
    }
}

// The graphics were rebuilt and every texture is gone: each owner makes its own again, the
// common services first, the current scene last.
void reformatGraphics(const PixelFormat&)
{
    reformatCommonBumper();
    // The notice draws with the sheets' pictures: their textures come back first.
    reformatGameSheets();
    showCommonPleaseStandBy(true);
    reformatCommonGraphics();
    forgetTerrainViewerTexture();
    rebuildIntroRenderTargets();
    getSceneManager().ReformatGraphics();
}

void redrawGraphics()
{
    getSceneManager().RedrawGraphics();
}

// The common services have fitted the native sheet to the new size already; the art is made
// for that size before the screens are laid out on it.
void resizeGraphics()
{
    rebuildScreenArt();
    // A newer size came while the art was made (a window still being dragged): the screens are
    // laid out for that size alone, which the common services take at once.
    if (cp_waitingVideoModeChange()) {
        cp_log("Screen art: a newer size waits; the screens are laid out for it\n");
        return;
    }
    // The notification line keeps under the match's title, which moves with the screen's scale.
    setupNotificationOverlay(&getGameFonts().c64);
    showCommonPleaseStandBy(true);
    resizeCommonGraphics();
    freeTerrainViewerTexture();
    WeapScript& weapons = getWeapScript();
    weapons.ApplyConsoleSettings();
    weapons.SetConsoleMode(true);
    registerGameConsoleCommands();
    resizeIntroRenderTargets();
    SceneManager& scenes = getSceneManager();
    scenes.Resize();
    scenes.RedrawGraphics();
    skipCommonTimingStall();
}

void resetCurrentScene()
{
    getSceneManager().Reset();
}

void retranslateCurrentScene()
{
    getSceneManager().OnRetranslate();
}

bool g_developerKeys = false;

struct RemoteInputAddress {
    std::string host, port;
};
RemoteInputAddress g_forwardTo;
RemoteInputAddress g_listenOn;

// Developer runs only: whoever is at the other end sees every keystroke, or types into this
// game. While this game listens, the console keeps files and scripts away from typed lines.
void startRemoteInput()
{
    if (!g_developerKeys)
        return;
    EventForwarder& forwarder = getEventForwarder();
    forwarder.SetPasswordQuery(isPasswordFieldFocused);
    if (!g_forwardTo.host.empty() && forwarder.Connect(g_forwardTo.host.c_str(), g_forwardTo.port.c_str()))
        cp_log("Remote input: forwarding events to %s:%s\n", g_forwardTo.host.c_str(), g_forwardTo.port.c_str());
    if (!g_listenOn.host.empty() && getEventListener().Listen(g_listenOn.host.c_str(), g_listenOn.port.c_str()))
        setCommonConsoleRemoteInput(true);
}

// The five registrations of start-up, in their order: the server address is kept before the
// backend client that uses it starts.
void registerServiceKeys(const ServiceKeys& keys)
{
    auto text = [](const std::string& key) { return key.empty() ? nullptr : key.c_str(); };
    cp_setServiceKeys("parse.url", text(keys.backendAppId), text(keys.backendUrl));
    cp_setServiceKeys("parse.rest", text(keys.backendAppId), text(keys.backendRestKey));
    const bool backend = cp_setServiceKeys("parse", text(keys.backendAppId), text(keys.backendClientKey));
    cp_setServiceKeys("facebook", text(keys.socialAppId), nullptr);
    cp_setServiceKeys("twitter", text(keys.microblogKey), text(keys.microblogSecret));
    cp_log(backend ? "Start-up: service keys registered\n"
                   : "Start-up: no backend keys are configured (services.cfg or KELVADOR_BACKEND_*)\n");
}

// The interface's alarms are the current scene's to answer.
void onZoomAlarm(const char* text)
{
    getSceneManager().OnAlarm(text);
}

// The scene a test run asked for, else the intro, else the first scene registered.
std::string g_startScene;

// A match a test run plays by itself.
std::string g_testMatchFile;
bool g_autoPlay = false;
TestMatch g_testMatch;
bool g_testMatchSet = false;

// Online steps a run takes by itself; the run ends after the last.
std::string g_onlineScriptFile;

void runOnlineSteps()
{
    if (!g_onlineScriptFile.empty() && runOnlineScript()) {
        g_onlineScriptFile.clear();
        requestQuit();
    }
}

// A run in which the computer plays this device's people ends once its first match is over,
// a second later, so that the other device of a network match hears of its last shot.
void runAutoPlay()
{
    static int framesAfterMatch = 0;
    if (!g_autoPlay || std::strcmp(getSceneManager().GetCurrentSceneName(), "GAME") != 0)
        return;
    const int32_t phase = getGame().GetPhase();
    if (phase != PHASE_GAME_OVER && phase != PHASE_INTERNET_END)
        return;
    if (++framesAfterMatch == 60) {
        cp_log("Autoplay: the match is over and the run quits\n");
        requestQuit();
    }
}

// The test match runs at its speed and may end the program when it is over.
void runTestMatch()
{
    if (!g_testMatchSet || std::strcmp(getSceneManager().GetCurrentSceneName(), "GAME") != 0)
        return;
    Game& game = getGame();
    game.SetSpeedFactor(g_testMatch.speed);
    // A test match never ends by itself: it counts as over after the twenty shots of a match.
    const bool over = getGameMode() == GAME_MODE_TEST ? game.GetShotsEnded() >= LAST_ROUND - 1
                                                      : game.GetPhase() == PHASE_GAME_OVER;
    if (g_testMatch.quitAtEnd && over) {
        cp_log("Test match: the match is over and the run quits\n");
        g_testMatch.quitAtEnd = false;
        requestQuit();
    }
}

void switchToFirstScene()
{
    SceneManager& scenes = getSceneManager();
    // A test run's match file gives the players their weapons, even none; without one a
    // match would start with empty inventories.
    const char* start = g_testMatchSet ? g_startScene.c_str() : playableScene(g_startScene.c_str());
    if (!g_startScene.empty() && scenes.SwitchTo(start))
        return;
    if (findScene("INTRO2")) {
        scenes.SwitchTo("INTRO2");
        return;
    }
    if (getSceneCount() > 0) {
        scenes.SwitchTo(getScene(0)->GetName());
        return;
    }
    cp_log("Start-up: no scene is registered\n");
}

// Every screen a run can show, named once in the log: whoever checks the screens one by one
// (a resize of each, say) takes the list from here, so that a new scene cannot be missed.
void logScenes()
{
    std::string names;
    for (int i = 0; i < getSceneCount(); ++i)
        names += std::string(" ") + getScene(i)->GetName();
    cp_log("Start-up: scenes:%s\n", names.c_str());
}

// The sprite caches in the temporary folder, made from another build's art.
void deleteSpriteCaches()
{
    const std::string folder = cp_tempPath("cache");
    // No folder yet on the very first start: nothing to throw away.
    if (!cp_isDirectory(folder.c_str()))
        return;
    CP_DIR* dir = cp_opendir(folder.c_str());
    if (!dir)
        return;
    const std::string suffix = ".spritecache";
    while (const CP_DIRENT* entry = cp_readdir(dir)) {
        const std::string name = entry->name;
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            cp_deleteFile(cp_path((folder + "/" + name).c_str()).c_str());
    }
    cp_closedir(dir);
}

// The first start of this build: the sprite caches are made again, which takes longer.
bool g_versionChanged = false;

// The main settings over their defaults. A file of another version, or none (the very first
// start), marks an update, after which the old sprite caches are made again. The file is
// written back with this build's version, so that the next start knows it ran.
void startMainSettings()
{
    loadConfig();
    if (g_autoPlay)
        mainSettings().autoPlay = 1;
    g_versionChanged = mainSettings().versionNumber != kMainSettingsVersion;
    if (g_versionChanged) {
        cp_log("Version changed!\n");
        deleteSpriteCaches();
    }
    saveConfig();
}

// The common art at 2.56 times the design resolution, taken from 20 % past a scale of 1.
const char* const kMultiresBanks[] = {"multires256_art.bbk"};
const double kMultiresScales[] = {2.56};

// The banks the scripted layouts name in their pictures ("bank://hdMultiresArt/logo").
void registerInterfaceBanks()
{
    Zoom& zoom = getCommonZoom();
    zoom.RegisterImageBank(&getCommonMultiresBank(), "multiresArt");
    zoom.RegisterImageBank(&getCommonNativeBank(), "nativeArt");
    zoom.RegisterImageBank(&getWeaponBank(), "weapons");
    zoom.RegisterImageBank(&getIconBank(), "icons");
    zoom.RegisterImageBank(&getHDNativeBank(), "hdNativeArt");
    zoom.RegisterImageBank(&getHDMultiresBank(), "hdMultiresArt");
}

} // namespace

void setDeveloperKeys(bool on)
{
    g_developerKeys = on;
}

void setRemoteInputForwarding(const char* host, const char* port)
{
    g_forwardTo = {host ? host : "", port ? port : ""};
}

void setRemoteInputListening(const char* address, const char* port)
{
    g_listenOn = {address ? address : "", port ? port : ""};
}

void setStartScene(const char* name)
{
    g_startScene = name ? name : "";
}

void setFixedSeed(unsigned seed)
{
    setFixedMatchSeed(seed);
}

void setAutoPlay(bool on)
{
    g_autoPlay = on;
}

void setTestMatchFile(const char* path)
{
    g_testMatchFile = path ? path : "";
}

void setOnlineScript(const char* path)
{
    g_onlineScriptFile = path ? path : "";
}

void requestQuit()
{
    getSceneManager().RequestQuit();
}

bool isQuitRequested()
{
    return getSceneManager().IsQuitRequested();
}

void initApplication()
{
    endStartupStep("program and display");
    cp_setAppName("Kelvador HD");
    openCommonPreferences(cp_settingsFileName(CP_SETTINGS_ENGINE), 32);
    applyCommonEngineSettings();
    registerServiceKeys(readServiceKeys());
    cp_setGameActive(1);
    startMainSettings();
    endStartupStep("settings");
    cp_switchGraphicsMode(CP_GRAPHICS_OPENGL);
    endStartupStep("graphics context");
    getSceneManager().ClearQuitRequest();
}

void startGame()
{
    endStartupStep("sound");
    setCommonTiming(250);
    setCommonMultiresBankfile("native_art.bbk", kMultiresBanks, kMultiresScales, 1, 0.2);
    setCommonLineBrush("circle_soft", 2.0);
    setCommonFonts("fonts/quorvec/", "quorvec_", 10, "st_sfont_", "profont_");
    setCommonSounds("sfx/common/silence.wav", "sfx/common/button.wav", "sfx/common/warn.wav",
                    "sfx/common/tick.wav");
    setCommonPauseMenu("^4Paused", "INTRO2", "^1Quit to Main", "^1Resume");
    setCommonGuiTransformer("gui.tm", "mb");
    setCommonTranslator("languages.tr", "en");
    setCommonSaveData(cp_settingsFileName(CP_SETTINGS_SAVE_DATA), 0);
    setCommonSpinner(1, "spinner0001", 12, 4);
    setCommonParticles(true);
    readCommonExportScreenshotsList("exportscreenshots.csv");
    setCommonFunctionKeys(true);
    setCommonDebugKeys(g_developerKeys);
    setCommonPauseKey(g_developerKeys);
    setCommonTouchTracking(true);
    setCommonConsoleInput(g_developerKeys);
    setCommonExportScreenshotsEnabled(false);
    setCommonLetterbox(false);
    setCommonClipCursor(true);
    setCommonFreezeEnabled(false);
    setCommonTimeControlEnabled(false);
    // The developers' tool windows are built in; only a developers' run opens them.
    setCommonDebugMode(g_developerKeys);
    setCommonDBToolsOptions(true, true);
    setCommonDBToolsEnabled(g_developerKeys);
    setCommonZoom("zoom\\default.xml", "default_scene", "zoom.cfg", "zoomlog.txt", CP_PATH_DATA, "zoom",
                  "fallback_unicode.ttf", false, onZoomAlarm, nullptr);
    cp_inputEnable(1);
    cp_setReformatCallback(reformatGraphics);
    cp_setGraphicsResetCallback(redrawGraphics);
    setCommonVideoModeCallback(resizeGraphics);
    setCommonResetCallback(resetCurrentScene);
    setCommonLanguageChangedCallback(retranslateCurrentScene);
    setCommonGuiChangedCallback(onGuiModeChanged);
    endStartupStep("configuration");
    initTrigTables();
    seedRandomFromTime();
    seedGameRandomLocally();
    showStartupScreen(g_versionChanged);
    endStartupStep("start-up screen");
    createCommonNativeSheet();
    createGameSheets();
    showStartupProgress(20);
    loadCommonArt();
    showStartupProgress(40);
    endStartupStep("common art");
    loadGameBanks();
    showStartupProgress(50);
    endStartupStep("game banks");
    loadGameFonts();
    // A desktop without the means to draw its own boxes (a bare X server has no core fonts)
    // shows them in the game's own drawing, so that every message reaches the player.
    cp_setBoxFallback(
        [](const CP_BOX& box) { return runGameBox(box, [] { return getSceneManager().IsQuitRequested(); }); });
    showStartupProgress(55);
    endStartupStep("game fonts");
    loadOverlayAssets();
    setupNotificationOverlay(&getGameFonts().c64);
    cp_setAppActiveCallback([](int active) { appActivityChanged(active != 0); });
    installCommonFonts();
    installCommonConsole();
    installCommonPauseMenu();
    installCommonDebugTools();
    initCommon();
    showStartupProgress(60);
    endStartupStep("common services");
    startRemoteInput();
    readCameraSettings();
    encodeWeaponBank();
    // Each page becomes a texture when it is first drawn: the first frame makes only those it
    // shows.
    getCommonNativeSheet().RecreateTexturesOnUse();
    recreateGameSheetTextures();
    buildIconSheet();
    showStartupProgress(65);
    endStartupStep("textures");
    scaleCommonSmallFont();
    getGame();
    getShop();
    getOnlineMenu();
    getLANMenu();
    installMenuScenes();
    logScenes();
    resetPlayers();
    installGameScripting();
    installWeaponObjects();
    WeapScript& weapons = getWeapScript();
    weapons.Init();
    weapons.SetConsole("weapscriptlog.txt", &getCommonConsole());
    weapons.SetConsoleMode(true);
    showStartupProgress(70);
    endStartupStep("game and scripting");
    setWeaponIconBank(&getIconBank());
    setWeaponImageBank(&getWeaponBank());
    registerGameConsoleCommands();
    loadWeaponPacks("weapdata\\");
    // The player's own match settings and weapons hold on every way to a match, also where no
    // screen that reads them comes first (the title's online entry). Read before a test run's
    // match file, whose terrain wins.
    resetLocalSettings();
    loadLocalSettings(nullptr);
    showStartupProgress(80);
    endStartupStep("weapon packs");
    g_testMatchSet = !g_testMatchFile.empty() && applyTestMatchFile(g_testMatchFile, g_testMatch);
    // A match file that cannot be played ends the run as a bad option does: the run was
    // asked for that match, and another one would answer a question nobody asked.
    bool matchRefused = !g_testMatchFile.empty() && !g_testMatchSet;
    if (!g_onlineScriptFile.empty() && !loadOnlineScript(g_onlineScriptFile)) {
        cp_log("ERROR: the online script %s is refused (see above); the run ends with status 2\n",
               g_onlineScriptFile.c_str());
        g_onlineScriptFile.clear();
        cp_setExitStatus(2);
        requestQuit();
        matchRefused = true;
    } else if (matchRefused) {
        cp_log("ERROR: the match file %s is refused (see above); the run ends with status 2\n",
               g_testMatchFile.c_str());
        cp_setExitStatus(2);
        requestQuit();
    }
    // The "SG " start-up lines wait for the main settings' log switch.
    initGameParticleLists(false);
    showStartupProgress(85);
    loadEmitterFiles(false);
    endStartupStep("emitters");
    registerInterfaceBanks();
    showStartupProgress(90);
    // The first scene's Init runs in the first frame's update.
    if (!matchRefused)
        switchToFirstScene();
    registerGameDBTools();
    // The intro's two screen-sized targets are made by the intro when it starts: a run that
    // starts in another scene never pays for them.
    // The loads above must not count as the first frame's time.
    resetCommonTiming();
    showStartupProgress(100);
    cp_flushInput();
    onGuiModeChanged();
    endStartupStep("first scene");
}

bool doFrame()
{
    saveChangedSettings();
    if (!doCommonTiming()) {
        waitForCommonFrame();
        return false;
    }
    cp_showUnshownBoxes();

    SceneManager& scenes = getSceneManager();
    CP_EVENT event;
    while (pollCommonEventListener(&event))
        cp_pushEvent(&event);
    cp_beginWheelFrame();
    cp_inputBeginFrame();
    while (cp_getEvent(&event)) {
        forwardCommonEvent(event);
        if (handleCommonEvent(event))
            continue;
        // The pause menu's buttons read the input state; the scene waits behind the menu.
        if (!isCommonPauseMenuShown())
            scenes.HandleEvent(event);
        cp_inputFeedEvent(event);
    }

    // A reload that the interface asked for restarts the scene and the frame timer.
    if (getCommonZoom().TakeReloadRequest()) {
        resetCurrentScene();
        resetCommonTiming();
    }

    const CommonFrameTimer& timer = getCommonFrameTimer();
    doCommonSettings(timer.frameDelta, timer.frameStep);
    tickNotificationOverlay(timer.frameDelta);
    if (!isCommonPauseMenuShown())
        scenes.Update();
    runTestMatch();
    runAutoPlay();
    runOnlineSteps();
    // The settings step scaled the delta by the time scale and the freeze.
    updateCommonParticles(timer.frameDelta);

    if (drawFrame())
        endStartupAtFirstFrame();

    if (getSceneManager().IsQuitRequested()) {
        terminateGame();
        cp_quit();
    }
    return true;
}

void terminateGame()
{
    // The game's own boxes draw with its fonts, which go below.
    cp_setBoxFallback(nullptr);
    // A download cut short leaves its folder as it was; its thread ends before the services.
    shutdownContentDownloads();
    getSceneManager().Terminate();
    // A peer's network thread and the service's worker reach the match model and the app's
    // parts: they end and are joined here, while all of that still exists, never at exit.
    OnlineServiceManager::instance().stopService();
    OnlineServiceManager::instance().waitForStoppedServices();
    freeWeaponPacks();
    setWeaponIconBank(nullptr);
    setWeaponImageBank(nullptr);
    getWeapScript().Shutdown();
    cp_stopMusic();
    cp_stopAllWaves();
    // The common sounds are freed by the common services, once.
    freeOverlayAssets();
    // The backend client's worker finishes what it runs (a log-out) while the settings exist.
    endGameDBToolSessions();
    releaseParseOnlineService();
    freeGameFonts();
    freeGameBanks();
    terminateCommon();
    freeIntroRenderTargets();
    freeCommonNativeSheet();
    cp_log("Game: terminated\n");
}
