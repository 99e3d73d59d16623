// The Game scene: a match's set-up and teardown, its interface events and its queries.
#include "Game.h"

#include "gameApi.h"
#include "Match.h"
#include "gameRandom.h"
#include "matchStats.h"
#include "NetworkSession.h"
#include "wind.h"
#include "game/computer/ComputerPlayer.h"
#include "game/effects/gameEffects.h"
#include "game/effects/plasmaSettings.h"
#include "game/settings/localSettings.h"
#include "game/settings/mainSettings.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/dirtFall.h"
#include "game/terrain/gamePalette.h"
#include "game/terrain/gameTerrain.h"
#include "game/view/GameViewCommon.h"
#include "game/view/gameCamera.h"
#include "game/view/gameInterface.h"
#include "game/netmodel/KelvadorNetworkModel.h"

#include "common/art/commonParticles.h"
#include "common/sound/commonSound.h"
#include "common/commonTiming.h"
#include "online/messages/NetworkMessageFactory.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_device.h"
#include "platform/files/cp_file.h"
#include "platform/input/cp_inputstate.h"
#include "platform/net/cp_mail.h"
#include "weapons/triggers/triggers.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/audio/cp_sound.h"
#include "weapons/script/WeapScript.h"
#include "weapons/packs/packhooks.h"
#include "weapons/packs/weaponlist.h"

#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

int gameMode = GAME_MODE_COMPUTER;

// Tanks stand in the outer quarters, 50 pixels from the sides at least.
constexpr int32_t TANK_SIDE_MARGIN = 50;
constexpr double TANK_0_ANGLE = 300;
constexpr double TANK_1_ANGLE = 240;
constexpr double TANK_POWER = 50;
constexpr int32_t TANK_MOVES = 4;
constexpr int32_t TEST_MATCH_TANK_MOVES = 99;
// One move: a pixel a shift, 30 shifts a second for two seconds.
constexpr double TANK_SHIFT_RATE = 30;
constexpr double TANK_SHIFT_TIME = 2;
// The kinds of the live relays of moves (the match protocol's game data).
constexpr int RELAY_MOVE_LEFT = 5, RELAY_MOVE_RIGHT = 6;

// The weapons a player brings into the match, in the order bought, so that a run shows what
// the shop handed over.
void logInventory(int32_t index)
{
    const Player& player = playerRecord(index);
    std::string names;
    for (int32_t slot = 0; slot < inventoryCount(player); ++slot) {
        const WEAPLIST_STRUCT* weapon = playerWeapon(player, slot);
        names += (slot ? ", " : "") + std::string(weapon ? weapon->name : "?");
    }
    cp_log("Game: player %d has %d weapons: %s\n", index, int(inventoryCount(player)), names.c_str());
}

} // namespace

int getGameMode()
{
    return gameMode;
}

bool isNetworkGameMode()
{
    return gameMode == GAME_MODE_LAN || gameMode == GAME_MODE_INTERNET;
}

void setGameMode(int mode)
{
    gameMode = mode;
}

namespace {
std::string g_internetMatchId;
}

const std::string& currentInternetMatchId()
{
    return g_internetMatchId;
}

void setCurrentInternetMatchId(const std::string& id)
{
    g_internetMatchId = id;
}

Game& getGame()
{
    static Game game;
    return game;
}

MatchRecords& Game::Records()
{
    return getMatch().records;
}

int32_t Game::GetPhase() const
{
    return Records().phase;
}

void Game::SetPhase(int32_t value)
{
    cp_assertGameThread("Game::SetPhase");
    Records().phase = value;
}

int32_t Game::GetFireState() const
{
    return Records().fireState;
}

int32_t Game::GetShotsEnded() const
{
    return Records().shotsEnded;
}

bool Game::IsShotInProgress() const
{
    return Records().shotInProgress;
}

bool Game::IsPaused() const
{
    return paused && !Records().replaying;
}

int32_t Game::GetVolley() const
{
    return Records().volley;
}

int32_t Game::GetShotsInVolley() const
{
    return Records().shotsInVolley;
}

int32_t Game::GetWinner() const
{
    return Records().winner;
}

bool Game::IsWaitingForOpponent() const
{
    return Records().waitingForOpponent;
}

const ShotRecord& Game::GetShotRecord(int player) const
{
    return Records().shotRecords[player == 1 ? 1 : 0];
}

Game::Game()
{
    SetName("GAME");
}

Game::~Game() = default;

void Game::Init()
{
    Start(true);
}

void Game::InitWithoutView()
{
    cp_assertGameThread("Game::InitWithoutView");
    Start(false);
}

void Game::Start(bool withView)
{
    // Forgets the track too, so that the match's own music starts from its beginning below.
    stopCommonMusic();
    cp_log("Starting Game!\n");
    // Nothing of the match before reaches this one; the texture drawn from its terrain goes first.
    freeTerrainTexture();
    beginMatch();
    stats.reset();
    MatchRecords& records = Records();
    records.phase = PHASE_OVERVIEW;
    paused = false;
    commands.clear();
    events.clear();
    // Each match begins a session of its own, whose lines owe nothing to the match before.
    session.reset();

    // The match screen shows its cover while the terrain is made.
    view.reset();
    if (withView) {
        view = std::make_unique<GameViewCommon>();
        view->DrawTerraforming(*this);
    }

    loadGamePalette();

    // The interface document places its objects through these as it loads.
    if (withView)
        registerGameInterfaceAreas();
    // Every match starts with fresh weapon scripts.
    getWeapScript().Reset();
    records.scriptsStopped = false;

    // A network match has its online service from the lobby or the online menu; a service
    // that relays live (the peer transport) also relays aim, moves and fire hints.
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    Network().networked = service != nullptr;
    Network().liveMoves = service && service->isRealtime();
    allowSleepAfter = !Network().liveMoves;

    savedWaveFlag = cp_getWaveFlag();
    speedFactor = 1.0;
    records.replaying = 0;
    discardFrameTime = false;
    sinceMatchPoll = 0;
    matchPoll.cancel();

    cp_makeDirectory(cp_tempPath("terrain").c_str());

    records.shotRecords[0] = ShotRecord{};
    records.shotRecords[1] = ShotRecord{};

    if (isNetworkGameMode())
        SetUpNetworkTerrain();
    else
        SetUpLocalTerrain();

    setListMode(false);
    if (gameMode == GAME_MODE_TEST)
        SetUpTestMatchPlayers();
    if (!getListMode())
        for (int32_t p = 0; p < 2; ++p)
            logInventory(p);

    ResetWeapons();
    records.moveCount = 0;
    records.shotInProgress = false;
    records.volley = 0;
    records.shotsInVolley = 0;
    records.shotsEnded = 0;
    BeginRoundHooks();

    CreateTheTanks();

    records.winner = -1;
    records.lastRound = LAST_ROUND;
    if (gameMode == GAME_MODE_INTERNET)
        TakeFinishedInternetMatch();
    initWind();
    records.fireState = FIRE_NONE;
    if (withView)
        createTerrainTexture();
    CleanRoundTerrain();
    if (gameMode == GAME_MODE_INTERNET) {
        CleanOldStats();
        InitStats();
    }
    if (Network().networked) {
        if (gameMode == GAME_MODE_INTERNET && GetModelRound() >= 2)
            RewindToRound(GetModelRound() - 1);
        else
            SyncFromNetModel();
    }
    if (withView)
        refreshTerrainTexture();

    getComputerPlayer().Reset();
    records.computerWait = 0;
    records.computerStarted = false;
    clearDamageNumbers();
    // The plasma layers are the match's, view or none: their work decides when a shot ends.
    setupGamePlasmaLayers(getTerrain().Width(), getTerrain().Height());
    resetPlasma();
    if (withView) {
        view->Init(*this, *this);
        playCommonMusic("music\\ingame.m4a");
        Reset();
    }

    // The time spent setting up is not simulated.
    resetCommonTiming();
    stepAccumulator = 0;
}

// Local matches: the terrain of the match settings' type, drawn from where the generator
// stands, then a new seed for the match itself.
void Game::SetUpLocalTerrain()
{
    loadLocalSettings(nullptr);
    generateGameTerrain(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT, matchSetting(SETTING_TERRAIN_TYPE));
    seedGameRandomLocally();
}

// Network matches: both devices make the terrain from the model's terrain seed and type and
// go on from the model's seed. A local-network match plays the host's match settings; an
// Internet match plays none, and its first device draws the terrain seed into the model.
void Game::SetUpNetworkTerrain()
{
    KelvadorNetworkModel& model = KelvadorNetworkModel::instance();
    uint32_t continueWith = model.edit([](const MatchModelRecord& record) { return record.currentSeed; });
    if (gameMode == GAME_MODE_INTERNET) {
        if (GetModelRound() == 0) {
            continueWith = getGameRandom().NextState();
            model.edit([&](MatchModelRecord& record) {
                record.terrainSeed = continueWith;
                record.matchSettings[SETTING_TERRAIN_TYPE] = 0;
            });
        }
        resetLocalSettings();
    }
    const auto record = std::make_unique<MatchModelRecord>(model.snapshot());
    if (gameMode == GAME_MODE_LAN)
        for (int i = 0; i < MODEL_SETTINGS; ++i)
            setMatchSetting(i, record->matchSettings[i]);
    getGameRandom().SetSeed(record->terrainSeed);
    generateGameTerrain(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT, record->matchSettings[SETTING_TERRAIN_TYPE]);
    getGameRandom().SetSeed(continueWith);
}

// The players of a test match: two fresh ones with every weapon of the list, or those a match
// file gave, with the whole list only when it gave neither of them a weapon.
void Game::SetUpTestMatchPlayers()
{
    if (!keepTestMatchPlayers) {
        resetPlayers();
        std::strcpy(playerRecord(0).name, "PLAYER 1");
        playerRecord(0).color = 2;
        std::strcpy(playerRecord(1).name, "PLAYER 2");
        playerRecord(1).color = 3;
    }
    setListMode(!keepTestMatchPlayers || (playerRecord(0).inventoryCount == 0 && playerRecord(1).inventoryCount == 0));
}

void Game::CreateTheTanks()
{
    const int32_t width = getTerrain().Width();
    loadTankImages();
    createTanks(0, playerRecord(0).color, TANK_SIDE_MARGIN + commonNetRndAt(width / 4, __FILE__, __LINE__));
    createTanks(1, playerRecord(1).color, width - commonNetRndAt(width / 4, __FILE__, __LINE__) - TANK_SIDE_MARGIN);
    const int32_t moves = gameMode == GAME_MODE_TEST ? TEST_MATCH_TANK_MOVES : TANK_MOVES;
    for (int32_t i = 0; i < 2; ++i) {
        Tank* tank = getTank(i);
        tank->m_angle = i == 0 ? TANK_0_ANGLE : TANK_1_ANGLE;
        tank->m_power = TANK_POWER;
        tank->m_moveUnits = moves;
        playerRecord(i).score = 0;
    }
}

void Game::Reset()
{
    loadGameInterface();
}

void Game::Terminate()
{
    cp_log("Terminating Game!\n");
    terminateGameInterface();
    if (view) {
        view->Terminate();
        view.reset();
    }
    EndGameHooks();
    ClearTanks();
    ClearWeapons();
    // The other device hears that this one left; a local-network match had played the host's
    // match settings, so this device's own come back.
    if (const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService()) {
        loadLocalSettings(nullptr);
        service->sendMessage(NetworkMessageFactory::instance().makeLeftMessage());
        service->leaveMatch();
    }
    stats.reset();
    freeDamageNumbers();
    freeTerrainTexture();
    setTerrainView(nullptr);
    // The match's effects end with it; none may go on in the next scene.
    stopAllCommonParticles();
    endMatch();
}

void Game::Draw()
{
    if (view)
        view->Draw();
}

void Game::Resize()
{
    if (!view)
        return;
    layoutGameCamera();
    view->Relayout();
}

int Game::HandleEvent(const CP_EVENT&)
{
    // Input reaches the match through the event-fed input state.
    return 0;
}

namespace {

// The game's support address; the mail program shows the message before anything is sent.
const char* const kSupportAddress = "support@kelvador.example";

// The "send" answer of the script-error dialog: a support mail with the log attached, the
// build and the machine named above it.
void sendScriptErrorMail()
{
    std::vector<char> log;
    if (!cp_readFile(cp_homePath("log.txt").c_str(), log))
        return;
    // Appended piece by piece: GCC 12 takes a chain of + on a temporary for an overflow.
    std::string text = "Log for Kelvador HD ";
    text += kMainSettingsVersion;
    text += "\n";
    text += cp_getDeviceModel();
    text += " - ";
    text += cp_getOSVersion();
    text += "\n\n";
    text.append(log.begin(), log.end());
    const std::vector<CP_MAILATTACHMENT> attachments = {{text.data(), text.size(), "text/plain", "log.txt"}};
    cp_sendMail("Support Request for Kelvador",
                "A scripting error occurred in Kelvador. \n\n\n\n\n\n--\nSupport is only available in English",
                kSupportAddress, &attachments);
}

} // namespace

void Game::OnAlarm(const char* name)
{
    char word[64] = {};
    std::sscanf(name ? name : "", "%63s", word);
    // The script-error dialog only tells the player: the scripts stay stopped until the match
    // ends (Step drops the shot they were part of), since starting them again would run the
    // failing code again. "send" opens a support mail with the log.
    if (strcasecmp(word, "game_scripterror_sendemail") == 0)
        sendScriptErrorMail();
}

void Game::SetPaused(bool pause)
{
    cp_assertGameThread("Game::SetPaused");
    if (pause && Network().internetHintShown)
        return;
    // The effects of the match (groups 0 and 1) stand still under the pause cover with it.
    pauseCommonParticles(0, pause);
    pauseCommonParticles(1, pause);
    paused = pause;
}

void Game::SetReplayView(bool on)
{
    cp_assertGameThread("Game::SetReplayView");
    SetPaused(on);
    if (IsPaused())
        cp_stopAllWaves();
}

bool Game::IsOpponentThinking() const
{
    MatchRecords& records = Records();
    if (records.phase == PHASE_GAME_OVER || records.phase == PHASE_INTERNET_END)
        return false;
    return getComputerPlayer().IsSearching();
}

int32_t Game::GetCurrentRound() const
{
    return currentTank() + 2 * Records().volley + 1;
}

Player& Game::currentPlayerRecord()
{
    return playerRecord(currentTank());
}

Tank* Game::GetCurrentTank()
{
    return currentTankPtr();
}

const Tank* Game::GetCurrentTank() const
{
    return currentTankPtr();
}

int32_t Game::GetCurrentTankIndex() const
{
    return currentTank();
}

Tank* Game::GetTank(int32_t n)
{
    return getTank(n);
}

const Tank* Game::GetTank(int32_t n) const
{
    return getTank(n);
}

void Game::MoveTank(int32_t direction)
{
    cp_assertGameThread("Game::MoveTank");
    MatchRecords& records = Records();
    Tank* tank = currentTankPtr();
    if (!tank || tank->m_moveUnits < 1)
        return;
    tank->ShiftTime(direction, TANK_SHIFT_RATE, TANK_SHIFT_TIME);
    RelayAim(direction < 0 ? RELAY_MOVE_LEFT : RELAY_MOVE_RIGHT, 0, 0);
    if (gameMode == GAME_MODE_TEST)
        return;
    --tank->m_moveUnits;
    ShotRecord& record = records.shotRecords[currentTank() == 1 ? 1 : 0];
    if (records.moveCount < int32_t(sizeof record.moves))
        record.moves[records.moveCount] = direction < 0 ? SHOT_MOVE_LEFT : SHOT_MOVE_RIGHT;
    ++records.moveCount;
}

void Game::MarkShotStarted()
{
    cp_assertGameThread("Game::MarkShotStarted");
    MatchRecords& records = Records();
    cp_inputFlushChars();
    records.moveCount = 0;
    records.shotInProgress = true;
}

void Game::ForceEndTurn()
{
    cp_assertGameThread("Game::ForceEndTurn");
    MatchRecords& records = Records();
    records.fireState = FIRE_NONE;
    records.phase = PHASE_FIRING;
    MarkShotStarted();
}

bool Game::AreEffectsRunning() const
{
    return areGamePlasmaLayersActive();
}
