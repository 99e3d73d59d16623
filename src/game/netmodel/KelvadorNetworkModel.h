// The one match model of the process: the record both devices of a network match keep, written
// after every shot and sent as one message, read back on the other device. It follows the game
// random generator's state as a RandomSeedListener. The record is guarded by the model's lock:
// the game and the shop write it on the game thread, a peer transport may serialise it on its
// own thread.
#pragma once

#include "game/netmodel/MatchModelRecord.h"

#include "core/RandomSeedListener.h"
#include "core/containers/ReusableValue.h"
#include "online/netmodel/NetworkModel.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

struct Player;
struct Tank;

class KelvadorNetworkModel : public NetworkModel, public RandomSeedListener {
public:
    static KelvadorNetworkModel& instance();

    KelvadorNetworkModel();
    KelvadorNetworkModel(const KelvadorNetworkModel&) = delete;
    KelvadorNetworkModel& operator=(const KelvadorNetworkModel&) = delete;

    // The model message (type 3). The message last made is reused while nobody else holds it,
    // so a message handed to a transport or the outbox is never overwritten.
    std::shared_ptr<NetworkMessage> toNetworkMessage() override;
    // Reads a model message from a peer into a record of its own and takes it only when the
    // whole message was acceptable: a wrong size or a newer version throws and changes nothing.
    // A newer version first asks the player to update the game.
    void FromNetworkMessage(const NetworkMessage& message) override;
    // The same for the model of the other device of a local-network match, which speaks for its
    // own player only: what belongs to `keptPlayer` (0 or 1), this device's, stays as this
    // device holds it (see keepPlayersOwnPart).
    void FromOtherDevice(const NetworkMessage& message, int keptPlayer);
    std::string getLocalPlayerMetadata() override;
    std::string getLocalPlayerName() override;
    int32_t getMaxMessageSize() override { return int32_t(MODEL_PAYLOAD_SIZE_WITH_TERRAIN); }
    void setCurrentSeed(uint32_t seed) override;
    void randomSeedChanged(uint32_t state) override;

    // A new match: every field but the match settings back to its start.
    void reset();
    // Whether model messages carry the two terrain blocks; a process-wide setting, off at start.
    // Setting it starts a new match.
    void setIncludeTerrainData(bool include);
    static bool includeTerrainData();
    // Where a newer version's message sends the player who wants the update: the page the menus
    // know, which they set when they are installed; without it the message only informs.
    static void setUpdatePageOpener(void (*open)());

    // The metadata text of player 0 or 1 (JSON, values escaped); throws std::runtime_error for
    // another player.
    std::string playerMetadataJSON(int player);
    // Colour and name (at most 16 characters) of player 0 or 1 into the game's player record.
    void copyPlayerName(Player& out, int player);
    // Score, colour and weapons of player 0 or 1 as of the given round (1 .. 20: rebuilt from
    // the starting list and the weapons used since; otherwise the player's latest entry).
    void getPlayerInventory(Player& out, int player, int forRound);
    void getPlayerInventory(Player& out, int player);
    // The shot record of player 0 or 1 in round r that getShotState puts onto a tank: the
    // round's entry when it is stored, else the player's latest entry, its weapon slot within
    // the player's weapons.
    ShotRecord shotState(int player, int forRound) const;
    // Puts the stored fire or end pose and aim of player 0 or 1 in round r onto the tank.
    void getShotState(Tank& tank, int player, int forRound, bool firePose);
    // The shop starts with empty lists for both players.
    void clearPlayerInventories();

    // The record, under the model's lock.
    template <class Edit>
    auto edit(Edit&& change)
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::forward<Edit>(change)(record);
    }
    MatchModelRecord snapshot() const;

private:
    void read(const NetworkMessage& message, std::optional<int> keptPlayer);
    void resetLocked();
    std::shared_ptr<NetworkMessage> makeModelMessage() const;
    void newMessageLocked();
    std::string playerMetadataLocked(int player) const;

    mutable std::mutex lock;
    MatchModelRecord record;
    // The message last made, written again once no pointer handed out to it is left.
    ReusableValue<NetworkMessage> message;
};
