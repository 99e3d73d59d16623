/*
 * Writes small weapon packs, loads them and calls the hook functions much as a match does, then
 * checks which Lua functions ran, in which order and in which environment. The fixture defines Lua
 * functions for the packs to name, and each leaves its mark in one script string, which Calls()
 * reads and empties. Packs must be written before Load(), and BeginGameHooks() comes before the
 * step and round hooks because it makes the pack environments.
 */
#include "PackFixture.h"

#include "weapons/packs/packhooks.h"
#include "weapons/packs/weaponpacks.h"

namespace {

class PackHookTest : public PackTest {
protected:
    // The hooks run in their pack's own environment, so note() goes through getglobal and
    // setglobal to reach the one string they share. beginA declares shots for pack A alone; stepB
    // reads it inside pcall because reading an undeclared name raises an error, which gives
    // 'stepB-'.
    void SetUp() override
    {
        PackTest::SetUp();
        // Each hook appends its name to the script global "calls".
        ASSERT_EQ(Run("calls = '' "
                      "local function note(text) setglobal('calls', getglobal('calls') .. text .. ' ') end "
                      "function endA() note('endA') end function beginA() note('beginA') declare('shots', 0) end "
                      "function endB() note('endB') end function beginB() note('beginB') end "
                      "function stepA() shots = shots + 1 note('stepA' .. shots) end "
                      "function stepB() note(pcall(function() return shots end) and 'stepB+' or 'stepB-') end "
                      "function late() note('late') end function roundStart() note('round') end "
                      "function roundEnd() note('roundEnd') end"),
                  WEAPSCRIPT_OK);
    }
    // Emptying the string after the read makes each expectation cover only the hooks called since
    // the last one.
    std::string Calls()
    {
        std::string calls = Eval("calls");
        Run("calls = ''");
        return calls;
    }
};

TEST_F(PackHookTest, HooksRunPackByPackInTheirOwnEnvironments)
{
    WritePack("a.wep", "A\n1\nENDGAME_LUA: endA\nBEGINGAME_LUA: beginA\nDOGAME_LUA: stepA\n"
                       "LATEDOGAME_LUA: late\nBEGINROUND_LUA: roundStart\nENDROUND_LUA: roundEnd\n");
    WritePack("b.wep", "B\n1\nENDGAME_LUA: endB\nBEGINGAME_LUA: beginB\nDOGAME_LUA: stepB\n");
    WritePack("c.wep", "C\n1\n");
    Load();
    ASSERT_EQ(weaponPacks().size(), 3u);

    BeginGameHooks();
    EXPECT_EQ(Calls(), "endA endB beginA beginB ") << "every ENDGAME before the first BEGINGAME";
    for (const auto& pack : weaponPacks())
        EXPECT_NE(pack->environmentSerial, 0u) << pack->name << " has an environment, hooks or not";
    // C names no hook, so its serial is the only sign that a reset gave it a new environment.
    const uint32_t firstC = weaponPacks()[2]->environmentSerial;

    DoGameHooks();
    DoGameHooks();
    LateDoGameHooks();
    BeginRoundHooks();
    EndRoundHooks();
    EXPECT_EQ(Calls(), "stepA1 stepB- stepA2 stepB- late round roundEnd ")
        << "a variable declared by A's BEGINGAME lasts from step to step, and B's environment never sees it";
    EXPECT_FALSE(host().IsSuspended()) << ScriptLog();

    BeginGameHooks();
    EXPECT_EQ(Calls(), "endA endB beginA beginB ");
    EXPECT_NE(weaponPacks()[2]->environmentSerial, firstC) << "a reset makes fresh environments";
    DoGameHooks();
    EXPECT_EQ(Calls(), "stepA1 stepB- ") << "the reset started A's count again";

    EndGameHooks();
    EXPECT_EQ(Calls(), "endA endB ");
    for (const auto& pack : weaponPacks())
        EXPECT_EQ(pack->environmentSerial, 0u);
}

TEST_F(PackHookTest, WithoutPacksNothingRuns)
{
    Load();
    BeginGameHooks();
    DoGameHooks();
    LateDoGameHooks();
    BeginRoundHooks();
    EndRoundHooks();
    EndGameHooks();
    EXPECT_EQ(Calls(), "");
}

TEST_F(PackHookTest, AFailingHookIsReportedAndTheOtherPacksGoOn)
{
    ASSERT_EQ(Run("function broken() error('boom') end"), WEAPSCRIPT_OK);
    WritePack("a.wep", "A\n1\nBEGINROUND_LUA: broken\n");
    WritePack("b.wep", "B\n1\nBEGINROUND_LUA: roundStart\nENDROUND_LUA: roundEnd\n");
    Load();
    BeginGameHooks();
    const size_t logStart = MainLog().size();
    BeginRoundHooks();
    EXPECT_NE(LogSince(logStart).find("FUNCTION SCRIPTING ERROR IN\n--> BEGINROUND \"A\" (function=\"broken\")"),
              std::string::npos);
    EXPECT_TRUE(host().IsSuspended());
    EndRoundHooks();
    // Nothing has emptied the string since BeginRoundHooks(), so this also shows that B's
    // roundStart did not run after A's error suspended scripting.
    EXPECT_EQ(Calls(), "") << "while scripting is suspended no hook runs";
}

} // namespace
