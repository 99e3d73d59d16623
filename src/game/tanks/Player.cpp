/*
 * Fills, reads and shrinks the two player records inside the match object, and feeds them to the
 * hash of the match state. Nothing is stored here: the functions reach the records and the
 * list-mode flag through getMatch(). List mode decides where weapons come from, the player's own
 * inventory or the shared weapon list, so code that needs a weapon or a count goes through
 * playerWeapon and inventoryCount.
 */
#include "Player.h"

#include "Tank.h"
#include "game/match/Match.h"
#include "game/settings/mainSettings.h"

#include "core/StateHash.h"
#include "platform/cp_app.h"
#include "weapons/packs/weaponlist.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

int32_t secondPlayerColour(int32_t asked, int32_t firstPlayers)
{
    // The settings allow colours from 0, a second tank starts at 2: asked 0 against a first player
    // of 2 clamps to 2, collides and gives 3.
    const int32_t colour = std::clamp(asked, 2, 9);
    if (colour != firstPlayers)
        return colour;
    return colour == 9 ? 2 : colour + 1;
}

void resetPlayers()
{
    cp_assertGameThread("resetPlayers");
    Match& match = getMatch();
    match.listMode = false;
    const MainSettings& settings = mainSettings();
    Player* players = match.players;
    // Must come before the names are copied: std::string::copy writes no terminator, so the zeros
    // left behind the 16 characters end the text.
    players[0] = Player{};
    players[1] = Player{};
    // A name shows at most 16 characters.
    settings.player1Name.copy(players[0].name, 16);
    players[0].color = settings.player1Color;
    settings.player2Name.copy(players[1].name, 16);
    players[1].color = settings.player2Color;
}

void setListMode(bool on)
{
    cp_assertGameThread("setListMode");
    getMatch().listMode = on;
}

bool getListMode()
{
    return getMatch().listMode;
}

Player& playerRecord(int index)
{
    return getMatch().players[index == 1 ? 1 : 0];
}

const Player& readPlayerRecord(int index)
{
    return playerRecord(index);
}

int playerIndex(const Player& player)
{
    // Compares addresses, so pass the match's own record; a copy of player 1 would answer 0.
    return &player == &getMatch().players[1] ? 1 : 0;
}

WEAPLIST_STRUCT* playerWeapon(const Player& player, int32_t slot)
{
    // A slot past the count is empty, whatever number it held before the weapons moved up.
    if (!getListMode())
        return slot < 0 || slot >= player.inventoryCount || slot >= INVENTORY_SLOTS ? nullptr
                                                                                     : getWeapon(player.inventory[slot]);
    return getActiveWeapon(slot);
}

void useInventorySlot(Player& player, int32_t slot)
{
    cp_assertGameThread("useInventorySlot");
    if (getListMode() || player.inventoryCount <= 0)
        return;
    // Closes the gap: {5, 8, 2} with slot 0 used becomes {8, 2, 2}, and the count of 2 hides the
    // stale last entry.
    for (int32_t i = slot; i >= 0 && i < player.inventoryCount - 1 && i + 1 < INVENTORY_SLOTS; ++i)
        player.inventory[i] = player.inventory[i + 1];
    --player.inventoryCount;
    // Relies on tanks being created in player order. With the last weapon gone the tank's slot
    // becomes -1, which playerWeapon answers with null.
    if (Tank* tank = getTank(playerIndex(player)))
        if (tank->m_weaponNumber >= player.inventoryCount)
            tank->m_weaponNumber = player.inventoryCount - 1;
}

int32_t inventoryCount(const Player& player)
{
    return getListMode() ? totalActiveWeapons() : player.inventoryCount;
}

void hashPlayers(StateHash& hash, int32_t shotsPlayed)
{
    hash.AddBool(getListMode());
    int32_t index = 0;
    for (const Player& p : getMatch().players) {
        // After one shot player 0 counts as having played (0 < 1) and player 1 does not (1 < 1).
        const bool played = index++ < shotsPlayed;
        hash.AddBytes(p.name, sizeof p.name);
        hash.AddI32(p.color);
        // A person plays a player on this device or on the other one: the two devices of a
        // network match see the same match from both sides.
        hash.AddI32(p.type == PLAYER_REMOTE ? PLAYER_LOCAL : p.type);
        hash.AddI32(p.type == PLAYER_COMPUTER ? p.difficulty : 0);
        hash.AddI32(p.score);
        if (!played)
            continue;
        // Slots past the count name no weapon, whatever they still hold.
        for (int32_t slot = 0; slot < INVENTORY_SLOTS; ++slot)
            hash.AddI32(slot < p.inventoryCount ? p.inventory[slot] : -1);
        hash.AddI32(p.inventoryCount);
    }
}

void hashShotRecord(StateHash& hash, const ShotRecord& r)
{
    // Fed field by field, since the struct's raw bytes would bring its padding into the hash.
    for (double v : {r.fireX, r.fireY, r.fireOrientation, r.endX, r.endY, r.endOrientation})
        hash.AddDouble(v);
    hash.AddBytes(r.moves, sizeof r.moves);
    hash.AddI32(r.moveUnits);
    hash.AddI32(r.weaponSlot);
    hash.AddDouble(r.angle);
    hash.AddI32(r.power);
    hash.AddI32(r.score);
}
