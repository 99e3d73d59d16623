// Weapon packs that ask for more than a match can give: plasma stepped a billion times a
// second or blurred two billion times a step, plasma that would never go out, lines thicker
// than the terrain. Each value is held to its range with a log line, and the match goes on to
// its end.
#include "../weapons/WeapScriptFixture.h"

#include "common/commonTiming.h"
#include "core/math/trigTables.h"
#include "game/match/Game.h"
#include "game/match/gameGlobals.h"
#include "game/match/gameRandom.h"
#include "game/settings/localSettings.h"
#include "game/tanks/Player.h"
#include "graphics/images/Image.h"
#include "objects/weaponObjects.h"
#include "platform/display/PixelFormat.h"
#include "weapons/triggers/triggers.h"
#include "weapons/packs/weaponlist.h"
#include "weapons/packs/weaponpacks.h"

#include <filesystem>
#include <string>

namespace {

// A shell that glows in the fire layer along its trail and blows a small crater; the case's
// keys go into its section, its hooks into the pack's script.
std::string hostilePack(const std::string& luaFile, const std::string& shellKeys)
{
    return R"(Hostile
1
VERSION: 1.0
PACK_NUMBER: 1
LUA_FILE: )" + luaFile + R"(
BEGINROUND_LUA: hostileRound

WEAPON: Glowing Shell
{
    COST: 100
    TRIGGER: GLOWING_SHELL_FIRE
}

TRIGGER: GLOWING_SHELL_FIRE
{
    TIMEDELAY: 0
    COMMAND: GLOWING_SHELL
}

TRIGGER: GLOWING_SHELL_BLAST
{
    TIMEDELAY: 0
    COMMAND: GLOWING_BLAST
}

BULLET: GLOWING_SHELL
{
    DRAW_METHOD: BULLET_TRAIL
    DRAW_COLOR: 215
    DRAW_SIZE: 1
    TRAIL_LENGTH: 12
    GRAVITY_MODE: DOWN
    COLLISION_METHOD: HIT_TERRAIN
    EXPLOSION_TRIGGER: GLOWING_SHELL_BLAST
    BULLET_PLASMA_FLAG: TRUE
    BULLET_PLASMA_MODE: FIRE
    BULLET_PLASMA_ANIM: glow.bmp DONE
)" + shellKeys + R"(
}

EXPLOSION: GLOWING_BLAST
{
    RADIUS: 12
    DAMAGE: 10
    ERASE_TERRAIN_FLAG: TRUE
    DRAW_COLOR: 180
    EXPLOSION_SPEED: 100
}
DONE
)";
}

class HostilePackTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        initTrigTables();
        installGameScripting();
        installWeaponObjects();
        std::filesystem::create_directories(folders.Data("weapdata"));
        // The plasma frame: a hot 4 x 4 spot.
        Image glow;
        const PixelFormat eightBit = PixelFormat::Make(8, 0, 0, 0, 0);
        ASSERT_TRUE(glow.Create(4, 4, &eightBit));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                glow.pixels[y * glow.pitch + x] = 200;
        ASSERT_TRUE(glow.SaveBMP(folders.Data("weapdata/glow.bmp").c_str()));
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

    // The script host loads a file once, so each case has its own.
    void LoadPack(int index, const std::string& shellKeys, const std::string& script)
    {
        freeWeaponPacks();
        const std::string luaFile = "hostile" + std::to_string(index) + ".lua";
        WriteScript("weapdata/hostile.wep", hostilePack(luaFile, shellKeys));
        WriteScript("weapdata/" + luaFile, script);
        loadWeaponPacks("weapdata\\");
        ASSERT_EQ(totalWeapons(), 1);
    }

    // Both players are the computer with four shells each; the match is played in frames of
    // 4 ms at speed 100 until it is over or a bound far beyond a match's length is reached.
    static void PlayMatch()
    {
        resetPlayers();
        for (int i = 0; i < 2; ++i) {
            Player& player = playerRecord(i);
            player.type = PLAYER_COMPUTER;
            player.inventoryCount = 4;
            for (int32_t& weapon : player.inventory)
                weapon = 0;
        }
        seedGameRandomLocally();
        Game& game = getGame();
        game.Init();
        game.SetSpeedFactor(100);
        for (int frame = 0; frame < 20000 && game.GetPhase() != PHASE_GAME_OVER; ++frame) {
            getCommonFrameTimer().elapsed = 4;
            game.Update();
        }
    }
};

// A value beyond its range, given by the shell's section or by the pack's BEGINROUND hook, and
// the log line that holds it.
struct HostileValue {
    const char* what;
    const char* shellKeys;
    const char* roundHook;
    const char* logged;
};

const HostileValue kHostileValues[] = {
    {"plasma stepped a billion times a second", "", "setPlasmaFrameRate(0, 1e9)",
     "setPlasmaFrameRate: a rate of 1e+09 is outside 10..1000 and is held to 1000"},
    {"a plasma rate that is not a number", "", "setPlasmaFrameRate(0, 0/0)", "is held to 10\n"},
    {"two billion blur passes a step", "", "setPlasmaBurnRate(0, 2000000000)",
     "setPlasmaBurnRate: 2000000000 passes are outside 1..16 and are held to 16"},
    {"no blur pass, so the glow would never fade", "", "setPlasmaBurnRate(0, 0)",
     "setPlasmaBurnRate: 0 passes are outside 1..16 and are held to 1"},
    {"a blur direction that puts no tile to sleep", "", "setPlasmaBurnDirection(0, 9)",
     "setPlasmaBurnDirection: there is no direction 9 (1..5); the layer keeps its own"},
    {"a trail and a burnt background trail as thick as the int range", "DRAW_SIZE: 2147483647\n    DIM_TRAIL_LEVEL: 100",
     "", "DRAW_SIZE: 2147483647 lies outside 0 .. 32; it is taken as 32"},
    {"a script that makes the trail that thick in flight", "DIM_TRAIL_LEVEL: 100\n    DO_LUA: hostileThick", "", ""},
};

class HostileValueTest : public HostilePackTest, public ::testing::WithParamInterface<int> {};

TEST_P(HostileValueTest, IsHeldAndTheMatchPlaysToItsEnd)
{
    const HostileValue& c = kHostileValues[GetParam()];
    SCOPED_TRACE(c.what);
    const size_t start = MainLog().size();
    LoadPack(GetParam(), c.shellKeys,
             std::string("function hostileRound() ") + c.roundHook +
                 " end\nfunction hostileThick() self.m_bulletStruct.drawSize = 2147483647 end\n");
    PlayMatch();
    const std::string log = MainLog().substr(start);
    EXPECT_EQ(getGame().GetPhase(), PHASE_GAME_OVER);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log.substr(0, 4000);
    EXPECT_EQ(log.find("SCRIPTING ERROR"), std::string::npos) << ScriptLog();
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileValueTest,
                         ::testing::Range(0, int(sizeof kHostileValues / sizeof kHostileValues[0])));

} // namespace

namespace {

// A hook that never returns is stopped by the instruction budget. The scripts stay stopped for
// the rest of the match, the shot they were part of is dropped, and the match goes on to its
// end with game time running: nobody has to answer the error's dialog.
TEST_F(HostilePackTest, AScriptThatNeverReturnsStopsTheScriptsAndTheMatchGoesOn)
{
    const struct {
        const char* what;
        const char* shellKeys;
        const char* roundHook;
    } cases[] = {
        {"a round hook, before the first shot", "", "while true do end"},
        {"a shell's script in flight", "DO_LUA: hostileForever", ""},
    };
    int index = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t start = MainLog().size();
        LoadPack(index++, c.shellKeys,
                 std::string("function hostileRound() ") + c.roundHook +
                     " end\nfunction hostileForever() while true do end end\n");
        PlayMatch();
        const std::string log = MainLog().substr(start);
        EXPECT_EQ(getGame().GetPhase(), PHASE_GAME_OVER);
        EXPECT_FALSE(isCommonFrozen());
        EXPECT_NE(log.find("FUNCTION SCRIPTING ERROR IN"), std::string::npos) << log.substr(0, 4000);
        const std::string stopped = "the weapon scripts stopped after an error";
        EXPECT_NE(log.find(stopped), std::string::npos);
        EXPECT_EQ(log.find(stopped), log.rfind(stopped)) << "once a match";
        getGame().Terminate();
    }
}

} // namespace
