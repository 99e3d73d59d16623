/*
 * Drives tweens from Lua through the registered Tween type: starting and updating them, saving and
 * restoring them as text, and refusing wrong arguments. Each test gets a fresh state, but globals
 * last from one Eval to the next, so later snippets build on earlier ones.
 */
#include "lua/core/tweenScripting.h"

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lualib.h>

#include <string>

namespace {

class TweenScriptingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        registerTweenScripting(L);
    }
    void TearDown() override { lua_close(L); }

    std::string Eval(const char* code)
    {
        if (luaL_dostring(L, code) != LUA_OK) {
            // The text is copied before the pop, after which Lua may free it.
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::string value = luaL_tolstring(L, -1, nullptr);
        lua_settop(L, 0);
        return value;
    }

    lua_State* L = nullptr;
};

TEST_F(TweenScriptingTest, ScriptsDriveTheirOwnValue)
{
    // A quarter of the 2 units has passed, so the value is a quarter of the way from 0 to 10.
    EXPECT_EQ(Eval("t = Tween() t:Start(0, 10, 2) t:Update(0.5) return t:GetValue()"), "2.5");
    EXPECT_EQ(Eval("t:Update(1.5) return tostring(t.m_value) .. ' ' .. tostring(t:IsFinished())"), "10.0 true");
    // Four updates of 0.5 fill the whole duration. With the last argument true the tween is back
    // at 0 and still moving, where the one above had finished at 10.
    EXPECT_EQ(Eval("t = Tween() t:Start(0, 10, 2, 0, true) for i = 1, 4 do t:Update(0.5) end "
                   "return t.m_value .. ' ' .. tostring(t:IsMoving())"),
              "0.0 true");
    EXPECT_EQ(Eval("return t:GetTweenName(41) .. ' ' .. t:SetByTweenName('inquad')"), "BEZIER 1");
    EXPECT_EQ(Eval("t.m_amplitude = 3 return t.m_amplitude"), "3.0");
}

TEST_F(TweenScriptingTest, TextFormRoundTrips)
{
    // One of 4 units has passed between 1 and 5, giving 1 + 4 / 4 = 2, the value the restored copy
    // must show.
    EXPECT_EQ(Eval("a = Tween() a:Start(1, 5, 4) a:Update(1) text = a:Serialize() return text:sub(1, 5)"), "TWEEN");
    EXPECT_EQ(Eval("b = Tween() return tostring(b:Deserialize(text)) .. ' ' .. b:GetValue()"), "true 2.0");
    EXPECT_EQ(Eval("return b:Deserialize('nonsense')"), "false");
}

TEST_F(TweenScriptingTest, WrongArgumentsAreScriptErrors)
{
    std::string error = Eval("t = Tween() t:Start(0, 'ten', 2)");
    EXPECT_NE(error.find("No matching overload found, candidates:"), std::string::npos) << error;
    EXPECT_NE(Eval("Tween():Start(0, 1)").find("Tween:Start(Tween, number, number, number, number, boolean"),
              std::string::npos);
}

} // namespace
