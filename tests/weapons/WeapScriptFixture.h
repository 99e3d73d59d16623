// A fresh weapon host over its own save and resource folders for each test.
#pragma once

#include "lua/LuaFunction.h"
#include "platform/cp_app.h"
#include "support/TempFolders.h"
#include "weapons/script/WeapScript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

class WeapScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::current_path(folders.Data());
        // A match runs in an active application; an inactive one pauses at its next step.
        cp_getAppDelegate().appActiveFlag = true;
        host().Init();
        host().SetConsole("weapscriptlog.txt", nullptr);
    }
    void TearDown() override { host().Shutdown(); }

    static WeapScript& host() { return getWeapScript(); }
    lua_State* L() const { return host().GetState(); }

    // Runs source text in GlobalENV, reporting only.
    int Run(const std::string& source, const char* label = "test")
    {
        return host().RunBuffer(WEAPSCRIPT_REPORT_ONLY, source.c_str(), int(source.size()), label, "GlobalENV");
    }
    // The value of a Lua expression evaluated in GlobalENV, as text.
    std::string Eval(const std::string& expression);
    std::string ScriptLog() const { return readTextFile(folders.Save("weapscriptlog.txt")); }
    std::string MainLog() const { return readTextFile(folders.Save("log.txt")); }
    // Writes a scrambled data file under the resource folder.
    void WriteScript(const std::string& name, const std::string& source);
    // A variable of the object environment of serial, as text.
    std::string Field(uint32_t serial, const char* name);
    // Makes a C++ function visible to scripts through the binding layer, as the weapon
    // globals are.
    template <class F>
    void Bind(const char* name, F f)
    {
        kvlua::def(L(), name, f);
        lua_getglobal(L(), "GlobalENV");
        lua_getglobal(L(), name);
        lua_setfield(L(), -2, name);
        lua_pop(L(), 1);
    }

    TempFolders folders;
};
