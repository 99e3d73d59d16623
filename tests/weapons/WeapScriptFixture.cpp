/*
 * Helpers that carry values between tests and the script host: they evaluate expressions, write
 * scrambled script files and read variables of an object's environment as text.
 */
#include "WeapScriptFixture.h"

#include "core/formats/descramble.h"

#include <lauxlib.h>
#include <lua.h>

std::string WeapScriptTest::Eval(const std::string& expression)
{
    std::string source = "__result = tostring(" + expression + ")";
    EXPECT_EQ(Run(source, "eval"), WEAPSCRIPT_OK) << ScriptLog();
    // Run executes in GlobalENV, so the result is looked up there and not among the state's own
    // globals.
    lua_getglobal(L(), "GlobalENV");
    lua_getfield(L(), -1, "__result");
    std::string value = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "(none)";
    lua_pop(L(), 2);
    return value;
}

void WeapScriptTest::WriteScript(const std::string& name, const std::string& source)
{
    std::string bytes = source;
    scrambleBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    writeTextFile(folders.Data(name), bytes);
}

std::string WeapScriptTest::Field(uint32_t serial, const char* name)
{
    lua_getglobal(L(), "ObjectENVTable");
    lua_rawgeti(L(), -1, serial);
    std::string value = "(no environment)";
    if (lua_istable(L(), -1)) {
        lua_getfield(L(), -1, name);
        value = luaL_tolstring(L(), -1, nullptr);
    }
    // Empties the whole stack, so a caller must not keep values on it across this call.
    lua_settop(L(), 0);
    return value;
}
