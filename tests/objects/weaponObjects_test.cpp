/*
 * Exercises the shared weapon-object code through a small probe class that takes the bullet kind.
 * A config section becomes a record, a trigger, a script or a direct call launches a Probe from
 * it, and DoProbes moves it, runs its Lua hooks and removes it when its life is over. Scripts
 * report back through note, whose lines collect in a shared list, and reach live objects through
 * the bullet functions. Sections, triggers and probes live outside the fixture, so each test
 * starts from SetUp's installs and TearDown undoes them.
 */
#include "Probe.h"

#include "../weapons/WeapScriptFixture.h"

#include "objects/weaponObjects.h"
#include "weapons/triggers/triggers.h"
#include "weapons/script/weapextensions.h"

#include <string>
#include <vector>

namespace {

// Outlives a single test, so SetUp clears it. The bound function can reach it without a capture.
std::vector<std::string> notes;

class WeaponObjectTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        notes.clear();
        installWeaponObjects();
        installProbes();
        WeapScriptTest::SetUp();
        Bind("note", [](std::string text) { notes.push_back(text); });
    }
    void TearDown() override
    {
        ResetTriggers();
        freeTriggers();
        uninstallProbes();
        weapScriptExtensions() = WeapScriptExtensions{};
        WeapScriptTest::TearDown();
    }

    // Returns the registered record itself, not a copy, and checks that the name was filed under
    // the bullet kind. The check does not stop the test, so a caller that may get null has to test
    // for it.
    PROBE_STRUCT* Section(const char* name, const char* body)
    {
        loadProbeConfig(body, name);
        int kind = 0;
        auto* record = static_cast<PROBE_STRUCT*>(findAction(name, &kind));
        EXPECT_EQ(kind, ACTION_BULLET);
        return record;
    }
    // A trigger's COMMAND is a name that has to be resolved after loading, so tests define the
    // section it names first.
    void Define(const char* name, const std::string& body)
    {
        loadTriggerConfig(body.c_str(), name);
        resolveTriggerCommands();
    }
    // New probes join the end of the list, so the last index is the one just made. The pointer is
    // good only until that probe is removed or ResetProbes is called.
    Probe* Launch(PROBE_STRUCT* record, uint32_t parent = 0)
    {
        CreateProbe(1, record, parent, 10, 20, 0, 0, 0, 100, REGISTERS{1, 2, 3, 4});
        return getProbe(totalProbes() - 1);
    }
};

TEST_F(WeaponObjectTest, SectionsTakeTheirKeysAndSkipWhatTheyDoNotKnow)
{
    // Missing or unreadable values leave the defaults of 1, 1 and false. An unknown key does not
    // swallow the key after it, so DRAW_SIZE still gives 4 behind a bare BOGUS, and only
    // upper-case TRUE sets a flag.
    const struct {
        const char* body;
        int32_t drawSize;
        double scalar;
        bool sticky;
    } cases[] = {
        {"{ }", 1, 1, false},
        {"{ DRAW_SIZE: 3 BOGUS: 7 MOVEMENT_TIME_SCALAR: 2.5 STICKY: TRUE }", 3, 2.5, true},
        {"{ BOGUS: DRAW_SIZE: 4 }", 4, 1, false},
        {"{ STICKY: true }", 1, 1, false},
        {"{ DRAW_SIZE: abc MOVEMENT_TIME_SCALAR: inf }", 1, 1, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "P" + std::to_string(n++);
        const PROBE_STRUCT* record = Section(name.c_str(), c.body);
        ASSERT_NE(record, nullptr) << c.body;
        EXPECT_EQ(std::string(record->name), name);
        EXPECT_EQ(record->drawSize, c.drawSize) << c.body;
        EXPECT_EQ(record->movementTimeScalar, c.scalar) << c.body;
        EXPECT_EQ(record->stickyFlag, c.sticky) << c.body;
    }
    EXPECT_NE(MainLog().find("abc"), std::string::npos);

    const char* text = "{ DRAW_SIZE: 2 } NEXT: 1";
    // The loader returns the position just past the closing brace, so a caller can go on reading
    // the same text from there.
    EXPECT_STREQ(loadProbeConfig(text, "Q"), " NEXT: 1");
    const std::string longName(60, 'x');
    loadProbeConfig("{ DRAW_SIZE: 9 } ", longName.c_str());
    int kind = 0;
    // A 60-character name is not registered under its full length, so the lookup finds nothing.
    EXPECT_EQ(findAction(longName.c_str(), &kind), nullptr);
}

TEST_F(WeaponObjectTest, ObjectsLaunchFromTriggersRunTheirHooksAndLeave)
{
    ASSERT_EQ(Run(R"(
        function onInit() note("init " .. self.m_probeStruct.name) end
        function onBegin() note("begin") end
        function onDo() note("do " .. kwargs.deltaTime) end
        function onLate() note("late") end
        function onEnd() note("end") end
    )"), WEAPSCRIPT_OK) << ScriptLog();
    Section("SHELL", R"({ LIFE_TIME: 0.01 EXPLOSION_TRIGGER: AFTER
        INIT_LUA: onInit BEGIN_LUA: onBegin DO_LUA: onDo LATEDO_LUA: onLate END_LUA: onEnd })");
    // SHELL names AFTER as its end trigger before AFTER is defined, so that name cannot be bound
    // while the section loads.
    Define("FIRE", "{\n TIMEDELAY: 0\n COMMAND: SHELL\n TYPE: BULLET\n}\nTRIGGER: NEXT");
    Define("AFTER", "{\n TIMEDELAY: 1000\n}\nTRIGGER: NEXT");

    launchTrigger("FIRE", 100, 50, 0, 0, 1, REGISTERS{}, 0);
    DoTriggers(4);
    ASSERT_EQ(totalProbes(), 1);
    Probe* probe = getProbe(0);
    EXPECT_EQ(probe->m_x, 100);
    EXPECT_NE(probe->m_serialNumber, 0u);
    EXPECT_EQ(probe->m_doLuaDebugString,
              "PROBE \"SHELL\" (s/n=" + std::to_string(probe->m_serialNumber) + " function=\"onDo\")");
    // Draining the triggers here matters: the later triggersActive check can then be true only
    // because of AFTER, whose long delay keeps it waiting.
    while (triggersActive()) // the launching trigger leaves
        DoTriggers(4);

    // With a life of 0.01, steps of 0.004 reach 0.004, 0.008 and 0.012. The third step still runs
    // the do and late hooks before the end hook, as the expected notes show.
    for (int step = 0; step < 3; ++step)
        DoProbes(0.004);
    EXPECT_EQ(totalProbes(), 0);
    EXPECT_TRUE(triggersActive()) << "the end-of-life trigger runs";
    EXPECT_EQ(notes, (std::vector<std::string>{"init SHELL", "begin", "do 0.004", "late", "do 0.004", "late",
                                               "do 0.004", "late", "end"}));
}

TEST_F(WeaponObjectTest, ListFunctionsWalkTheLiveObjects)
{
    Section("A", "{ }");
    Section("B", "{ }");
    EXPECT_EQ(Eval("firstBullet()"), "false");
    EXPECT_EQ(Eval("currentBullet()"), "nil");
    EXPECT_EQ(Eval("getBullet(0)"), "nil");
    // NONE and MISSING launch nothing and raise no script error, so five calls leave three objects
    // in the order A, B, A.
    ASSERT_EQ(Run(R"(
        for _, name in ipairs({"A", "B", "A", "NONE", "MISSING"}) do
            launchBullet(1, 2, 0, 0, 0, 50, 0, name, REGISTERS(), 0)
        end
    )"), WEAPSCRIPT_OK) << ScriptLog();
    ASSERT_EQ(totalProbes(), 3);
    EXPECT_EQ(Eval("totalBullets()"), "3");
    const std::string first = std::to_string(getProbe(0)->m_serialNumber);
    const std::string third = std::to_string(getProbe(2)->m_serialNumber);
    // An index outside 0 to 2 falls back to the first object. The lookup by name does not: B with
    // index 1 gives nil, since there is only one B.
    for (const char* n : {"0", "5", "-1"})
        EXPECT_EQ(Eval(std::string("getBullet(") + n + ").m_serialNumber"), first) << n;
    EXPECT_EQ(Eval("getBullet(2).m_serialNumber"), third);
    EXPECT_EQ(Eval("totalBulletsNamed('A')"), "2");
    EXPECT_EQ(Eval("getBulletNamed('A', 1).m_serialNumber"), third);
    EXPECT_EQ(Eval("getBulletNamed('B', 1)"), "nil");
    EXPECT_EQ(Eval("bulletExists(" + third + ")"), "true");
    EXPECT_EQ(Eval("bulletExists(0)"), "false");
    EXPECT_EQ(Eval("bulletsActive()"), "true");

    // firstBullet sets the cursor and nextBullet moves it, so the body runs before the move. When
    // nextBullet fails the cursor stays on the last object, which the checks below rely on.
    ASSERT_EQ(Run("walked = {} if firstBullet() then repeat walked[#walked + 1] = currentBullet().m_serialNumber "
                  "until not nextBullet() end"),
              WEAPSCRIPT_OK);
    EXPECT_EQ(Eval("#walked"), "3");
    EXPECT_EQ(Eval("nextBullet()"), "false");
    EXPECT_EQ(Eval("currentBullet().m_serialNumber"), third);

    // A record copy belongs to its object alone.
    ASSERT_EQ(Run("getBullet(0).m_probeStruct.drawSize = 7"), WEAPSCRIPT_OK) << ScriptLog();
    EXPECT_EQ(getProbe(0)->m_probeStruct.drawSize, 7);
    EXPECT_EQ(getProbe(2)->m_probeStruct.drawSize, 1);
    int kind = 0;
    EXPECT_EQ(static_cast<PROBE_STRUCT*>(findAction("A", &kind))->drawSize, 1);
}

TEST_F(WeaponObjectTest, ScriptsThatKeepARemovedObjectGetALuaError)
{
    Section("A", "{ LIFE_TIME: 0.001 }");
    Launch(static_cast<PROBE_STRUCT*>(findAction("A", nullptr)));
    // kept is a Lua global, so it survives into the later Run calls, after the object itself has
    // gone.
    ASSERT_EQ(Run("kept = getBullet(0)"), WEAPSCRIPT_OK);
    EXPECT_EQ(Eval("kept.m_x"), "10.0");
    DoProbes(0.004);
    ASSERT_EQ(totalProbes(), 0);
    EXPECT_NE(Run("local x = kept.m_x"), WEAPSCRIPT_OK);
    // The pool slot taken again is another object to the scripts.
    Launch(static_cast<PROBE_STRUCT*>(findAction("A", nullptr)));
    // The handle is tied to the object it was taken from, not to the storage, so a new launch must
    // not bring it back to life.
    EXPECT_NE(Run("local x = kept.m_x"), WEAPSCRIPT_OK);
}

TEST_F(WeaponObjectTest, TheTimeScalarSplitsAStepIntoSubSteps)
{
    // The sub-steps are the scalar rounded up, but at least one, and together they cover the
    // scalar's share of the distance. So 2.5 gives three sub-steps over 2.5 steps of travel, 0
    // gives one that goes nowhere, and -2 gives one that moves backwards.
    const struct {
        const char* body;
        int subSteps;
        double distance; // in steps of vx x deltaTime
    } cases[] = {
        {"{ MOVEMENT_TIME_SCALAR: 2.5 LIFE_TIME: 9 }", 3, 2.5},
        {"{ MOVEMENT_TIME_SCALAR: 0.5 LIFE_TIME: 9 }", 1, 0.5},
        {"{ MOVEMENT_TIME_SCALAR: 0 LIFE_TIME: 9 }", 1, 0},
        {"{ MOVEMENT_TIME_SCALAR: -2 LIFE_TIME: 9 }", 1, -2},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "S" + std::to_string(n++);
        Probe* probe = Launch(Section(name.c_str(), c.body));
        // Speed is read before the step, so the expected distance does not depend on what the step
        // does to it.
        const double vx = probe->m_vx;
        DoProbes(0.004);
        EXPECT_EQ(probe->m_subSteps, c.subSteps) << c.body;
        EXPECT_NEAR(probe->m_x, 10 + vx * 0.004 * c.distance, 1e-9) << c.body;
        ResetProbes();
    }
}

TEST_F(WeaponObjectTest, HooksThatLaunchOrEndObjectsActWithinTheStep)
{
    ASSERT_EQ(Run(R"(
        function spawn() if totalBullets() == 1 then
            launchBullet(0, 0, 0, 0, 0, 0, 0, "CHILD", REGISTERS(), self.m_serialNumber)
        end end
        function ending() self.m_mode = 2 end
        function finish() self.m_mode = 0 end
    )"), WEAPSCRIPT_OK) << ScriptLog();
    Section("PARENT", "{ LIFE_TIME: 9 DO_LUA: spawn }");
    Section("CHILD", "{ LIFE_TIME: 9 }");
    Section("ENDING", "{ LIFE_TIME: 9 DO_LUA: ending EXPLOSION_TRIGGER: AFTER }");
    Section("FINISH", "{ LIFE_TIME: 9 DO_LUA: finish EXPLOSION_TRIGGER: AFTER }");
    Define("AFTER", "{\n TIMEDELAY: 1000\n}\nTRIGGER: NEXT");

    Launch(static_cast<PROBE_STRUCT*>(findAction("PARENT", nullptr)));
    DoProbes(0.004);
    ASSERT_EQ(totalProbes(), 2) << ScriptLog();
    EXPECT_EQ(getProbe(1)->m_subSteps, 1) << "the child moved in the step that launched it";
    // The child starts at x 0, so one move at 1.1 gives 0.0044. Staying at 0 would mean it waited
    // for the next step, and 0.0088 that it moved twice.
    EXPECT_NEAR(getProbe(1)->m_x, 1.1 * 0.004, 1e-12);
    ResetProbes();

    // FINISH has to run before ENDING, because the AFTER trigger that ENDING launches stays active
    // and would spoil the check that no trigger is waiting.
    Launch(static_cast<PROBE_STRUCT*>(findAction("FINISH", nullptr)));
    DoProbes(0.004);
    EXPECT_EQ(totalProbes(), 0);
    EXPECT_FALSE(triggersActive()) << "an object set to 0 ends without its trigger";

    Launch(static_cast<PROBE_STRUCT*>(findAction("ENDING", nullptr)));
    DoProbes(0.004);
    EXPECT_EQ(totalProbes(), 0);
    EXPECT_TRUE(triggersActive()) << "an object set to 2 launches its trigger";
}

} // namespace
