// A weapon host with the game's scripting, ready for a hot-seat match on a fixed seed: both
// players reset, the match settings at their defaults. The test starts the match itself.
#pragma once

#include "../weapons/WeapScriptFixture.h"

#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"

class HotSeatMatchTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        installGameScripting();
        resetPlayers();
        // A person with no weapon passes at once; these matches keep the turn until a fire,
        // which launches nothing of the slot's weapon that no pack of the test defines.
        for (int player : {0, 1})
            playerRecord(player).inventoryCount = INVENTORY_SLOTS;
        setGameMode(GAME_MODE_HOTSEAT);
        resetLocalSettings();
        setFixedMatchSeed(4711);
        seedGameRandomLocally();
    }
    void TearDown() override
    {
        setFixedMatchSeed(0);
        WeapScriptTest::TearDown();
    }
};
