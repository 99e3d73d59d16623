// A seeded match in which the computer fires each weapon of the second pack once: crawler,
// super ball, marker shell, dirt ball, jump jets, thunderbolt and shrapnel shell, with every
// class of the build handed in. Two runs from one seed log the same match state hashes.
#include "../weapons/WeapScriptFixture.h"

#include "common/commonTiming.h"
#include "core/trigTables.h"
#include "game/Game.h"
#include "game/Player.h"
#include "game/gameGlobals.h"
#include "game/gameRandom.h"
#include "game/localSettings.h"
#include "objects/weaponObjects.h"
#include "weapons/triggers.h"
#include "weapons/weaponlist.h"
#include "weapons/weaponpacks.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ObjectMatchTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        initTrigTables();
        installGameScripting();
        installWeaponObjects();
        std::filesystem::create_directories(folders.Data("weapdata"));
        for (const char* name : {"weaplist.wep", "weaplist.lua", "weaplist2.wep"})
            std::filesystem::copy_file(std::string(BUILT_DATA) + "/weapdata/" + name,
                                       folders.Data(std::string("weapdata/") + name));
        loadWeaponPacks("weapdata\\");
        setGameMode(GAME_MODE_HOTSEAT);
        resetLocalSettings();
        setFixedMatchSeed(4711);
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

    static int32_t WeaponNumber(const char* name)
    {
        for (int32_t i = 0; i < totalWeapons(); ++i)
            if (std::strcmp(getWeapon(i)->name, name) == 0)
                return i;
        ADD_FAILURE() << name << " is not in the weapon list";
        return 0;
    }

    // Player 1 holds four of the weapons and player 2 the other three: the computer picks a
    // slot at random and each shot uses its slot up, so seven shots fire each weapon once.
    static void Start()
    {
        const std::vector<std::vector<const char*>> weapons = {
            {"Crawler", "Super Ball", "Marker Shell", "Dirt Ball"}, {"Jump Jets", "Thunderbolt", "Shrapnel Shell"}};
        resetPlayers();
        for (int i = 0; i < 2; ++i) {
            Player& player = playerRecord(i);
            player.type = PLAYER_COMPUTER;
            player.inventoryCount = int32_t(weapons[size_t(i)].size());
            for (size_t slot = 0; slot < weapons[size_t(i)].size(); ++slot)
                player.inventory[slot] = WeaponNumber(weapons[size_t(i)][slot]);
        }
        seedGameRandomLocally();
        getGame().Init();
    }

    // Frames of 4 ms until that many shots have ended; the match state hashes logged.
    std::vector<std::string> PlayShots(size_t shots) const
    {
        const size_t start = MainLog().size();
        std::vector<std::string> hashes;
        for (int frame = 0; frame < 400000 && hashes.size() < shots; ++frame) {
            getCommonFrameTimer().elapsed = 4;
            getGame().Update();
            if (frame % 250 == 0)
                hashes = Hashes(start);
        }
        return Hashes(start);
    }

    std::vector<std::string> Hashes(size_t start) const
    {
        std::vector<std::string> hashes;
        const std::string log = MainLog().substr(start);
        const std::string mark = "match state hash: ";
        for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
            hashes.push_back(log.substr(at + mark.size(), 16));
        return hashes;
    }
};

TEST_F(ObjectMatchTest, EachWeaponFiredOncePlaysTheSameFromOneSeed)
{
    auto play = [this] {
        Start();
        std::vector<std::string> hashes = PlayShots(7);
        EXPECT_EQ(playerRecord(0).inventoryCount, 0) << "every weapon of player 1 was fired";
        EXPECT_EQ(playerRecord(1).inventoryCount, 0) << "every weapon of player 2 was fired";
        getGame().Terminate();
        return hashes;
    };
    const std::vector<std::string> first = play();
    const std::vector<std::string> second = play();
    ASSERT_GE(first.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 7),
              std::vector<std::string>(second.begin(), second.begin() + std::min<size_t>(7, second.size())));
    EXPECT_EQ(MainLog().find("ERROR: weapon pack"), std::string::npos);
}

} // namespace
