// The Game's step loop: fixed steps of 0.004 s, the end of a shot and of the match, the
// resets of the weapon objects and the firing of a shot. Two devices that run the same steps
// in the same order from the same seeds compute the same match.
#include "Game.h"
#include "gameApi.h"
#include "gameRandom.h"
#include "matchPhysics.h"
#include "matchStateHash.h"
#include "wind.h"
#include "game/computer/ComputerPlayer.h"
#include "game/effects/gameEffects.h"
#include "game/effects/plasmaSettings.h"
#include "game/netmodel/matchModelState.h"
#include "game/settings/mainSettings.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/dirtFall.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"
#include "game/view/GameView.h"

#include "common/commonTiming.h"
#include "core/StateHash.h"
#include "core/math/trigTables.h"
#include "platform/cp_app.h"
#include "platform/input/cp_inputstate.h"
#include "platform/cp_log.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_time.h"
#include "weapons/script/WeapScript.h"
#include "weapons/script/objectenv.h"
#include "weapons/packs/packhooks.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <initializer_list>
#include <cstdio>

namespace {

// The order in which the step moves the weapon-object classes: four before the dirt falls
// and the triggers run, the rest after.
const int kStepBeforeTriggers[] = {ACTION_BULLET, ACTION_EXPLOSION, ACTION_SHRAPNEL, ACTION_DIRTBALL};
const int kStepAfterTriggers[] = {ACTION_CRUISER,     ACTION_FIRE,      ACTION_FOG,       ACTION_SUPERBALL,
                                  ACTION_ZAPPER,      ACTION_DIRTSLINGER, ACTION_MAGICWALL, ACTION_DIRTMOVER,
                                  ACTION_TRACER,      ACTION_LIGHTNING, ACTION_DEBRIS};
// The order of the resets; the particles are emptied between the two groups.
const int kResetBeforeParticles[] = {ACTION_BULLET,  ACTION_EXPLOSION, ACTION_SHRAPNEL,
                                     ACTION_DIRTBALL, ACTION_CRUISER,  ACTION_FOG};
const int kClearBeforeTriggers[] = {ACTION_BULLET, ACTION_EXPLOSION, ACTION_SHRAPNEL, ACTION_DIRTBALL, ACTION_CRUISER};
const int kAfterParticles[] = {ACTION_SUPERBALL, ACTION_FIRE,   ACTION_ZAPPER,    ACTION_DIRTSLINGER, ACTION_MAGICWALL,
                               ACTION_DIRTMOVER, ACTION_TRACER, ACTION_LIGHTNING, ACTION_DEBRIS};

// The computer waits this long into its turn before it begins to aim.
constexpr double COMPUTER_WAIT = 2.0;
// A test match played by the computer on new land after this many shots, with the tanks
// dropped here.
constexpr int32_t SHOTS_PER_TEST_TERRAIN = 200;
constexpr int32_t TEST_TANK_X[2] = {200, 600};
// A shot's triggers are stepped by the step's length in milliseconds.
constexpr int STEP_MILLISECONDS = 4;

template <size_t N>
void stepClasses(const int (&kinds)[N])
{
    for (int kind : kinds)
        if (auto step = getActionClass(kind).step)
            step(GAME_STEP);
}

template <size_t N>
void resetClasses(const int (&kinds)[N])
{
    for (int kind : kinds)
        if (auto reset = getActionClass(kind).reset)
            reset();
}

template <size_t N>
void clearClasses(const int (&kinds)[N])
{
    for (int kind : kinds)
        if (auto clear = getActionClass(kind).clear)
            clear();
}

} // namespace

void Game::Update()
{
    MatchRecords& records = Records();
    if (records.phase == PHASE_CATCHING_UP && records.replaying)
        speedFactor = 50.0;
    CommonFrameTimer& timer = getCommonFrameTimer();
    if (discardFrameTime) {
        timer.elapsed = 0;
        discardFrameTime = false;
    }
    stepAccumulator += timer.elapsed * speedFactor / 1000.0;
    ProcessOnlineUpdates();
    // Exactly one step's time waits for the next frame.
    while (stepAccumulator > GAME_STEP && (stopAfterShots <= 0 || records.shotsEnded < stopAfterShots)) {
        stepAccumulator -= GAME_STEP;
        Step();
    }
    // The view watches the match once a frame, in real time, and never inside a step: what the
    // match does cannot depend on whether there is a view, nor on its size or frame rate. What
    // the match told and no view took is not kept.
    if (view)
        view->Update(timer.elapsed / 1000.0);
    events.clear();
}

void Game::Step()
{
    cp_assertGameThread("Game::Step");
    MatchRecords& records = Records();
    // A paused match keeps its view going, and nothing else; its network session runs between
    // the frame's steps. It takes its commands (the replay controls are used while it stands
    // still); the other device's fire hint ends the pause, and that step then goes on as any other.
    if (!records.replaying && paused) {
        TakeCommands();
        if (paused)
            return;
    }
    DropShotOfStoppedScripts();

    DoGameHooks();
    DoTanks(GAME_STEP);
    stepClasses(kStepBeforeTriggers);
    if (!records.holdDirt)
        dropAllDirt();
    DoDirtFall(GAME_STEP);
    DoTriggers(STEP_MILLISECONDS);
    stepClasses(kStepAfterTriggers);
    EndShot();
    CheckGameOver();
    ApplyMoveInfo();
    stepGameEffects(GAME_STEP);
    updateDamageNumbers();
    getComputerPlayer().Think();

    ComputerTurn();
    PassEmptyHandedTurn();

    LateDoGameHooks();
    getWeapScript().CheckMemory();
    TakeCommands();
    AdvanceFire();
}

void Game::AdvanceFire()
{
    // A networked shot requested by the commands just taken starts from the same state on both
    // devices.
    SettleNetworkShot();
    MatchRecords& records = Records();
    // A fast replay leads its shot on in consecutive steps: 1 to 2, then 2 to the launch.
    if (records.replaying) {
        if (records.fireState == FIRE_READY)
            Fire(FIRE_LAUNCH);
        else if (records.fireState == FIRE_REQUESTED)
            Fire(FIRE_READY);
        return;
    }
    if ((records.fireState != FIRE_REQUESTED && records.fireState != FIRE_READY) || --records.fireWait > 0)
        return;
    Fire(records.fireState == FIRE_REQUESTED ? FIRE_READY : FIRE_AWAITING_HINT);
}

// A script error stops every weapon script for the rest of the match. The objects of the shot
// they were part of may wait for a script that will never run, so the shot is dropped once and
// the match goes on without scripts.
void Game::DropShotOfStoppedScripts()
{
    MatchRecords& records = Records();
    if (records.scriptsStopped || !getWeapScript().IsSuspended())
        return;
    records.scriptsStopped = true;
    cp_log("Game: the weapon scripts stopped after an error; the shot is dropped and the match goes on without "
           "them\n");
    ClearWeapons();
}

// A person on this device with no weapon left has nothing to fire: once the turn is theirs
// (past the overview) it passes, as the computer's does, so that a match of empty inventories
// ends as one whose players pass. A player elsewhere passes on their own device, and under
// autoPlay the computer plays the person's turn, passing it as its own.
void Game::PassEmptyHandedTurn()
{
    MatchRecords& records = Records();
    if (records.phase != PHASE_TURN || records.shotInProgress || records.fireState != FIRE_NONE ||
        mainSettings().autoPlay == 1)
        return;
    const Player& player = currentPlayerRecord();
    if (player.type == PLAYER_LOCAL && inventoryCount(player) == 0)
        PassTurn();
}

// The computer begins to aim two seconds into its turn: a computer player's, or any player's
// under autoPlay, where its skill is drawn anew each turn below the main settings' difficulty
// (from the engine's generator: the match's own sequence stays untouched).
void Game::ComputerTurn()
{
    MatchRecords& records = Records();
    if (records.phase == PHASE_GAME_OVER)
        return;
    const Player& player = currentPlayerRecord();
    const bool autoPlay = mainSettings().autoPlay == 1;
    // A player on the other device plays there, whoever plays for the people here.
    if ((player.type != PLAYER_COMPUTER && !autoPlay) || player.type == PLAYER_REMOTE || records.computerStarted)
        return;
    records.waitingForOpponent = true;
    records.computerWait += GAME_STEP;
    if (records.computerWait < COMPUTER_WAIT)
        return;
    while (records.computerWait >= COMPUTER_WAIT)
        records.computerWait -= COMPUTER_WAIT;
    // The skill of a side the computer plays for a person comes from the computer's own
    // generator: the engine's generator also serves effects that every drawn frame may draw
    // from, so a window, which draws at its own pace, would play other shots than a headless run.
    const int32_t skill = autoPlay ? getComputerPlayer().Random(std::max(mainSettings().cpuDifficulty, 0))
                                   : player.difficulty;
    getComputerPlayer().BeginTurn(skill * 23 + 30);
    records.computerStarted = true;
}

void Game::EndShot()
{
    cp_assertGameThread("Game::EndShot");
    MatchRecords& records = Records();
    if (!records.shotInProgress || weaponsActive())
        return;
    // Dirt held back until the end of the shot falls now; the shot ends once it has settled.
    if (areDirtZonesHeld()) {
        dropAllDirt();
        return;
    }

    const int32_t round = GetCurrentRound();
    EndRoundHooks();
    if (Network().networked)
        SaveRoundTerrain();
    // A replayed shot ends as it ended when it was played: the same aims and weapons, and in a
    // network match the poses as the round's model carries them, so that it leaves the match in
    // the state the shooter's device logged.
    if (isNetworkGameMode())
        takeTankPosesAtWirePrecision();
    for (int32_t i = 0; i < 2; ++i) {
        Tank* tank = getTank(i);
        if (!tank)
            continue;
        tank->m_angle = std::floor(wrapDegrees(tank->m_angle));
        ShotRecord& record = records.shotRecords[i];
        record.endX = tank->m_x;
        record.endY = tank->m_y;
        record.endOrientation = tank->m_orientation;
        record.moveUnits = tank->m_moveUnits;
        record.score = playerRecord(i).score;
    }
    if (Tank* tank = currentTankPtr())
        useInventorySlot(currentPlayerRecord(), tank->m_weaponNumber);
    if (records.phase != PHASE_CATCHING_UP) {
        // The shooter's device sends the round; in a local-network match the other device
        // keeps its model in step too.
        if (currentPlayerRecord().type == PLAYER_LOCAL)
            SendModelUpdate();
        else if (getGameMode() == GAME_MODE_LAN)
            UpdateModel();
        records.phase = PHASE_TURN;
    }
    if (collectGarbage)
        getWeapScript().CollectGarbage();

    records.shotRecords[0] = ShotRecord{};
    records.shotRecords[1] = ShotRecord{};
    records.moveCount = 0;
    nextTank();
    if (mainSettings().logTxt)
        cp_log("p1:%d p2:%d t:%u\n", playerRecord(0).score, playerRecord(1).score, cp_getMilliseconds());

    records.computerWait = 0;
    records.computerStarted = false;

    const uint32_t beforeWind = getGameRandom().GetState();
    changeWind();
    giveBackWindDraws(beforeWind, currentPlayerRecord().type == PLAYER_REMOTE);

    ++records.shotsInVolley;
    ++records.shotsEnded;
    records.shotInProgress = false;
    if (records.phase == PHASE_CATCHING_UP)
        records.waitingForOpponent = true;

    for (int32_t i = 0; i < totalTanks(); ++i)
        getTank(i)->ClearCumulativeDamage();
    resetPlasma();
    BeginRoundHooks();
    LogStateHash(round);

    // The computer's first choice for its turn comes from its own generator, which each device
    // runs for its own players only: it is part of the next turn's aim, not of the shot.
    const Player& next = currentPlayerRecord();
    if (next.type == PLAYER_COMPUTER || (mainSettings().autoPlay == 1 && next.type != PLAYER_REMOTE))
        if (Tank* tank = currentTankPtr())
            tank->m_weaponNumber = getComputerPlayer().Random(inventoryCount(next));
}

void Game::CheckGameOver()
{
    cp_assertGameThread("Game::CheckGameOver");
    MatchRecords& records = Records();
    if (getGameMode() != GAME_MODE_TEST && records.shotsInVolley >= 2) {
        ++records.volley;
        records.shotsInVolley = 0;
    }
    // A test match never ends; the computer playing it gets new land now and then.
    if (getGameMode() == GAME_MODE_TEST && mainSettings().autoPlay == 1 &&
        records.shotsInVolley >= SHOTS_PER_TEST_TERRAIN)
        NewTestTerrain();
    if (GetCurrentRound() < records.lastRound || records.phase == PHASE_GAME_OVER ||
        records.phase == PHASE_INTERNET_END)
        return;
    EndRoundHooks();
    // A replay that ends the match never reaches its finish, where the terrain is checked.
    if (records.phase == PHASE_CATCHING_UP && Network().networked)
        LogReplayTerrainCheck();
    records.phase = getGameMode() == GAME_MODE_INTERNET ? PHASE_INTERNET_END : PHASE_GAME_OVER;
    if (getGameMode() == GAME_MODE_INTERNET)
        speedFactor = 1.0;
    if (records.replaying) {
        records.replaying = 0;
        cp_setWaveFlag(savedWaveFlag);
    }
    if (records.winner == -1) {
        const int32_t first = playerRecord(0).score, second = playerRecord(1).score;
        records.winner = first > second ? 0 : second > first ? 1 : NO_WINNER;
    }
    records.waitingForOpponent = false;
    cp_log("Game: the match is over (scores %d and %d, winner %d)\n", playerRecord(0).score, playerRecord(1).score,
           records.winner);
}

void Game::NewTestTerrain()
{
    Records().shotsInVolley = 0;
    generateGameTerrain(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT, TERRAIN_RANDOM);
    for (int32_t i = 0; i < 2; ++i)
        if (Tank* tank = getTank(i))
            tank->DropTank(TEST_TANK_X[i]);
    createTerrainTexture();
    cp_log("Game: the test match goes on on new land\n");
}

void Game::ResetWeapons()
{
    cp_assertGameThread("Game::ResetWeapons");
    MatchRecords& records = Records();
    invertDamage(false);
    BeginGameHooks();
    ResetTanks();
    ResetDirtFall();
    // The plasma layers step at their own rate: every shot's steps of them fall on the same
    // steps from its launch, however long the shot waited to leave.
    restartGamePlasmaClocks();
    ResetTriggers();
    resetClasses(kResetBeforeParticles);
    clearGameParticles();
    resetClasses(kAfterParticles);
    records.fireState = FIRE_NONE;
    records.fireWait = 0;
    records.shotInProgress = false;
    records.waitingForOpponent = false;
    records.holdDirt = false;
    Network().hintApplied = false;
}

void Game::ClearWeapons()
{
    cp_assertGameThread("Game::ClearWeapons");
    invertDamage(false);
    clearClasses(kClearBeforeTriggers);
    ClearTriggers();
    clearGameParticles();
    clearClasses(kAfterParticles);
}

void Game::Fire(int kind)
{
    cp_assertGameThread("Game::Fire");
    MatchRecords& records = Records();
    records.fireState = kind;
    switch (kind) {
    case FIRE_REQUESTED:
        records.fireWait = FIRE_REQUESTED_STEPS;
        Tell(matchEvent::ShotRequested{records.phase == PHASE_CATCHING_UP});
        if (records.phase == PHASE_CATCHING_UP)
            return;
        records.waitingForOpponent = false;
        records.phase = PHASE_FIRING;
        SendFireHint();
        return;
    case FIRE_READY: records.fireWait = FIRE_READY_STEPS; return;
    case FIRE_AWAITING_HINT: {
        // Only an Internet match waits for its fire hint to be handed over.
        if (Network().fireHint.isPending() && !records.replaying)
            return;
        records.fireState = FIRE_LAUNCH;
        LaunchShot();
        return;
    }
    case FIRE_LAUNCH: LaunchShot(); return;
    default: return;
    }
}

// The current player's weapon in the current tank's slot: its Lua function runs in an
// environment of its own, then its trigger starts at the turret's tip.
void Game::LaunchShot()
{
    MatchRecords& records = Records();
    Player& player = currentPlayerRecord();
    Tank* shooter = currentTankPtr();
    const int32_t slot = shooter ? shooter->m_weaponNumber : -1;
    WEAPLIST_STRUCT* weapon = playerWeapon(player, slot);
    ResetWeapons();
    // A network match's shot leaves from what its record carries, which its replay reads back.
    if (isNetworkGameMode())
        takeTankPosesAtWirePrecision();
    RecordFirePoses();

    if (weapon && shooter) {
        records.holdDirt = weapon->dirtFallAtEndFlag;
        WeapScript& host = getWeapScript();
        uint32_t serial = 0;
        if (host.FunctionExists(weapon->luaFunctionName)) {
            serial = Lua_CreateObjectENV(&host);
            char label[256];
            std::snprintf(label, sizeof label, "WEAPON \"%s\" (s/n=%d function=\"%s\")", weapon->name, int(serial),
                          weapon->luaFunctionName);
            RunObjectFunctionWithKwargs(&host, WEAPSCRIPT_SUSPENDING, serial, nullptr, weapon->luaFunctionName, label,
                                        nullptr, 0);
        }
        resetShotDamage(weapon->damageCap);
        launchTrigger(weapon->triggerName, shooter->GetTurretX(), shooter->GetTurretY(), shooter->GetRelativeAngle(),
                      shooter->m_power, currentTank(), REGISTERS{}, serial);
        // The objects the trigger launched took copies of the environment.
        if (serial)
            Lua_DeleteObjectENV(&host, serial);
    } else {
        const int32_t id = uint32_t(slot) > uint32_t(INVENTORY_SLOTS - 1) ? -1 : player.inventory[slot];
        cp_log("Game: ERROR: player %i fired invalid weapon %i (inventory %i)\n", currentTank(), id, slot);
    }
    records.fireState = FIRE_NONE;
    cp_inputFlushChars();
    records.moveCount = 0;
    records.shotInProgress = true;
}

void Game::RecordFirePoses()
{
    for (int32_t i = 0; i < 2; ++i)
        if (const Tank* tank = getTank(i)) {
            ShotRecord& record = Records().shotRecords[i];
            record.fireX = tank->m_x;
            record.fireY = tank->m_y;
            record.fireOrientation = tank->m_orientation;
            record.angle = tank->m_angle;
            record.power = int32_t(tank->m_power);
            record.weaponSlot = tank->m_weaponNumber;
        }
}

void Game::PassTurn()
{
    cp_assertGameThread("Game::PassTurn");
    MatchRecords& records = Records();
    cp_log("Game: player %i has no weapon left and passes\n", currentTank());
    RecordFirePoses();
    records.fireState = FIRE_NONE;
    records.waitingForOpponent = false;
    records.phase = PHASE_FIRING;
    records.moveCount = 0;
    records.shotInProgress = true;
}

void Game::LogStateHash(int32_t round) const
{
    cp_log("match state hash: %016" PRIx64 " (round %i)\n", hashMatchState(), int(round));
}
