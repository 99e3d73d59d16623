/*
 * Sets up and clears a weapon host with the real object classes, and gives tests short ways to
 * define and run triggers. Scripts report through note, whose texts are collected in one list
 * shared by the whole class, so SetUp must empty it for each test.
 */
#include "ObjectClassTest.h"

#include "objects/weaponObjects.h"
#include "weapons/script/weapextensions.h"

std::vector<std::string> ObjectClassTest::notes;

void ObjectClassTest::SetUp()
{
    notes.clear();
    installWeaponObjects();
    WeapScriptTest::SetUp();
    Bind("note", [](std::string text) { notes.push_back(text); });
}

void ObjectClassTest::TearDown()
{
    // Live objects go first, then the triggers, and the records last, because objects and trigger
    // commands keep pointers to records. A class may lack either function.
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
        if (auto clear = getActionClass(kind).clear)
            clear();
    ResetTriggers();
    freeTriggers();
    for (int kind = ACTION_BULLET; kind <= ACTION_DEBRIS; ++kind)
        if (auto freeConfigs = getActionClass(kind).freeConfigs)
            freeConfigs();
    weapScriptExtensions() = WeapScriptExtensions{};
    WeapScriptTest::TearDown();
}

void ObjectClassTest::DefineTrigger(const char* name, const std::string& body)
{
    loadTriggerConfig(body.c_str(), name);
    // Commands refer to their actions by name, so those actions should be read before the trigger
    // is defined.
    resolveTriggerCommands();
}

void ObjectClassTest::NoteTrigger(const char* name)
{
    const std::string function = std::string("note_") + name;
    ASSERT_EQ(Run("function " + function + "() note('" + name + "') end"), WEAPSCRIPT_OK) << ScriptLog();
    DefineTrigger(name, "{\n TIMEDELAY: 0\n LUA: " + function + "\n}\nTRIGGER: NEXT");
}

void ObjectClassTest::RunTriggers()
{
    // The bound ends the loop even if triggers keep starting one another.
    for (int i = 0; i < 1000 && triggersActive(); ++i)
        DoTriggers(4);
}
