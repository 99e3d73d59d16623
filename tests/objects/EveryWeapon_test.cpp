// Every weapon of the game's packs, as the build makes them with their pictures and sounds,
// fired once in seeded matches where the computer plays both sides: no script fails, no file
// is missing, every shot ends, and two runs from one seed log the same match state hashes.
#include "../weapons/WeapScriptFixture.h"

#include "common/sound/SoundCache.h"
#include "common/commonTiming.h"
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/tanks/Player.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "objects/weaponObjects.h"
#include "platform/audio/AudioPlayback.h"
#include "support/matchHashes.h"
#include "support/RecordingSfxEngine.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponImages.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A match has LAST_ROUND shots; each match here fires at most this many weapons, half for
// each player.
constexpr int32_t kWeaponsPerMatch = 20;

class EveryWeaponTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        initTrigTables();
        installGameScripting();
        installWeaponObjects();
        auto engine = std::make_unique<RecordingSfxEngine>();
        sfx = engine.get();
        AudioPlayback::sharedInstance().setSfxEngine(std::move(engine));
        // The packs with what they name, and the match's own sounds (dirt fall, rubber).
        for (const char* folder : {"weapdata", "sfx"})
            std::filesystem::copy(std::string(BUILT_DATA) + "/" + folder, folders.Data(folder),
                                  std::filesystem::copy_options::recursive);
        const std::string bank = std::string(BUILT_DATA) + "/icons128.bbk";
        ASSERT_TRUE(icons.Load(bank.c_str(), false, nullptr));
        setWeaponIconBank(&icons);
        const std::string pictures = std::string(BUILT_DATA) + "/weapons.bbk";
        ASSERT_TRUE(shells.Load(pictures.c_str(), false, nullptr));
        setWeaponImageBank(&shells);
        logStart = MainLog().size();
        loadWeaponPacks("weapdata\\");
        setGameMode(GAME_MODE_HOTSEAT);
        resetLocalSettings();
        setFixedMatchSeed(4711);
    }
    void TearDown() override
    {
        getGame().Terminate();
        freeWeaponPacks();
        setWeaponIconBank(nullptr);
        setWeaponImageBank(nullptr);
        for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
            setActionClass(kind, {});
        setFixedMatchSeed(0);
        getSoundCache().CacheFreeAll();
        AudioPlayback::sharedInstance().setSfxEngine(nullptr);
        WeapScriptTest::TearDown();
    }

    // The computer picks a slot at random and each shot uses its slot up, so a match of n
    // shots fires each of the n weapons once: player 1 holds the even ones, player 2 the odd.
    static void Start(const std::vector<int32_t>& weapons)
    {
        resetPlayers();
        for (int i = 0; i < 2; ++i) {
            Player& player = playerRecord(i);
            player.type = PLAYER_COMPUTER;
            player.inventoryCount = 0;
            for (size_t k = size_t(i); k < weapons.size(); k += 2)
                player.inventory[player.inventoryCount++] = weapons[k];
        }
        seedGameRandomLocally();
        getGame().Init();
    }

    // Frames of 4 ms until that many shots have ended; the match state hashes logged.
    std::vector<std::string> PlayShots(size_t shots) const
    {
        const size_t start = MainLog().size();
        std::vector<std::string> hashes;
        for (int frame = 0; frame < 1000000 && hashes.size() < shots; ++frame) {
            getCommonFrameTimer().elapsed = 4;
            getGame().Update();
            if (frame % 250 == 0)
                hashes = Hashes(start);
        }
        return Hashes(start);
    }

    std::vector<std::string> Hashes(size_t start) const { return matchHashes(MainLog().substr(start)); }

    // Every weapon, a match of up to kWeaponsPerMatch at a time; the hashes of all shots.
    std::vector<std::string> PlayEveryWeapon() const
    {
        std::vector<std::string> all;
        for (int32_t first = 0; first < totalWeapons(); first += kWeaponsPerMatch) {
            std::vector<int32_t> weapons;
            for (int32_t i = first; i < std::min(totalWeapons(), first + kWeaponsPerMatch); ++i)
                weapons.push_back(i);
            Start(weapons);
            const std::vector<std::string> hashes = PlayShots(weapons.size());
            EXPECT_EQ(hashes.size(), weapons.size()) << "every shot of the match from weapon " << first << " ended";
            EXPECT_EQ(playerRecord(0).inventoryCount + playerRecord(1).inventoryCount, 0)
                << "every weapon of the match from weapon " << first << " was fired";
            getGame().Terminate();
            all.insert(all.end(), hashes.begin(), hashes.end());
        }
        return all;
    }

    BankFile icons;
    BankFile shells;
    RecordingSfxEngine* sfx = nullptr;
    size_t logStart = 0;
};

TEST_F(EveryWeaponTest, EachWeaponFiredOncePlaysTheSameFromOneSeed)
{
    ASSERT_GE(totalWeapons(), 40);
    const std::vector<std::string> first = PlayEveryWeapon();
    const std::vector<std::string> second = PlayEveryWeapon();
    EXPECT_EQ(first.size(), size_t(totalWeapons()));
    EXPECT_EQ(first, second);

    const std::string log = MainLog().substr(logStart);
    for (const char* fault : {"ERROR", "Unable to", "does not load", "no reader for", "not found"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << " in\n" << log;
    EXPECT_EQ(ScriptLog().find("** LUA:"), std::string::npos) << ScriptLog();
    EXPECT_FALSE(sfx->plays.empty());
    for (const std::string& sound : sfx->loads)
        EXPECT_TRUE(std::filesystem::exists(sound)) << sound;
}

} // namespace
