// What the match keeps of what a weapon script hands it: every function and property of the
// weapon state that takes a text or a value of the script's own has a row saying where it
// goes, and those whose engine copy could grow are attacked until their bound stops them.
#include "../weapons/WeapScriptFixture.h"

#include "game/match/gameGlobals.h"
#include "objects/weaponObjects.h"
#include "support/formsTakingData.h"
#include "weapons/script/objectenv.h"

#include <map>
#include <string>

namespace {

// Adds the game's functions and the weapon objects to the script fixture, so that the forms listed
// from the state include those of a match.
class WeaponScriptDataTest : public WeapScriptTest {
protected:
    // The base set-up comes first, and the host is reset last, once both installs are in place.
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        installGameScripting();
        installWeaponObjects();
        host().Reset();
    }
};

// The first half builds a table of forms and compares it with those found in the state; the second
// half runs the rows that carry an attack. A new function or property that takes a text therefore
// needs a row here, and an attack too if its engine copy can grow.
TEST_F(WeaponScriptDataTest, WhatTheMatchKeepsOfWhatAScriptHandsItCounts)
{
    const char* const lookUp = "a name looked up during the call";
    const char* const record = "copied into a field of fixed size of the record";
    const char* const fixedList = "written into the object's list of fixed length, entry by entry";
    struct Row {
        // Lua statements for the body of a function; empty when the form keeps nothing that can
        // grow, and then nothing is run.
        std::string attack;
        // For a row without an attack this only explains; for one with an attack it is also the
        // text that the script log must contain.
        const char* why;
    };
    // Tweens the script keeps, each holding a curve of 2 MB outside the state.
    const std::string curve = "local c = ' ' for _ = 1, 21 do c = c .. c end c = '[0,0,1,1,1,1' .. c .. ']' ";
    // Both pieces are openings of Lua source. In `curve`, 21 doublings of one space give 2^21 =
    // 2,097,152 characters between the brackets. `keep` leaves its `while true` open, so each
    // attack must close it with its own `end`; storing every tween in `kept` stops the collector
    // from freeing them.
    const std::string keep = "local kept = {} while true do local t = Tween() ";
    // The keys must match the text of the forms letter for letter, argument types and spaces
    // included.
    const std::map<std::string, Row> rows = {
        {"getWeaponByName(string)", {"", lookUp}},
        {"getImagePosition(string)", {"", lookUp}},
        {"getSoundPosition(string)", {"", lookUp}},
        {"getSoundPositionWithSuffix(string)", {"", lookUp}},
        {"launchTrigger(string, number, number, number, number, number, REGISTERS, number)", {"", lookUp}},
        {"loadPlasmaPalette256(number, string)", {"", "a file name; the layer's palette has a fixed size"}},
        {"loadPlasmaAlphaMask256(number, string)", {"", "a file name; the layer's mask has a fixed size"}},
        {"setglobal(string, value)", {"", "kept in the state, whose allocator counts it"}},
        {"split(string, string)", {"", "kept in the state, whose allocator counts it"}},
        {"Tween:SetByTweenName(Tween, string)", {"", lookUp}},
        {"Tween:Start(Tween, number, number, number, number, boolean, boolean, number, number, number, string)",
         {curve + keep + "t:Start(0, 1, 1, 41, false, false, 0, 0, 0, c) kept[#kept + 1] = t end", "not enough memory"}},
        {"Tween:Deserialize(Tween, string)",
         {curve + keep + "t:Deserialize('TWEEN 1 1 0 0 0 1 BEZIER 0 0 1 1 1 1 0 1 ' .. c) kept[#kept + 1] = t end",
          "not enough memory"}},
        {"Tween.m_bezierCurveString = string",
         {curve + keep + "t.m_bezierCurveString = c kept[#kept + 1] = t end", "not enough memory"}},
        {"Bullet.m_trail = value", {"", fixedList}},
        {"Cruiser.m_trail = value", {"", fixedList}},
        {"DirtMover.m_lineList = value", {"", fixedList}},
        {"Explosion.m_colorArray = value", {"", fixedList}},
    };
    // The regular families are added by assignment, so a generated key equal to one above would
    // silently replace that row, attack included.
    std::map<std::string, Row> all = rows;
    // The names of the object lists' functions and records' fields, looked up or copied into
    // fields of fixed size.
    for (const char* list : {"Bullet", "Cruiser", "Debris", "Dirtball", "DirtMover", "DirtSlinger", "Explosion", "Fire",
                             "Fog", "JumpJets", "Lightning", "MagicWall", "Shrapnel", "SuperBall", "Tracer", "Zapper"})
        all[std::string("launch") + list +
            "(number, number, number, number, number, number, number, string, REGISTERS, number)"] = {"", lookUp};
    // "Bullet", for example, gives getBulletNamed(string, number) and totalBulletsNamed(string).
    for (const char* list : {"Bullet", "Cruiser", "Explosion", "Shrapnel"}) {
        all[std::string("get") + list + "Named(string, number)"] = {"", lookUp};
        all[std::string("total") + list + "sNamed(string)"] = {"", lookUp};
    }
    // Each name becomes a form of assignment: BULLET_STRUCT.name turns into "BULLET_STRUCT.name =
    // string".
    for (const char* field :
         {"BULLET_STRUCT.dropRiseDetonationTriggerName", "BULLET_STRUCT.bulletEmitterName",
          "BULLET_STRUCT.proximityTriggerName", "BULLET_STRUCT.explosionTriggerName",
          "BULLET_STRUCT.homingTargetObjectName", "BULLET_STRUCT.name", "BULLET_STRUCT.timedDetonationTriggerName",
          "BULLET_STRUCT.verticalVelocityTriggerName", "BULLET_STRUCT.bounceTriggerName",
          "BULLET_STRUCT.bounceEmitterName", "BULLET_STRUCT.repeatTriggerName", "CRUISER_STRUCT.name",
          "CRUISER_STRUCT.timeoutTriggerName", "CRUISER_STRUCT.proximityTriggerName",
          "CRUISER_STRUCT.explosionTriggerName", "CRUISER_STRUCT.cruiserEmitterName", "CRUISER_STRUCT.repeatTriggerName",
          "DEBRIS_STRUCT.name", "DIRTBALL_STRUCT.name", "DIRTMOVER_STRUCT.name", "DIRTSLINGER_STRUCT.name",
          "EXPLOSION_STRUCT.name", "FIRE_STRUCT.name", "FOG_STRUCT.name", "MAGICWALL_STRUCT.name",
          "MAGICWALL_STRUCT.emitterName", "LIGHTNING_STRUCT.name", "SHRAPNEL_STRUCT.name",
          "SHRAPNEL_STRUCT.emitterName", "SUPERBALL_STRUCT.name", "SUPERBALL_STRUCT.hitTriggerName",
          "TRACER_STRUCT.name", "TRACER_STRUCT.text", "ZAPPER_STRUCT.name", "ZAPPER_STRUCT.emitterName"})
        all[std::string(field) + " = string"] = {"", record};
    expectOneRowEach(formsTakingData(L()), all);

    for (const auto& [form, row] : all) {
        if (row.attack.empty())
            continue;
        SCOPED_TRACE(form);
        // Each attack starts from a reset host, since the one before left it suspended with its
        // memory nearly used up.
        host().Reset();
        // This only defines attack(), so it must succeed; the endless loop starts with the call
        // below.
        ASSERT_EQ(Run("function attack() " + row.attack + " end"), WEAPSCRIPT_OK) << ScriptLog();
        // The search below starts here, so a message from an earlier attack cannot satisfy it.
        const size_t before = ScriptLog().size();
        // The loop has no way out of its own: the call returns only because an allocation is
        // refused, and the error then suspends the host.
        RunObjectFunction(&host(), WEAPSCRIPT_SUSPENDING, Lua_CreateObjectENV(&host()), nullptr, "attack", "attack",
                          nullptr);
        EXPECT_TRUE(host().IsSuspended());
        EXPECT_NE(ScriptLog().find(row.why, before), std::string::npos) << ScriptLog().substr(before);
        // The message alone would not show that the curves were counted in time; the total must
        // also have stayed within the cap.
        EXPECT_LE(host().MemoryInUse(), WeapScript::MEMORY_CAP);
    }
}

} // namespace
