// A network match in step with its match model: what the Game takes from a model or a fire
// hint of the other device, how it rebuilds a round from the model, how it rewinds and replays
// stored rounds, and what it writes after a shot. Whatever the transport, both devices keep
// the same model and seed every round's shot with the model's seed of that round, so a replay
// computes what the shot computed the first time.
#include "Game.h"

#include "NetRandom.h"
#include "NetworkSession.h"
#include "gameApi.h"
#include "gameRandom.h"
#include "matchPhysics.h"
#include "wind.h"
#include "game/effects/PlasmaLayer.h"
#include "game/effects/gameEffects.h"
#include "game/settings/localSettings.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/matchModelState.h"
#include "game/netmodel/modelWire.h"

#include "online/channel/OnlineServiceUpdate.h"
#include "online/messages/NetworkMessage.h"
#include "online/messages/matchMessages.h"
#include "online/netmodel/NetworkModel.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/audio/cp_sound.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "scene/SceneManager.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace {

KelvadorNetworkModel& model()
{
    return KelvadorNetworkModel::instance();
}

int32_t modelRound()
{
    return model().edit([](const MatchModelRecord& record) { return int32_t(record.round); });
}

int32_t volleyOfRound(int32_t round)
{
    return round <= 0 ? 0 : (round - 1) / 2;
}

// How often in a match this device answers the other one's older rounds and hints of another
// round: a few times at any moment, and a few more for every round the match has reached. A
// device on a bad link or a loaded machine misses a round now and then, or sends it after this
// device played on, and is answered once for each; one that goes on naming old rounds whatever
// it is sent cannot take this match's model, and once its answers are spent the match ends.
// Nothing the other device sends gives them back, so what it can make this device send in a
// match is bounded.
constexpr int32_t CATCH_UP_ALLOWANCE = 5;
constexpr int32_t CATCH_UP_ANSWERS_PER_ROUND = 2;

// The terrain of a stored snapshot, redrawn with the generator seeded as the match's terrain.
bool restoreTerrainSnapshot(const TerrainBlock& block, uint32_t terrainSeed)
{
    if (block.length == 0)
        return false;
    getGameRandom().SetSeed(terrainSeed);
    Terrain& terrain = getTerrain();
    if (!terrain.RestoreSnapshot(block.data, block.length))
        return false;
    updateTerrainBackground(0, 0, terrain.Width(), terrain.Height());
    return true;
}

void clearPlasmaLayers()
{
    for (int layer = 0; layer < GAME_PLASMA_LAYER_COUNT; ++layer)
        getGamePlasmaLayer(layer).Clear();
}

bool terrainDiffersFrom(const TerrainBlock& block)
{
    return block.length > 0 && !getTerrain().CompareSnapshot(block.data, block.length);
}

// The first shot round from `from` on, before `to`, that the player of this device had to play;
// none when the other device's player played them all.
std::optional<int32_t> roundOfThisDevice(int32_t from, int32_t to)
{
    for (int32_t round = std::max(from, 1); round < to && round <= MODEL_ROUNDS; ++round)
        if (playerRecord(Game::TurnOfRound(round)).type != PLAYER_REMOTE)
            return round;
    return std::nullopt;
}

// The player of this device in a local-network match; none when both are the other device's.
std::optional<int32_t> playerOfThisDevice()
{
    for (int32_t p = 0; p < 2; ++p)
        if (playerRecord(p).type != PLAYER_REMOTE)
            return p;
    return std::nullopt;
}

} // namespace

int32_t Game::TurnOfRound(int32_t round)
{
    return round <= 0 ? 0 : (round - 1) % 2;
}

int32_t Game::GetModelRound() const
{
    return modelRound();
}

int32_t Game::GetStoredTurnCount() const
{
    return Network().networked ? std::max(modelRound(), 0) : 0;
}

void Game::UpdateModel()
{
    cp_assertGameThread("Game::UpdateModel");
    storeMatchInModel(model());
}

void Game::SendModelUpdate()
{
    cp_assertGameThread("Game::SendModelUpdate");
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    if (!service || !Network().networked)
        return;
    const int32_t round = GetCurrentRound(), stored = modelRound();
    if (stored != 0 && round < stored) {
        cp_log("Not sending net model update (local round: %i, model round: %i)\n", round, stored);
        return;
    }
    UpdateModel();
    cp_log("Sending net model update for round %i\n", modelRound());
    Network().modelUpdate = Ticket(service->sendModelUpdate());
    Network().modelUpdateAck = 0;
}

void Game::SyncToRound(const OnlineServiceUpdate& update)
{
    cp_assertGameThread("Game::SyncToRound");
    const std::shared_ptr<NetworkMessage> message = update.message();
    if (!message)
        return;
    if (message->getMessageType() == NetworkMessage::GAME_PARTIAL_STATE_MESSAGE) {
        ApplyFireHint(*message);
        return;
    }
    bool modelRead = false;
    if (message->getMessageType() == NetworkMessage::ADVANCE_GAME_STATE_MESSAGE) {
        // The other device sends each round once, when its shot has ended; this device may have
        // played on since (a later round it computed itself), and an older round would take
        // the model, and the match with it, back.
        const size_t length = message->getPayloadLength();
        const int16_t received = modelPayloadRound(message->payloadBytes(), length);
        // Bytes of no model's size are no model, whatever round they seem to name: the reader
        // below refuses them.
        const bool modelSized = length == MODEL_PAYLOAD_SIZE || length == MODEL_PAYLOAD_SIZE_WITH_TERRAIN;
        if (modelSized && received < 1) {
            NetworkSession::PeerLines().log("Game: Net model of round %i is of no round of this match; dropped\n",
                                            int(received));
            return;
        }
        if (modelSized && received < modelRound()) {
            NetworkSession::PeerLines().log(
                "Game: Net model of round %i is behind this match's model (round %i); dropped\n", int(received),
                modelRound());
            const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
            if (service && getGameMode() == GAME_MODE_LAN)
                AnswerDeviceBehind(*service);
            return;
        }
        // The other device's model brings the rounds its player played; a shot of this device's
        // player that this device never stored was never played. (Bytes of no model's size are
        // read, and their error ends the match.)
        const bool lan = getGameMode() == GAME_MODE_LAN;
        if (lan && modelSized) {
            if (const std::optional<int32_t> ours = roundOfThisDevice(modelRound(), received)) {
                NetworkSession::PeerLines().log(
                    "Game: Net model of round %i holds a shot of this device's player in round %i, which it never "
                    "played; dropped\n",
                    int(received), int(*ours));
                return;
            }
            // A model of the round this device holds speaks for the round's last shot, which is
            // its shooter's: when that was this device's player, the other device has nothing of
            // its own in it. (The match's start, round 1, is the host's.)
            if (received == modelRound() && playerRecord(TurnOfRound(received - 1)).type != PLAYER_REMOTE) {
                NetworkSession::PeerLines().log(
                    "Game: Net model of round %i, whose last shot was this device's player's, brings nothing of "
                    "the other device; dropped\n",
                    int(received));
                return;
            }
        }
        try {
            // What belongs to this device's player stays as this device has it, whatever the
            // other device's model says of it.
            const std::optional<int32_t> ours = lan ? playerOfThisDevice() : std::nullopt;
            if (ours)
                model().FromOtherDevice(*message, *ours);
            else
                model().FromNetworkMessage(*message);
        } catch (const std::exception& error) {
            cp_log("Game: Unable to parse network model: %s\n", error.what());
            // The other device goes on from a round this one cannot read: each would wait for
            // the other for ever.
            if (getGameMode() == GAME_MODE_LAN)
                EndMatchOutOfStep(OutOfStep::IncompatibleModel);
            return;
        }
        modelRead = true;
        Network().lanHintShown = false;
    }
    Send(command::ModelReceived{modelRead});
}

// The model the session read between two frames moves the match at a step, like every other
// change from outside.
void Game::TakeModelRound(bool modelRead)
{
    MatchRecords& records = Records();
    if (records.shotInProgress || records.phase == PHASE_GAME_OVER)
        return;
    records.waitingForOpponent = currentPlayerRecord().type != PLAYER_LOCAL;
    const int32_t round = modelRound();
    if (modelRead && round > 1) {
        cp_log("Game: Net model updated to round %i\n", round);
        LeaveOverview();
        if (getGameMode() == GAME_MODE_INTERNET) {
            cp_log("Game: Syncing to round %i via replay\n", round);
            Tell(matchEvent::ReplayLeft{});
            RewindToRound(round - 1);
        } else {
            const std::unique_ptr<MatchModelRecord> record = std::make_unique<MatchModelRecord>(model().snapshot());
            const bool inStep = records.volley == volleyOfRound(round) && currentTank() == TurnOfRound(round) &&
                                !terrainDiffersFrom(record->currentTerrain);
            if (inStep) {
                SyncFromNetModel();
                makeOwedWindDraws(currentPlayerRecord().type == PLAYER_LOCAL);
            } else {
                cp_log(Network().hintApplied ? "Game: Syncing to round %i via replay (fastforward)\n"
                                   : "Game: Syncing to round %i via replay\n",
                       round);
                RewindToRound(round - 1);
            }
        }
    }
    Network().hintApplied = false;
}

// The other device holds an older round: its later rounds were sent while the link was down and
// it waits for them, so without an answer neither device would play on.
void Game::AnswerDeviceBehind(OnlineService& service)
{
    if (!TakeCatchUpAnswer())
        return;
    NetworkSession::PeerLines().log("Game: sending this match's model (round %i) to the device behind\n", modelRound());
    service.answerWithModel();
}

// One more answer to bring the other device in step, or the end of the match when it has had
// all that the rounds played so far allow.
bool Game::TakeCatchUpAnswer()
{
    NetworkHandOver& network = Network();
    if (network.catchUpAnswers >= CATCH_UP_ALLOWANCE + CATCH_UP_ANSWERS_PER_ROUND * std::max(modelRound(), 0)) {
        EndMatchOutOfStep(OutOfStep::DeviceBehind);
        return false;
    }
    ++network.catchUpAnswers;
    return true;
}

// The two devices cannot agree on the match any more: rather than both waiting for ever, the
// match is over for the service; the session tells the player and goes back to the lobby, which
// leaves the match.
void Game::EndMatchOutOfStep(OutOfStep why)
{
    if (Network().endedOutOfStep != OutOfStep::No)
        return;
    cp_log("Game: the match cannot go on with the other device; back to the lobby\n");
    Network().endedOutOfStep = why;
    Network().connectionState = 4;
}

// A live shot of a network match begins on the terrain its round began on, as the model holds
// it. In the turn before, a tank's moves may have changed the ground (the slide guard opens a
// small hole under a tank stuck sliding), and they ran on each device at its own pace: the
// other device's moves arrive when the network brings them, and the guard acts only after a
// tank has slid for a while, which a shot fired sooner never lets it. Both devices' shots start
// from the model's terrain, so neither the moves' pace nor how long a device waited for the fire
// hint reaches the shot.
void Game::BeginShotOnRoundTerrain()
{
    const std::unique_ptr<MatchModelRecord> record = std::make_unique<MatchModelRecord>(model().snapshot());
    if (record->round != GetCurrentRound() || !terrainDiffersFrom(record->currentTerrain))
        return;
    if (!restoreTerrainSnapshot(record->currentTerrain, record->terrainSeed))
        return;
    refreshTerrainTexture();
    cp_log("Game: the ground changed in the turn of round %i; the shot begins on the round's terrain\n",
           int(record->round));
}

// The other device fires: its shot record for the model's round goes onto the current tank,
// and the same shot starts here. A hint that names another round fires nothing; its values are
// checked where the next step carries it out.
void Game::ApplyFireHint(const NetworkMessage& message)
{
    const std::optional<FireHint> hint = readFireHint(message);
    if (!hint)
        return;
    const int32_t round = modelRound();
    if (hint->round != round) {
        if (getGameMode() != GAME_MODE_LAN)
            return;
        // The other device is at most a round ahead: it cannot play two turns in a row.
        if (hint->round < 1 || hint->round > round + 1) {
            NetworkSession::PeerLines().log(
                "Game: fire hint for round %i is of no round of this match (round is %i); dropped\n",
                int(hint->round), round);
            return;
        }
        NetworkSession::PeerLines().log(
            "Game: Warning: Got Fire hint for incorrect round (firehint for round %i, round is %i).\n", int(hint->round),
            round);
        const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
        if (!service || !TakeCatchUpAnswer())
            return;
        if (service->isHost()) {
            service->answerWithModel();
            Send(command::StandAtModel{});
        } else {
            service->requestGameState();
        }
        return;
    }
    ShotRecord shot;
    const uint8_t* in = hint->shot.data();
    readShotRecord(shot, in);
    Send(command::FireHint{shot});
}

// The hinted shot goes onto the current tank and is fired as a shot of this device would be,
// without a hint of its own; values no tank of this match can hold fire nothing, checked here,
// at the step, as a stored round's shot is. The other device of a local-network match fires only
// its own player's tank: in this device's player's turn its hint is dropped, whatever round it
// names. (An Internet match's hint is the server's stored one, which this device's own shot may
// have left there.)
void Game::FireFromHint(const ShotRecord& shot)
{
    Tank* tank = currentTankPtr();
    if (!tank || Records().fireState != FIRE_NONE || Records().shotInProgress)
        return;
    if (getGameMode() == GAME_MODE_LAN && currentPlayerRecord().type != PLAYER_REMOTE) {
        NetworkSession::PeerLines().log(
            "Game: fire hint for round %i came in the turn of this device's player; dropped\n", int(modelRound()));
        return;
    }
    if (!shotFitsMatch(shot, currentPlayerRecord(), true)) {
        NetworkSession::PeerLines().log(
            "Game: fire hint for round %i out of range (x %.2f, y %.2f, angle %.2f, power %i, slot %i); dropped\n",
            int(modelRound()), shot.fireX, shot.fireY, shot.angle, int(shot.power), int(shot.weaponSlot));
        return;
    }
    // Where the other device's live aim had brought its tank here, beside what it really fired:
    // a difference tells that its aim or moves were lost on the way.
    if (Network().liveMoves)
        cp_log("Game: the other device fires from x %.1f at angle %.2f, power %d; its live aim here stood at x %.1f, "
               "angle %.2f, power %d\n",
               shot.fireX, shot.angle, int(shot.power), tank->m_x, tank->m_angle, int(tank->m_power));
    BeginNetworkShot();
    tank->m_x = shot.fireX;
    tank->m_y = shot.fireY;
    tank->m_orientation = shot.fireOrientation;
    tank->m_weaponNumber = shot.weaponSlot;
    tank->m_moveUnits = shot.moveUnits;
    tank->m_angle = shot.angle;
    tank->m_power = shot.power;
    Network().hintApplied = true;
    if (getGameMode() == GAME_MODE_LAN)
        Network().lanHintShown = true;
    else
        Network().internetHintShown = true;
    Tell(matchEvent::ReplayLeft{});
    SetPaused(false);
    Fire(FIRE_REQUESTED);
}

void Game::SyncFromNetModel()
{
    cp_assertGameThread("Game::SyncFromNetModel");
    MatchRecords& records = Records();
    ResetWeapons();
    const int32_t round = modelRound();
    records.volley = volleyOfRound(round);
    records.shotsInVolley = TurnOfRound(round);
    setCurrentTank(TurnOfRound(round));
    records.waitingForOpponent = currentPlayerRecord().type != PLAYER_LOCAL;
    if (round >= 1) {
        applyModelToMatch(model());
        refreshTerrainTexture();
        return;
    }
    if (round < 0) {
        cp_log("ERROR: SyncFromNetModel where round < 0\n");
        getSceneManager().SwitchTo("TITLE");
        return;
    }
    storeMatchStartInModel(model(), getGameRandom().GetState());
    model().edit([&records](const MatchModelRecord& record) {
        for (int32_t p = 0; p < 2; ++p)
            records.shotRecords[p] = record.players[2 + p].shot;
    });
    // The backend counts a turn for every state it stores: the start of an Internet match
    // goes to the server with its first shot.
    if (getGameMode() == GAME_MODE_INTERNET)
        UpdateModel();
    else
        SendModelUpdate();
}

void Game::RewindToRound(int32_t round)
{
    cp_assertGameThread("Game::RewindToRound");
    MatchRecords& records = Records();
    Network().liveMoves = false;
    ResetWeapons();
    records.moveCount = 0;
    records.shotInProgress = false;
    clearDamageNumbers();

    const std::unique_ptr<MatchModelRecord> record = std::make_unique<MatchModelRecord>(model().snapshot());
    int32_t t = std::clamp(round, 0, std::max(int32_t(record->round), 0));
    Network().targetRound = t;
    records.replaying = 0;
    bool loaded = LoadRoundTerrain(t - 1);
    while (!loaded && t >= 2) {
        records.replaying = 1;
        cp_setWaveFlag(false);
        --t;
        loaded = t >= 2 && LoadRoundTerrain(t - 1);
    }

    records.volley = volleyOfRound(t);
    setCurrentTank(TurnOfRound(t));
    if (t <= 1) {
        getGameRandom().SetSeed(record->terrainSeed);
        generateGameTerrain(GAME_TERRAIN_WIDTH, GAME_TERRAIN_HEIGHT, record->matchSettings[SETTING_TERRAIN_TYPE]);
        getGameRandom().SetSeed(record->roundSeeds[0]);
        t = 1;
    } else if (record->previousTerrain.length > 0 && t == record->round - 1) {
        restoreTerrainSnapshot(record->previousTerrain, record->terrainSeed);
    } else if (record->currentTerrain.length > 0 && t == record->round) {
        restoreTerrainSnapshot(record->currentTerrain, record->terrainSeed);
    }
    refreshTerrainTexture();

    for (int32_t p = 0; p < 2; ++p) {
        model().getPlayerInventory(playerRecord(p), p, t);
        placeShotState(model(), p, t, true);
    }
    const int32_t shooter = currentTank();
    if (t < MODEL_ROUNDS && t < record->round && record->roundShots[t][shooter].moves[0] != 0)
        PutCurrentTankAtEndOfRound(t - 1);
    // The points of the model's last round, with the weapon the current player holds.
    const int32_t weaponNumber = CurrentWeaponNumber();
    if (weaponNumber >= 0) {
        const int32_t before =
            record->round >= 2 ? record->roundShots[std::min(record->round - 2, MODEL_ROUNDS - 1)][shooter].score : 0;
        UpdateStats(record->players[2 + shooter].shot.score - before, weaponNumber);
    }

    stepAccumulator = GAME_STEP;
    discardFrameTime = true;
    records.phase = PHASE_CATCHING_UP;
}

void Game::PutCurrentTankAtEndOfRound(int32_t round)
{
    placeShotState(model(), currentTank(), std::max(round, 0), false);
}

void Game::ApplyMoveInfo()
{
    cp_assertGameThread("Game::ApplyMoveInfo");
    MatchRecords& records = Records();
    if (records.phase != PHASE_CATCHING_UP)
        return;
    records.shotsInVolley = currentTank();
    const int32_t round = GetCurrentRound();
    if (round >= modelRound()) {
        FinishReplay();
        return;
    }
    if (records.fireState != FIRE_NONE || records.shotInProgress)
        return;
    if (records.replaying == 1 && round == Network().targetRound) {
        // The rounds before were caught up fast; the last one is shown as it was played.
        records.replaying = 0;
        cp_setWaveFlag(savedWaveFlag);
        Network().targetRound = -1;
        speedFactor = 1.0;
        clearDamageNumbers();
        Tell(matchEvent::LastStoredRound{});
        records.phase = PHASE_CATCHING_UP;
        stepAccumulator = GAME_STEP;
        discardFrameTime = true;
        return;
    }
    const Tank* tank = currentTankPtr();
    if (tank && !tank->m_movingFlag)
        ReplayNextMoveOrFire(round);
}

void Game::ReplayNextMoveOrFire(int32_t round)
{
    MatchRecords& records = Records();
    const std::unique_ptr<MatchModelRecord> record = std::make_unique<MatchModelRecord>(model().snapshot());
    const int32_t shooter = currentTank();
    const ShotRecord& stored = record->roundShots[std::clamp(round, 0, MODEL_ROUNDS - 1)][shooter];
    while (!records.replaying && records.moveCount <= 3) {
        const uint8_t move = stored.moves[records.moveCount];
        if (move == 0)
            break;
        if (records.moveCount == 0)
            PutCurrentTankAtEndOfRound(round - 1);
        currentTankPtr()->m_moveUnits = REPLAY_MOVE_UNITS;
        if (move == SHOT_MOVE_RIGHT || move == SHOT_MOVE_LEFT) {
            Send(command::Move{move == SHOT_MOVE_LEFT ? -1 : 1});
            return;
        }
        cp_log("Warning: Invalid move info for round %i\n! != 0\n", round);
        ++records.moveCount;
    }
    Send(command::ReplayShot{round});
}

// The stored shot of the round: the round's terrain, inventories and poses, its generator seed,
// then the request as every shot makes it. The stored pose passes the checks of a fire hint: a
// shot a live hint could not fire is not fired by its replay either, and the match goes on
// from its model.
void Game::FireStoredShot(int32_t round)
{
    const std::unique_ptr<MatchModelRecord> record = std::make_unique<MatchModelRecord>(model().snapshot());
    const int32_t shooter = currentTank();
    // The stored round began where the terrain snapshot before it stood.
    if (round == record->round - 1 && terrainDiffersFrom(record->previousTerrain)) {
        restoreTerrainSnapshot(record->previousTerrain, record->terrainSeed);
        refreshTerrainTexture();
    }
    bool shooterPlaced = false;
    for (int32_t p = 0; p < 2; ++p) {
        model().getPlayerInventory(playerRecord(p), p, round);
        const bool placed = placeShotState(model(), p, round, true);
        if (p == shooter)
            shooterPlaced = placed;
    }
    if (!shooterPlaced) {
        cp_log("Game: the stored shot of round %i is not fired; the match goes on from its model\n", round);
        FinishReplay();
        return;
    }
    getGameRandom().SetSeed(record->roundSeeds[std::clamp(round, 0, MODEL_ROUNDS - 1)]);
    const int32_t weaponNumber = CurrentWeaponNumber();
    if (currentPlayerRecord().type == PLAYER_REMOTE && weaponNumber >= 0 && round >= 1 && round < MODEL_ROUNDS)
        UpdateStats(record->roundShots[round][shooter].score - record->roundShots[round - 1][shooter].score,
                    weaponNumber);
    Fire(FIRE_REQUESTED);
}

// Both devices compute every shot alike, so a replay ends on the terrain the shooter stored;
// where it does not, the stored one is taken and the line tells the two apart.
void Game::LogReplayTerrainCheck() const
{
    const std::unique_ptr<MatchModelRecord> record = std::make_unique<MatchModelRecord>(model().snapshot());
    const TerrainBlock& stored = record->currentTerrain;
    if (stored.length > 0)
        cp_log(getTerrain().CompareSnapshot(stored.data, stored.length)
                   ? "Game: the replay reached round %i on the stored terrain\n"
                   : "Game: the replay of the rounds before %i ended on another terrain than the stored one\n",
               int(record->round));
}

// The replay has reached the model's round: the match stands where the model does.
void Game::FinishReplay()
{
    MatchRecords& records = Records();
    LogReplayTerrainCheck();
    SyncFromNetModel();
    if (const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService())
        Network().liveMoves = service->isRealtime();
    if (records.replaying) {
        records.replaying = 0;
        clearDamageNumbers();
        cp_setWaveFlag(savedWaveFlag);
    }
    discardFrameTime = true;
    Network().targetRound = -1;
    speedFactor = 1.0;
    ResetWeapons();
    records.phase = PHASE_TURN;
}

void Game::ReplayPreviousRound()
{
    cp_assertGameThread("Game::ReplayPreviousRound");
    if (Network().internetHintShown)
        return;
    clearPlasmaLayers();
    const int32_t round = GetCurrentRound();
    RewindToRound(round <= 1 ? 0 : round - 1);
}

void Game::ReplayNextRound()
{
    cp_assertGameThread("Game::ReplayNextRound");
    if (Network().internetHintShown)
        return;
    clearPlasmaLayers();
    const int32_t next = GetCurrentRound() + 1;
    if (next < modelRound())
        RewindToRound(next);
    else
        JumpToLive();
}

void Game::JumpToLive()
{
    cp_assertGameThread("Game::JumpToLive");
    MatchRecords& records = Records();
    if (Network().internetHintShown)
        return;
    speedFactor = 1.0;
    ResetWeapons();
    records.phase = PHASE_TURN;
    records.replaying = 0;
    Network().targetRound = -1;
    cp_setWaveFlag(savedWaveFlag);
    const std::unique_ptr<MatchModelRecord> record = std::make_unique<MatchModelRecord>(model().snapshot());
    const bool current = record->currentTerrain.length > 0 && !terrainDiffersFrom(record->currentTerrain);
    if (!current && !LoadRoundTerrain(record->round - 1)) {
        RewindToRound(record->round - 1);
        Network().targetRound = record->round;
        records.replaying = 1;
        cp_setWaveFlag(false);
        return;
    }
    SyncFromNetModel();
    refreshTerrainTexture();
    if (getGameMode() == GAME_MODE_INTERNET && currentPlayerRecord().type == PLAYER_REMOTE)
        records.phase = PHASE_WAITING;
}

void Game::PreviousTurn()
{
    cp_assertGameThread("Game::PreviousTurn");
    if (!Network().networked) {
        cp_log("Game: this match stores no turns to replay\n");
        return;
    }
    ReplayPreviousRound();
}

void Game::NextTurn()
{
    cp_assertGameThread("Game::NextTurn");
    SetReplayView(false);
    if (Network().networked && Records().phase == PHASE_CATCHING_UP)
        ReplayNextRound();
}
