/*
 * Moves state both ways between the running match and the network model. The storing functions
 * first pass both tanks through the wire format, then write players, shots, seeds and terrain
 * inside one model.edit call, so this device plays on from the numbers its peer will read.
 * Applying goes the other way: inventory first, then tank poses checked against that inventory,
 * then terrain and the random generator. In the record, players[p] is a player's entry from the
 * start of the match and players[2 + p] the latest one, the only one that a finished round
 * rewrites.
 */
#include "matchModelState.h"

#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/modelWire.h"

#include "game/match/Game.h"
#include "game/match/NetRandom.h"
#include "game/match/gameApi.h"
#include "game/match/gameRandom.h"
#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"

#include "platform/cp_log.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The slot as the model's wire form carries it: a player with no weapon left has slot -1,
// which the wire cannot hold, so the model keeps 0 and the message reads back as written.
int32_t storedSlot(int32_t slot)
{
    // The upper bound matters too: with ten weapon slots, a slot of 12 is stored as 9.
    return std::clamp(slot, 0, MODEL_WEAPONS - 1);
}

ShotRecord storedShot(ShotRecord shot)
{
    shot.weaponSlot = storedSlot(shot.weaponSlot);
    return shot;
}

// A player's present entry: score, weapons and colour, and the tank as it stands as both its
// fire and its end pose.
void storePlayer(ModelPlayer& entry, const Player& player, const Tank* tank)
{
    entry.color = player.color;
    entry.weaponCount = std::clamp(player.inventoryCount, 0, MODEL_WEAPONS);
    // The whole inventory is copied, not just the counted part, so entry.weapons must be at least
    // as long as player.inventory.
    std::copy(std::begin(player.inventory), std::end(player.inventory), entry.weapons);
    entry.shot.score = player.score;
    // Without a tank, the score, colour and weapons above are still stored, while pose and aim
    // keep what the entry held before.
    if (!tank)
        return;
    entry.shot.fireX = entry.shot.endX = tank->m_x;
    entry.shot.fireY = entry.shot.endY = tank->m_y;
    entry.shot.fireOrientation = entry.shot.endOrientation = tank->m_orientation;
    entry.shot.moveUnits = tank->m_moveUnits;
    entry.shot.weaponSlot = storedSlot(tank->m_weaponNumber);
    entry.shot.angle = tank->m_angle;
    // The cast drops the fraction, so a power of 72.9 is stored as 72.
    entry.shot.power = int32_t(tank->m_power);
}

} // namespace

bool shotFitsMatch(const ShotRecord& shot, const Player& player, bool firePose)
{
    const Terrain& terrain = getTerrain();
    const double x = firePose ? shot.fireX : shot.endX, y = firePose ? shot.fireY : shot.endY;
    const double orientation = firePose ? shot.fireOrientation : shot.endOrientation;
    // Each range is written as a condition that must hold, so a NaN in a position or angle makes
    // its comparison false and the shot is refused. The slot range is tested before playerWeapon
    // is called with that slot. For an empty inventory std::max gives 1, so slot 0 alone passes,
    // and the weapon lookup is skipped because there is nothing to find.
    return x >= 0 && x < terrain.Width() && y > -terrain.Height() && y < terrain.Height() && orientation >= -360 &&
           orientation <= 360 && shot.angle >= 0 && shot.angle < 360 && shot.power >= 0 && shot.power <= 100 &&
           shot.weaponSlot >= 0 && shot.weaponSlot < std::max(inventoryCount(player), 1) &&
           (inventoryCount(player) == 0 || playerWeapon(player, shot.weaponSlot)) && shot.moveUnits >= 0 &&
           shot.moveUnits <= REPLAY_MOVE_UNITS;
}

bool placeShotState(KelvadorNetworkModel& model, int player, int round, bool firePose)
{
    Tank* tank = getTank(player);
    if (!tank)
        return false;
    // This copy serves only the check and the log line; getShotState below puts the pose on the
    // tank. The player's inventory must already be the model's, since the slot is checked against
    // it.
    const ShotRecord shot = model.shotState(player, round);
    if (!shotFitsMatch(shot, playerRecord(player), firePose)) {
        cp_log("Game: stored shot of player %i in round %i out of range (x %.2f, y %.2f, angle %.2f, power %i, slot "
               "%i); the tank stays where it stood\n",
               player, round, firePose ? shot.fireX : shot.endX, firePose ? shot.fireY : shot.endY, shot.angle,
               int(shot.power), int(shot.weaponSlot));
        // The player's weapons were just taken from the model: the weapon the tank still holds
        // may be past them.
        tank->m_weaponNumber = std::min(tank->m_weaponNumber, playerRecord(player).inventoryCount - 1);
        // By now the tank's weapon is within the inventory: with 3 weapons a held slot of 5
        // becomes 2, and with none it becomes -1, the slot that means no weapon.
        return false;
    }
    model.getShotState(*tank, player, round, firePose);
    return true;
}

void takeTankPosesAtWirePrecision()
{
    for (int p = 0; p < 2; ++p) {
        Tank* tank = getTank(p);
        if (!tank)
            continue;
        // Only the five fields set here make the round trip with meaning; the rest of the record
        // goes out at its defaults and is not copied back.
        ShotRecord pose;
        pose.fireX = tank->m_x;
        pose.fireY = tank->m_y;
        pose.fireOrientation = tank->m_orientation;
        pose.angle = tank->m_angle;
        uint8_t wire[SHOT_RECORD_SIZE];
        uint8_t* out = wire;
        writeShotRecord(pose, out);
        const uint8_t* in = wire;
        // Reading back rounds and also clamps as it would on the other device: an x of 12.3456789
        // travels as 1234568 and returns as 12.34568, and an x of 799.4 returns as 799.
        readShotRecord(pose, in);
        tank->m_x = pose.fireX;
        tank->m_y = pose.fireY;
        tank->m_orientation = pose.fireOrientation;
        tank->m_angle = pose.angle;
    }
}

bool storeMatchInModel(KelvadorNetworkModel& model)
{
    Game& game = getGame();
    const int32_t played = game.GetCurrentRound();
    // This has to come before the poses are stored below. It changes the live tanks even when the
    // edit then refuses the round.
    takeTankPosesAtWirePrecision();
    auto snapshot = std::make_unique<TerrainBlock>();
    const int32_t length = getTerrain().SaveSnapshot(snapshot->data, TERRAIN_BLOCK_SIZE);
    if (length < 0)
        cp_log("Match model: the terrain does not fit a snapshot of %d bytes; the round carries none\n",
               TERRAIN_BLOCK_SIZE);
    // A negative length means the snapshot failed. It is stored as 0, which applyModelToMatch
    // takes as no terrain to restore.
    snapshot->length = uint16_t(std::max(length, 0));

    return model.edit([&](MatchModelRecord& record) {
        // A model at round 5 refuses a match that stands at 4 and accepts one at 5 or later. A
        // model still at round 0 takes any round.
        if (record.round != 0 && played < record.round) {
            cp_log("Not updating model (current round: %i, model round: %i)\n", played, int(record.round));
            return false;
        }
        // record.round is about to index roundShots, so the last value accepted is MODEL_ROUNDS -
        // 1.
        if (record.round < 0 || record.round >= MODEL_ROUNDS) {
            cp_log("Match model: round %i holds no shot of the match; the model is not updated\n", int(record.round));
            return false;
        }
        for (int p = 0; p < 2; ++p) {
            storePlayer(record.players[2 + p], playerRecord(p), getTank(p));
            record.roundShots[record.round][p] = storedShot(game.GetShotRecord(p));
        }
        // The shots above are filed under the old round number, so the increment must stay after
        // them. From here record.round counts one past the last stored shot.
        ++record.round;
        if (record.round < MODEL_ROUNDS)
            record.roundSeeds[record.round] = record.currentSeed;
        const uint16_t previous = record.currentTerrain.length;
        // The current block has to be copied before the new snapshot replaces it. A stored length
        // larger than the block is turned into 0, so the previous terrain then counts as empty.
        record.previousTerrain = record.currentTerrain;
        record.previousTerrain.length = previous <= TERRAIN_BLOCK_SIZE ? previous : 0;
        record.currentTerrain = *snapshot;
        return true;
    });
}

void storeMatchStartInModel(KelvadorNetworkModel& model, uint32_t startSeed)
{
    takeTankPosesAtWirePrecision();
    model.edit([&](MatchModelRecord& record) {
        for (int p = 0; p < 2; ++p) {
            const Player& player = playerRecord(p);
            for (ModelPlayer* entry : {&record.players[p], &record.players[2 + p]}) {
                // The whole field is cleared because writePlayerRecord sends all its bytes, not
                // just those up to the terminator. At most MODEL_NAME_SIZE - 1 bytes are copied
                // next, which leaves the last zero as terminator.
                std::memset(entry->name, 0, sizeof entry->name);
                std::memcpy(entry->name, player.name, strnlen(player.name, MODEL_NAME_SIZE - 1));
                storePlayer(*entry, player, getTank(p));
            }
        }
        record.roundSeeds[0] = startSeed;
    });
}

void applyModelToMatch(KelvadorNetworkModel& model)
{
    // Round, terrain and seeds are taken from this copy, while names, weapons and poses are read
    // through the model itself.
    const auto record = std::make_unique<MatchModelRecord>(model.snapshot());
    if (record->round < 1)
        return;
    for (int p = 0; p < 2; ++p) {
        Player& player = playerRecord(p);
        if (player.type == PLAYER_REMOTE)
            model.copyPlayerName(player, p);
        // The weapons must be in place before placeShotState, which checks the stored slot against
        // them and trims the tank's weapon to their count.
        model.getPlayerInventory(player, p);
        placeShotState(model, p, record->round, false);
    }

    Terrain& terrain = getTerrain();
    const TerrainBlock& latest = record->currentTerrain;
    // A terrain that already matches is left alone, and the background and texture are redrawn
    // only after a restore that succeeded.
    if (latest.length > 0 && !terrain.CompareSnapshot(latest.data, latest.length) &&
        terrain.RestoreSnapshot(latest.data, latest.length)) {
        updateTerrainBackground(0, 0, terrain.Width(), terrain.Height());
        refreshTerrainTexture();
    }
    // After the last round there is no seed of the next one: the generator as it was sent.
    getGameRandom().SetSeed(record->round < MODEL_ROUNDS ? record->roundSeeds[record->round] : record->currentSeed);
}
