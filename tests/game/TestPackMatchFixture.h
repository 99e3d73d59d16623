// A weapon host with the game's scripting and weapon objects and the game tests' pack (one
// weapon, a shell), scrambled into the resource folder and loaded: ready for whole shots of a
// match. The test picks the mode and the seed and starts the match; the match ends with it.
// The target defines SCRAMBLE_TOOL and GAME_FIXTURES.
#pragma once

#include "../weapons/WeapScriptFixture.h"

#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/match/gameApi.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "objects/weaponObjects.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class TestPackMatchTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        initTrigTables();
        installGameScripting();
        installWeaponObjects();
        std::filesystem::create_directories(folders.Data("weapdata"));
        const std::string plain = std::string(GAME_FIXTURES) + "/testpack.wep";
        const std::string command =
            std::string(SCRAMBLE_TOOL) + " '" + plain + "' '" + folders.Data("weapdata/weaplist.wep") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        loadWeaponPacks("weapdata\\");
        ASSERT_EQ(totalWeapons(), 1);
    }
    void TearDown() override
    {
        getGame().Terminate();
        freeWeaponPacks();
        for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
            setActionClass(kind, {});
        setFixedMatchSeed(0);
        WeapScriptTest::TearDown();
    }
};
