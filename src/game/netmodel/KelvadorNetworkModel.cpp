/*
 * Holds the match record and turns it into model messages and back, with one mutex around the
 * record. Outgoing, toNetworkMessage writes the record into a reusable message; incoming, read
 * parses into a separate record and swaps it in only after the whole payload was accepted. The
 * other methods answer questions about players, shots and inventories from the entries stored in
 * the record. Methods ending in Locked expect the caller to hold the mutex, which is not
 * recursive, so they must not call the public methods that lock it.
 */
#include "KelvadorNetworkModel.h"

#include "game/netmodel/lanVersion.h"
#include "game/netmodel/modelWire.h"
#include "game/netmodel/playersOwnPart.h"
#include "game/questions/gameQuestions.h"

#include "game/tanks/Player.h"
#include "game/tanks/Tank.h"
#include "game/settings/localSettings.h"
#include "online/messages/NetworkMessage.h"
#include "online/messages/jsonText.h"
#include "platform/cp_log.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Atomic because it is also read without the model's lock, for instance while a peer's message is
// parsed.
std::atomic<bool> g_includeTerrainData{false};
void (*g_openUpdatePage)() = nullptr;

// The oldest game version this one plays with, which a device announces with its metadata.
constexpr int kCompatibleVersion[3] = {2, 7, 3};

size_t payloadSize(bool withTerrain)
{
    return withTerrain ? MODEL_PAYLOAD_SIZE_WITH_TERRAIN : MODEL_PAYLOAD_SIZE;
}

// What a model from a peer may hold here: the weapons of this weapon list, the options of this
// game's match settings.
ModelLimits currentLimits()
{
    ModelLimits limits;
    limits.weaponCount = totalWeapons();
    const MatchSetting* settings = matchSettingsTable();
    for (int i = 0; i < MODEL_SETTINGS; ++i)
        limits.optionCounts[i] = settings[i].choiceCount;
    return limits;
}

// Any value other than 1 becomes 0, so a wrong player number cannot index outside the two entries.
int playerSlot(int player)
{
    return player == 1 ? 1 : 0;
}

} // namespace

KelvadorNetworkModel& KelvadorNetworkModel::instance()
{
    static KelvadorNetworkModel model;
    return model;
}

// No lock is needed, as no other thread can reach the object before it is constructed. The
// settings that resetLocked carries over are still zeros here.
KelvadorNetworkModel::KelvadorNetworkModel()
{
    resetLocked();
    newMessageLocked();
}

bool KelvadorNetworkModel::includeTerrainData()
{
    return g_includeTerrainData;
}

void KelvadorNetworkModel::setUpdatePageOpener(void (*open)())
{
    g_openUpdatePage = open;
}

void KelvadorNetworkModel::setIncludeTerrainData(bool include)
{
    g_includeTerrainData = include;
    std::lock_guard<std::mutex> guard(lock);
    // The flag must be set before these two calls: the reset takes the version from it and the new
    // message its payload size.
    resetLocked();
    newMessageLocked();
}

void KelvadorNetworkModel::reset()
{
    std::lock_guard<std::mutex> guard(lock);
    resetLocked();
}

void KelvadorNetworkModel::resetLocked()
{
    MatchModelRecord fresh;
    fresh.version = includeTerrainData() ? MODEL_VERSION_WITH_TERRAIN : MODEL_VERSION;
    std::fill(std::begin(fresh.roundSeeds), std::end(fresh.roundSeeds), 0xFFFFFFFFu);
    fresh.currentSeed = 0xFFFFFFFFu;
    fresh.terrainSeed = 0xFFFFFFFFu;
    // The settings are copied from the old record before it is replaced. The local player index is
    // not, so it falls back to 0 and has to be set again after a reset.
    std::memcpy(fresh.matchSettings, record.matchSettings, sizeof fresh.matchSettings);
    record = fresh;
}

std::shared_ptr<NetworkMessage> KelvadorNetworkModel::makeModelMessage() const
{
    return std::make_shared<NetworkMessage>(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, payloadSize(includeTerrainData()));
}

void KelvadorNetworkModel::newMessageLocked()
{
    message.Replace(makeModelMessage());
}

std::shared_ptr<NetworkMessage> KelvadorNetworkModel::toNetworkMessage()
{
    std::lock_guard<std::mutex> guard(lock);
    const bool withTerrain = includeTerrainData();
    // The message is written again only once every pointer handed out is gone, and after what
    // their threads (the worker, the peer's) read of it.
    if (!message.IsFree() || message.Get().getPayloadLength() != payloadSize(withTerrain))
        newMessageLocked();
    else
        message.Get().renewId(); // every model update is a message of its own to the outbox and the game

    NetworkMessage& written = message.Get();
    // Round 5 takes the scores from roundShots[4]. During the shop phase, when the round is 0 or
    // below, there is no such entry and both scores are 0.
    const bool scored = record.round >= 1 && record.round <= MODEL_ROUNDS;
    written.setScore(0, scored ? record.roundShots[record.round - 1][0].score : 0);
    written.setScore(1, scored ? record.roundShots[record.round - 1][1].score : 0);
    // Reading a peer's message can leave that peer's version in the record, so this device's own
    // is put back before writing.
    record.version = withTerrain ? MODEL_VERSION_WITH_TERRAIN : MODEL_VERSION;
    writeModelPayload(record, withTerrain, written.payloadBytes());
    return message.HandOut();
}

void KelvadorNetworkModel::FromNetworkMessage(const NetworkMessage& incoming)
{
    read(incoming, std::nullopt);
}

void KelvadorNetworkModel::FromOtherDevice(const NetworkMessage& incoming, int keptPlayer)
{
    read(incoming, keptPlayer);
}

void KelvadorNetworkModel::read(const NetworkMessage& incoming, std::optional<int> keptPlayer)
{
    const size_t length = incoming.getPayloadLength();
    // Parsed on the heap, since the two terrain blocks alone take over 16 KB, and outside the
    // lock, so that other threads wait only for the final copy.
    auto parsed = std::make_unique<MatchModelRecord>();
    switch (readModelPayload(incoming.payloadBytes(), length, includeTerrainData(), currentLimits(), *parsed)) {
    case ModelReadResult::TooNew: {
        const uint8_t found = incoming.payloadBytes()[0];
        {
            // The version byte tells what was last heard; the rest of a model this game cannot
            // read stays as it was.
            std::lock_guard<std::mutex> guard(lock);
            record.version = found;
        }
        // The lock is already released here, so the question and the page opener may use the model
        // without a deadlock.
        if (askGameQuestion(GameQuestion::UpdateGame) && g_openUpdatePage)
            g_openUpdatePage();
        cp_log("This game was created by a newer version of Kelvador. Please update your copy.\n");
        throw VersionTooNewException(found, MODEL_NEWEST_READABLE_VERSION);
    }
    case ModelReadResult::WrongSize:
        cp_log("FromNetworkMessage: Did not match expected size!\n");
        // The expected size reported is the nearest fitting one: 20000 bytes are held against
        // 18632, 5000 bytes against 2244.
        throw IncorrectSizeException(length, length > MODEL_PAYLOAD_SIZE_WITH_TERRAIN ? MODEL_PAYLOAD_SIZE_WITH_TERRAIN
                                                                                      : MODEL_PAYLOAD_SIZE);
    case ModelReadResult::Read:
        break;
    }
    std::lock_guard<std::mutex> guard(lock);
    // The index says which player this device is, so it survives whatever the message brought.
    // Both this and the kept player's part need the old record and must come before the
    // assignment.
    parsed->localPlayerIndex = record.localPlayerIndex;
    if (keptPlayer)
        keepPlayersOwnPart(*parsed, record, *keptPlayer);
    record = *parsed;
}

std::string KelvadorNetworkModel::getLocalPlayerMetadata()
{
    std::lock_guard<std::mutex> guard(lock);
    return playerMetadataLocked(playerSlot(record.localPlayerIndex));
}

std::string KelvadorNetworkModel::getLocalPlayerName()
{
    std::lock_guard<std::mutex> guard(lock);
    return record.players[2 + playerSlot(record.localPlayerIndex)].name;
}

void KelvadorNetworkModel::setCurrentSeed(uint32_t seed)
{
    std::lock_guard<std::mutex> guard(lock);
    record.currentSeed = seed;
}

// Takes the lock, so an edit callback must not advance the generator this listens to: the same
// thread would lock the mutex twice.
void KelvadorNetworkModel::randomSeedChanged(uint32_t state)
{
    setCurrentSeed(state);
}

std::string KelvadorNetworkModel::playerMetadataJSON(int player)
{
    // The cast turns a negative player into a huge number, so one comparison refuses both ends.
    if (uint32_t(player) > 1) {
        cp_log("Player Metadata: Invalid player index %i\n", player);
        throw std::runtime_error("Invalid playerIndex " + std::to_string(player));
    }
    std::lock_guard<std::mutex> guard(lock);
    return playerMetadataLocked(player);
}

std::string KelvadorNetworkModel::playerMetadataLocked(int player) const
{
    const ModelPlayer& entry = record.players[2 + player];
    std::string json = "{";
    appendJsonMember(json, "name", entry.name);
    appendJsonMember(json, "color", std::to_string(entry.color));
    const char* const keys[] = {"appVersionMajor",       "appVersionMinor",       "appVersionPatch",
                                "appVersionCompatMajor", "appVersionCompatMinor", "appVersionCompatPatch"};
    const LanVersion& version = lanVersion();
    const int own[3] = {version.major, version.minor, version.patch};
    // The first three keys carry the version from lanVersion(), which the environment can change;
    // the last three carry the fixed compatible version.
    for (int i = 0; i < 6; ++i)
        appendJsonMember(json, keys[i], std::to_string(i < 3 ? own[i] : kCompatibleVersion[i - 3]));
    return json + "}";
}

void KelvadorNetworkModel::copyPlayerName(Player& out, int player)
{
    std::lock_guard<std::mutex> guard(lock);
    const ModelPlayer& entry = record.players[2 + playerSlot(player)];
    out.color = entry.color;
    // Zeroing first and copying at most 16 characters leaves no remains of a longer earlier name.
    std::memset(out.name, 0, sizeof out.name);
    std::memcpy(out.name, entry.name, strnlen(entry.name, 16));
}

void KelvadorNetworkModel::getPlayerInventory(Player& out, int player)
{
    int16_t round;
    {
        // The lock covers only this read, because the overload called below takes it again.
        std::lock_guard<std::mutex> guard(lock);
        round = record.round;
    }
    getPlayerInventory(out, player, round);
}

void KelvadorNetworkModel::getPlayerInventory(Player& out, int player, int forRound)
{
    std::lock_guard<std::mutex> guard(lock);
    const int p = playerSlot(player);
    const ModelPlayer& latest = record.players[2 + p];
    out.color = latest.color;
    if (forRound < 1 || forRound > MODEL_ROUNDS - 1) {
        out.score = latest.shot.score;
        out.inventoryCount = latest.weaponCount;
        std::copy(std::begin(latest.weapons), std::end(latest.weapons), out.inventory);
        return;
    }
    out.score = record.roundShots[forRound - 1][p].score;
    // The list taken from the shop, less the weapon of every shot this player fired since.
    const ModelPlayer& start = record.players[p];
    // The clamp keeps a count outside 0 to 10 from reading past the weapon array.
    std::vector<int32_t> list(start.weapons, start.weapons + std::clamp(start.weaponCount, 0, MODEL_WEAPONS));
    // Done before the erasing, while the list still has its starting length, so the slots freed at
    // its end read -1.
    std::fill(out.inventory, out.inventory + list.size(), -1);
    // Players alternate: for round 6, player 0 used slots in entries 1, 3 and 5, player 1 in
    // entries 2 and 4. Each slot refers to the list as already shortened, so the order matters:
    // from 7, 8, 9, using slot 1 twice leaves 7.
    for (int i = p + 1; i < forRound; i += 2) {
        const int32_t used = record.roundShots[i][p].weaponSlot;
        if (used >= 0 && size_t(used) < list.size())
            list.erase(list.begin() + used);
        else
            cp_log("Out of bounds inventory number!\n");
    }
    std::copy(list.begin(), list.end(), out.inventory);
    out.inventoryCount = int32_t(list.size());
}

ShotRecord KelvadorNetworkModel::shotState(int player, int forRound) const
{
    std::lock_guard<std::mutex> guard(lock);
    const int p = playerSlot(player);
    const int r = std::max(forRound, 0);
    const ModelPlayer& latest = record.players[2 + p];
    // With the record at round 5, entry 4 is returned as stored, while round 5 itself comes from
    // the latest entry. A negative round counts as 0.
    if (r < record.round && r < MODEL_ROUNDS)
        return record.roundShots[r][p];
    ShotRecord shot = latest.shot;
    shot.weaponSlot = std::max(std::min(shot.weaponSlot, latest.weaponCount), 0);
    return shot;
}

void KelvadorNetworkModel::getShotState(Tank& tank, int player, int forRound, bool firePose)
{
    const ShotRecord source = shotState(player, forRound);
    tank.m_x = firePose ? source.fireX : source.endX;
    tank.m_y = firePose ? source.fireY : source.endY;
    tank.m_orientation = firePose ? source.fireOrientation : source.endOrientation;
    tank.m_moveUnits = source.moveUnits;
    tank.m_angle = source.angle;
    tank.m_power = source.power;
    tank.m_weaponNumber = source.weaponSlot;
    // shotState has released the lock by now, so edit can take it. The colour is the player's
    // current one, whichever round is asked for.
    tank.m_color = edit([player](const MatchModelRecord& r) { return r.players[2 + playerSlot(player)].color; });
    tank.StandStill();
}

void KelvadorNetworkModel::clearPlayerInventories()
{
    std::lock_guard<std::mutex> guard(lock);
    // Starts at 2, so only the current entries are emptied; the lists taken from the shop in
    // entries 0 and 1 stay.
    for (int p = 2; p < MODEL_PLAYERS; ++p) {
        record.players[p].weaponCount = 0;
        std::fill(std::begin(record.players[p].weapons), std::end(record.players[p].weapons), -1);
    }
}

// Copies the whole record, terrain blocks included; edit is cheaper for reading a single field.
MatchModelRecord KelvadorNetworkModel::snapshot() const
{
    std::lock_guard<std::mutex> guard(lock);
    return record;
}
