/*
 * Swaps a jump into the match for the shop when both inventories are empty, except in a test
 * match; a null name passes through.
 */
#include "playableScene.h"

#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "platform/cp_log.h"

#include <strings.h>

const char* playableScene(const char* name)
{
    if (!name || strcasecmp(name, "GAME") != 0 || getGameMode() == GAME_MODE_TEST)
        return name;
    if (inventoryCount(playerRecord(0)) > 0 || inventoryCount(playerRecord(1)) > 0)
        return name;
    cp_log("Game: neither player holds a weapon; the shop comes first\n");
    return "SHOP";
}
