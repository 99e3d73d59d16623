#include "app/gameConsoleCommands.h"
#include "app/playableScene.h"

#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "scene/SceneManager.h"
#include "shop/Shop.h"

#include <gtest/gtest.h>
#include <string>

// Neither a start-up nor a developer's jump enters a match in which no player has a weapon:
// the shop comes first. One weapon on either side, or a test match's list of every weapon,
// makes the match playable.
TEST(PlayableScene, AMatchWithNoWeaponOnEitherSideStartsInTheShop)
{
    getGame();
    getShop();
    const struct {
        int mode;
        int weapons0, weapons1;
        const char* scene;
    } cases[] = {
        {GAME_MODE_HOTSEAT, 0, 0, "SHOP"}, {GAME_MODE_COMPUTER, 0, 0, "SHOP"}, {GAME_MODE_HOTSEAT, 0, 1, "GAME"},
        {GAME_MODE_HOTSEAT, 2, 0, "GAME"}, {GAME_MODE_TEST, 0, 0, "GAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + ": " + std::to_string(c.weapons0) + ", " + std::to_string(c.weapons1));
        resetPlayers();
        setGameMode(c.mode);
        playerRecord(0).inventoryCount = c.weapons0;
        playerRecord(1).inventoryCount = c.weapons1;
        EXPECT_STREQ(playableScene("GAME"), c.scene);
        EXPECT_STREQ(playableScene("TITLE"), "TITLE");

        ASSERT_TRUE(runGameConsoleCommand("SCENE GAME"));
        EXPECT_STREQ(getSceneManager().GetNextSceneName(), c.scene) << "the console's jump";
    }
    resetPlayers();
    setGameMode(GAME_MODE_COMPUTER);
}
