/*
 * Feeds trigger sections as text to the reader, launches them by name and steps them, then checks
 * what came out: parsed commands, recorded shell launches, sounds, log lines and script results. A
 * test goes through Define(), which reads and resolves a section, Launch(), which only queues the
 * trigger, and Step(), which runs it. Shells end in recordLaunch() and sounds in a recording
 * engine, so no real game or audio device takes part. The launch list and the step counter are
 * shared by all tests and are reset in SetUp().
 */
#include "WeapScriptFixture.h"

#include "weapons/script/objectenv.h"
#include "weapons/triggers/triggergame.h"
#include "weapons/triggers/triggers.h"

#include "common/sound/SoundCache.h"
#include "platform/audio/AudioPlayback.h"
#include "support/RecordingSfxEngine.h"

#include <lauxlib.h>
#include <lua.h>

#include <string>
#include <vector>

namespace {

// One shell launch with the arguments it was called with and the step it fell in, so that tests
// can check timing as well as values.
struct Launch {
    int step;
    void* record;
    int tank;
    uint32_t parent;
    double x, y, x2, y2, angle, power, ax, bx, cx, dx;
};

// These live outside the fixture because recordLaunch() is a free function. Inside TriggerTest the
// name Launch means the member function, so tests reach the struct through auto or through this
// vector.
std::vector<Launch> launches;
int currentStep = 0;
// Only the addresses of the two records matter: they show which action a name was resolved to. The
// numbers in them are not read.
int shellRecord = 1;
int sparkRecord = 2;

void recordLaunch(int tank, void* record, uint32_t parent, double x, double y, double x2, double y2, double angle,
                  double power, double ax, double bx, double cx, double dx)
{
    launches.push_back({currentStep, record, tank, parent, x, y, x2, y2, angle, power, ax, bx, cx, dx});
}

class TriggerTest : public WeapScriptTest {
protected:
    void SetUp() override
    {
        WeapScriptTest::SetUp();
        launches.clear();
        // Sounds play through a recording engine; the cache forgets what an earlier test loaded.
        getSoundCache().CacheFreeAll();
        auto engine = std::make_unique<RecordingSfxEngine>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. The
        // audio playback owns the engine from then on.
        sfx = engine.get();
        AudioPlayback::sharedInstance().setSfxEngine(std::move(engine));
        currentStep = 0;
        // The class gets its launcher and the name SHELL its record before any section is defined,
        // since Define() resolves command names at once.
        setActionClass(ACTION_BULLET, {recordLaunch, nullptr});
        addAction("SHELL", &shellRecord, ACTION_BULLET);
    }
    void TearDown() override
    {
        // Running Triggers hold script environments, so they are ended and their definitions freed
        // before the base fixture is torn down. Clearing the action class and the game links keeps
        // one test's launcher from serving the next.
        ResetTriggers();
        freeTriggers();
        setActionClass(ACTION_BULLET, {});
        triggerGameLinks() = TriggerGameLinks{};
        WeapScriptTest::TearDown();
    }

    // Reads the section (body with braces), then resolves the commands as the pack loader does.
    void Define(const char* name, const std::string& body)
    {
        loadTriggerConfig(body.c_str(), name);
        // Until this call a command knows its action only by name. Actions and triggers that a
        // section names should therefore be defined first, while a trigger may name itself,
        // because it has been read by now.
        resolveTriggerCommands();
    }
    void Launch(const char* name, uint32_t parent = 0)
    {
        // The tests rely on these start values: x 10, y 20, angle 45, power 300, tank 0 and AX to
        // DX as 1 to 4. A command that leaves a value alone passes it on, so an untouched BX
        // arrives as 2.
        launchTrigger(name, 10, 20, 45, 300, 0, REGISTERS{1, 2, 3, 4}, parent);
    }
    // The cache index of the trigger sound of that file.
    static int Sound(const char* file) { return getSoundCache().CacheFind((std::string("weapdata\\") + file).c_str()); }

    RecordingSfxEngine* sfx = nullptr;

    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            ++currentStep;
            // Each step takes 4 off a waiting delay, so after the command before it a delay of 10
            // runs three steps later and a delay of 4 runs one step later.
            DoTriggers(4);
        }
    }
};

TEST_F(TriggerTest, SectionsBecomeCommandLists)
{
    Define("T", R"({
        TIMEDELAY: 0
        COMMAND: SHELL
        TYPE: BULLET
        AX: SET 5
        AX: + 2
        LUA: onFire
        SOUND_EFFECT: boom.wav
        TIMEDELAY: 10 // a comment
        COMMAND: NONE
        TYPE: LIGHTNING
        SOUND_EFFECT: NONE
        LOOP 3
        ENDLOOP
        LOOP 3.5
        ENDLOOP
        LOOP AX
        ENDLOOP
        BOGUS
        IF AX > 1
        ELSE
        ENDIF
    }
    TRIGGER: NEXT)");
    TRIGGER_STRUCT* t = findTrigger("T");
    ASSERT_NE(t, nullptr);
    // Each TIMEDELAY, LOOP, ENDLOOP, IF, ELSE and ENDIF opens a command: two delays, three loops
    // with their ends and the three parts of the condition make 11. BOGUS adds none, and the text
    // after the closing brace is not read.
    ASSERT_EQ(t->commands.size(), 11u);
    const TRIGGER_COMMAND& first = *t->commands[0];
    EXPECT_EQ(first.kind, ACTION_BULLET);
    EXPECT_EQ(first.actionRecord, &shellRecord);
    EXPECT_EQ(first.label, "TRIGGER \"T\" (commandIndex=0 function=\"onFire\")");
    EXPECT_TRUE(first.hasSound);
    EXPECT_GE(first.sound, 0);
    EXPECT_EQ(first.sound, Sound("boom.wav"));
    // First line (expression 0), then AX as one line of two pairs, then nine empty lines.
    std::vector<float> program = {36, 38, 0, 0, 6, 5, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The two AX lines of the section end up in one program line in the order written: the pair
    // with the 5 comes before the pair with the 2.
    EXPECT_EQ(first.program, program);

    const TRIGGER_COMMAND& second = *t->commands[1];
    EXPECT_EQ(second.kind, ACTION_UNKNOWN) << "LIGHTNING is no TYPE: word";
    EXPECT_FALSE(second.hasSound);
    EXPECT_EQ(second.actionRecord, nullptr);

    // Only a whole number is kept as a constant. LOOP 3.5 and LOOP AX keep a program instead, to
    // be worked out when the loop is reached.
    EXPECT_TRUE(t->commands[2]->hasLoopConstant);
    EXPECT_EQ(t->commands[2]->loopConstant, 3);
    EXPECT_TRUE(t->commands[3]->program.empty()) << "a command without lines has no program";
    EXPECT_FALSE(t->commands[4]->hasLoopConstant);
    EXPECT_FALSE(t->commands[4]->program.empty());
    EXPECT_FALSE(t->commands[6]->hasLoopConstant);
    EXPECT_NE(MainLog().find("ERROR: T: Unknown trigger subcommand \"BOGUS\"\n"), std::string::npos);
    EXPECT_EQ(t->commands[8]->kind, ACTION_IF);

    Define("EMPTY", "{ }");
    ASSERT_NE(findTrigger("EMPTY"), nullptr);
    EXPECT_TRUE(findTrigger("EMPTY")->commands.empty());
}

TEST_F(TriggerTest, LaterDefinitionsReplaceEarlierOnes)
{
    // Triggers and other actions share one set of names, so this section hides the bullet SHELL
    // from SetUp(), and adding the bullet again hides the trigger in turn.
    Define("SHELL", "{ TIMEDELAY: 0 }");
    int kind = 0;
    EXPECT_EQ(findAction("SHELL", &kind), findTrigger("SHELL"));
    EXPECT_EQ(kind, ACTION_TRIGGER);
    addAction("SHELL", &shellRecord, ACTION_BULLET);
    EXPECT_EQ(findAction("SHELL", &kind), &shellRecord);
    EXPECT_EQ(kind, ACTION_BULLET);

    addAction("BOLT", &sparkRecord, ACTION_LIGHTNING);
    Define("T", "{ TIMEDELAY: 0\nCOMMAND: BOLT\nTYPE: LIGHTNING }");
    // The kind comes from the class of the action found by name: TYPE: LIGHTNING alone gives
    // ACTION_UNKNOWN, as the test of the command lists shows.
    EXPECT_EQ(findTrigger("T")->commands[0]->kind, ACTION_LIGHTNING);

    // 99 marks a kind that was not written: a lookup of NONE must leave the caller's value as it
    // was and log nothing.
    kind = 99;
    EXPECT_EQ(findAction("NONE", &kind), nullptr);
    EXPECT_EQ(kind, 99);
    EXPECT_EQ(MainLog().find("Unable to find action NONE"), std::string::npos);
    findAction("MISSING", &kind);
    EXPECT_NE(MainLog().find("ERROR: Unable to find action MISSING in"), std::string::npos);
}

TEST_F(TriggerTest, CommandsRunWhenTheirDelaysRunOut)
{
    Define("T", R"({
        TIMEDELAY: 0
        COMMAND: SHELL
        TIMEDELAY: 10
        COMMAND: SHELL
        XOFFSET: + 1
        TIMEDELAY: -3
        COMMAND: SHELL
        TIMEDELAY: 2
        COMMAND: SHELL
    })");
    Launch("T");
    EXPECT_TRUE(triggersActive());
    Step(6);
    // The time a command overshoots is carried to the next one. The second command runs with -2
    // left, the third adds -3 and gets -5, the fourth adds 2 and gets -3, so all three run in step
    // 4.
    ASSERT_EQ(launches.size(), 4u);
    EXPECT_EQ(launches[0].step, 1);
    EXPECT_EQ(launches[1].step, 4) << "time left 10, 6, 2, -2";
    EXPECT_EQ(launches[2].step, 4) << "a negative delay runs at once";
    EXPECT_EQ(launches[3].step, 4) << "-2 - 3 + 2 leaves -3: the shortened wait is already over";
    EXPECT_EQ(launches[1].x, 11);
    EXPECT_EQ(launches[0].tank, 0);
    EXPECT_EQ(launches[0].angle, 45);
    EXPECT_EQ(launches[0].power, 300);
    EXPECT_EQ(launches[0].ax, 1);
    EXPECT_EQ(launches[0].dx, 4);
    EXPECT_NE(launches[0].parent, 0u) << "the trigger's environment is the parent of what it launches";
    EXPECT_FALSE(triggersActive());
}

TEST_F(TriggerTest, LoopsAndConditions)
{
    Define("T", R"({
        LOOP 3
        TIMEDELAY: 0
        COMMAND: SHELL
        AX: LOOP_COUNT
        ENDLOOP
        LOOP 0
        TIMEDELAY: 0
        COMMAND: SHELL
        ENDLOOP
        LOOP -2
        TIMEDELAY: 0
        COMMAND: SHELL
        BX: SET 7
        ENDLOOP
        IF AX == 2
        TIMEDELAY: 0
        COMMAND: SHELL
        BX: SET 1
        ELSE
        TIMEDELAY: 0
        COMMAND: SHELL
        BX: SET 2
        ENDIF
        IF 0
        IF 1
        TIMEDELAY: 0
        COMMAND: SHELL
        BX: SET 3
        ENDIF
        ELSE
        TIMEDELAY: 0
        COMMAND: SHELL
        BX: SET 4
        ENDIF
    })");
    Launch("T");
    Step();
    std::vector<double> ax, bx;
    for (const auto& l : launches) {
        ax.push_back(l.ax);
        bx.push_back(l.bx);
    }
    // Registers keep their value from command to command: the last pass of the first loop leaves
    // AX at 2, which makes the later IF true and shows in every launch after it. BX stays at its
    // start value 2 until the LOOP -2 body sets 7.
    EXPECT_EQ(ax, (std::vector<double>{0, 1, 2, 2, 2, 2})) << "LOOP_COUNT 0, 1, 2; LOOP 0 runs nothing";
    // The closing 4 shows that a skipped IF counts nested blocks: the ENDIF of the inner IF 1 must
    // not end the outer IF 0, whose ELSE then runs.
    EXPECT_EQ(bx, (std::vector<double>{2, 2, 2, 7, 1, 4})) << "a negative count runs once; ELSE branches";
    EXPECT_FALSE(triggersActive());
}

TEST_F(TriggerTest, LuaFunctionsInALoopSeeThePassTheyRunIn)
{
    ASSERT_EQ(Run("seen = '' "
                  "function count() setglobal('seen', getglobal('seen') .. string.format('%d', self:GetOP_LOOP_COUNT())) end"),
              WEAPSCRIPT_OK);
    Define("T", "{ LOOP 3\nTIMEDELAY: 0\nLUA: count\nENDLOOP\nTIMEDELAY: 0\nLUA: count\n}");
    Launch("T");
    Step();
    // The passes give 0, 1 and 2, and the last 0 comes from the command after the loop, where the
    // count is back to zero.
    EXPECT_EQ(Eval("seen"), "0120") << ScriptLog();
}

TEST_F(TriggerTest, BlocksThatAreNeverClosedSkipTheRest)
{
    // The third body takes the true branch, meets ELSE and looks for an ENDIF that is not there.
    // In each case the skip must stop at the end of the command list and finish the trigger
    // without a launch or a sound.
    for (const char* body : {"{ IF 0\nTIMEDELAY: 0\nCOMMAND: SHELL\nSOUND_EFFECT: boom.wav }",
                             "{ LOOP 0\nTIMEDELAY: 0\nCOMMAND: SHELL\nSOUND_EFFECT: boom.wav }",
                             "{ IF 1\nELSE\nTIMEDELAY: 0\nCOMMAND: SHELL\nSOUND_EFFECT: boom.wav }"}) {
        Define("OPEN", body);
        Launch("OPEN");
        Step();
        EXPECT_TRUE(launches.empty()) << body;
        EXPECT_TRUE(sfx->plays.empty()) << body;
        EXPECT_FALSE(triggersActive()) << body;
    }
    Define("STRAY", "{ TIMEDELAY: 0\nCOMMAND: SHELL\nENDLOOP\nTIMEDELAY: 0\nCOMMAND: SHELL\n}");
    Launch("STRAY");
    Step();
    EXPECT_EQ(launches.size(), 2u) << "an ENDLOOP without a loop closes nothing";
}

TEST_F(TriggerTest, LuaFunctionsSeeTheirTriggerAndTriggersInheritEnvironments)
{
    // A command's Lua function runs before its action, so parentFn can set fuse and the position
    // that CHILD starts with. childFn then adds 7 and a loop count of 0, as it runs outside a
    // loop, and the shell gets 7 in AX.
    ASSERT_EQ(Run("function parentFn() declare('fuse', 7) self.m_x = 50 end "
                  "function childFn() self.m_ax = fuse + self:GetOP_LOOP_COUNT() end "
                  "function stop() self.m_mode = 1 end"),
              WEAPSCRIPT_OK);
    Define("CHILD", "{ TIMEDELAY: 0\nCOMMAND: SHELL\nLUA: childFn\n}");
    Define("PARENT", R"({
        TIMEDELAY: 0
        LUA: parentFn
        COMMAND: CHILD
        TYPE: TRIGGER
        TIMEDELAY: 0
        COMMAND: NONE
        LUA: stop
        SOUND_EFFECT: boom.wav
        TIMEDELAY: 0
        COMMAND: SHELL
    })");
    Launch("PARENT");
    Step();
    EXPECT_FALSE(host().IsSuspended()) << ScriptLog();
    ASSERT_EQ(launches.size(), 1u) << "stop ended the parent before its last command";
    EXPECT_EQ(launches[0].ax, 7) << "the child's environment is a copy of the parent's";
    EXPECT_EQ(launches[0].x, 50) << "the child starts at the parent's position";
    // The sound belongs to the very command whose function set m_mode to 1, so that command is
    // still completed before the parent ends.
    EXPECT_EQ(sfx->loads, std::vector<std::string>{"weapdata/boom.wav"}) << "a NONE command still plays its sound";
    EXPECT_EQ(sfx->plays.size(), 1u);
    EXPECT_FALSE(triggersActive());
}

TEST_F(TriggerTest, FinishedTriggersAreDeadToScripts)
{
    // A C function is used because lua_setglobal writes to the real globals, whatever environment
    // the calling Lua function has. The luaL_dostring chunks below read keptTrigger from there.
    lua_pushcfunction(L(), [](lua_State* L) -> int {
        lua_pushvalue(L, 1);
        lua_setglobal(L, "keptTrigger");
        return 0;
    });
    lua_setglobal(L(), "keep");
    // Trigger functions find names through GlobalENV, so keep has to be put there as well as among
    // the real globals.
    lua_getglobal(L(), "GlobalENV");
    lua_getglobal(L(), "keep");
    lua_setfield(L(), -2, "keep");
    lua_pop(L(), 1);
    ASSERT_EQ(Run("function grab() keep(self) end"), WEAPSCRIPT_OK);
    Define("T", "{ TIMEDELAY: 0\nLUA: grab\nTIMEDELAY: 4\nCOMMAND: NONE\n}");
    Launch("T");
    Step();
    EXPECT_EQ(luaL_dostring(L(), "return keptTrigger.m_x"), LUA_OK) << "alive while it runs";
    lua_settop(L(), 0);
    Step();
    ASSERT_FALSE(triggersActive());
    // This has to be an ASSERT: the next line reads the error message from the top of the stack,
    // which is only there when the chunk failed.
    ASSERT_NE(luaL_dostring(L(), "return keptTrigger.m_x"), LUA_OK);
    EXPECT_NE(std::string(lua_tostring(L(), -1)).find("Trigger that no longer exists"), std::string::npos);
    lua_settop(L(), 0);
}

TEST_F(TriggerTest, SoundNamesStayInsideTheDataFolder)
{
    Define("T", "{ TIMEDELAY: 0\nSOUND_EFFECT: ../../secret.wav\nTIMEDELAY: 0\nSOUND_EFFECT: " +
                    std::string(300, 'n') + "\n}");
    EXPECT_FALSE(findTrigger("T")->commands[0]->hasSound);
    EXPECT_FALSE(findTrigger("T")->commands[1]->hasSound) << "a name the cache refuses";
    Launch("T");
    Step();
    EXPECT_TRUE(sfx->plays.empty());
}

TEST_F(TriggerTest, RunawayTriggersAreCutOff)
{
    // Each of these would run without end inside one step.
    Define("FOREVER", "{ LOOP 2000000000\nTIMEDELAY: 0\nCOMMAND: NONE\nENDLOOP }");
    Launch("FOREVER");
    Step();
    // The loop count fits an int, so it is the bound of 10000 commands that ends this trigger and
    // not an overflow.
    EXPECT_FALSE(triggersActive());
    EXPECT_NE(MainLog().find("ERROR: Trigger FOREVER ran 10000 commands in one step and was ended"),
              std::string::npos);

    // Launches make script environments and count as ten commands each: a trigger that
    // launches itself uses up the step's work after a thousand launches.
    Define("AGAIN", "{ TIMEDELAY: 0\nCOMMAND: AGAIN\nTYPE: TRIGGER }");
    Launch("AGAIN");
    Step();
    EXPECT_FALSE(triggersActive());
    EXPECT_NE(MainLog().find("ERROR: Triggers ran more than 10000 commands' work in one step; the Triggers still "
                             "running were ended"),
              std::string::npos);

    // Triggers that each keep within their own bound share the work of the step: the second
    // finds it used up, and the one waiting behind it ends too.
    Define("LATE", "{ TIMEDELAY: 8\nCOMMAND: SHELL }");
    Launch("FOREVER");
    Launch("FOREVER");
    Launch("LATE");
    // LATE waits 8 and a step takes off only 4, so it would still be active after this step had
    // the spent budget not ended it as well.
    Step();
    EXPECT_FALSE(triggersActive());
    EXPECT_TRUE(launches.empty());

    // Launched before the step, plain Triggers are bounded by their number.
    Define("ONCE", "{ TIMEDELAY: 0\nCOMMAND: NONE }");
    // The <= launches one trigger more than the bound. Some 4000 triggers of one command each stay
    // well below 10000 commands, so only the limit on their number can end them.
    for (int i = 0; i <= MAX_TRIGGER_RUNS_PER_STEP; ++i)
        Launch("ONCE");
    Step();
    EXPECT_FALSE(triggersActive());
    EXPECT_NE(MainLog().find("ERROR: more than 4000 Triggers ran in one step"), std::string::npos);
}

TEST_F(TriggerTest, DelaysAndCountsOutOfRangeSaturate)
{
    Define("LATE", "{ TIMEDELAY: 3000000000\nCOMMAND: SHELL }");
    Define("NEVER", "{ TIMEDELAY: 0\nCOMMAND: SHELL\nTIMEDELAY: 1/0\nCOMMAND: SHELL }");
    Launch("LATE");
    Launch("NEVER");
    Step(3);
    // The one launch is NEVER's first command. LATE's delay is above 2147483647 and 1/0 is
    // infinite, and a conversion that wrapped to a negative number would have run both at once.
    EXPECT_EQ(launches.size(), 1u) << "a delay beyond the int range waits instead of running at once";
    EXPECT_TRUE(triggersActive());
    ResetTriggers();

    launches.clear();
    Define("COUNTS", R"({
        LOOP 0/0
        TIMEDELAY: 0
        COMMAND: SHELL
        ENDLOOP
        LOOP 1e12
        TIMEDELAY: 0
        COMMAND: NONE
        ENDLOOP
    })");
    Launch("COUNTS");
    Step();
    // Only the 0/0 loop holds a SHELL; the 1e12 loop runs NONE commands, so an empty list speaks
    // for the first loop alone.
    EXPECT_TRUE(launches.empty()) << "a count that is not a number runs the body never";
    EXPECT_NE(MainLog().find("ERROR: Trigger COUNTS ran 10000 commands"), std::string::npos)
        << "a huge count runs until the step's bound instead of wrapping round to a negative count";
}

TEST_F(TriggerTest, UnknownNamesAndResets)
{
    Launch("NONE");
    EXPECT_FALSE(triggersActive());
    EXPECT_EQ(MainLog().find("Unable to launch trigger"), std::string::npos);
    Launch("NOWHERE");
    EXPECT_NE(MainLog().find("Unable to launch trigger NOWHERE in"), std::string::npos);

    Define("EMPTY", "{ }");
    Launch("EMPTY");
    Step();
    EXPECT_FALSE(triggersActive()) << "a trigger without commands ends at once";

    Define("SLOW", "{ TIMEDELAY: 1000\nCOMMAND: SHELL }");
    Launch("SLOW");
    Launch("SLOW");
    lua_getglobal(L(), "ObjectENVTable");
    lua_len(L(), -1);
    lua_pop(L(), 2);
    ResetTriggers();
    EXPECT_FALSE(triggersActive());
    Launch("SLOW");
    freeTriggers();
    EXPECT_FALSE(triggersActive()) << "freeing the definitions ends the Triggers that run them";
    // 300 steps of 4 make 1200, past SLOW's delay of 1000, so a trigger that had survived would
    // have come due by now.
    Step(300);
    lua_getglobal(L(), "ObjectENVTable");
    lua_pushnil(L());
    // lua_next, started with nil, returns 0 only for an empty table, so no trigger environment is
    // left in it.
    EXPECT_EQ(lua_next(L(), -2), 0) << "reset triggers take their environments with them";
    lua_settop(L(), 0);
}

TEST_F(TriggerTest, SoundWalkVisitsEachTriggerOnce)
{
    Define("SELF", "{ TIMEDELAY: 0\nCOMMAND: SELF\nTYPE: TRIGGER\nSOUND_EFFECT: boom.wav }");
    // SELF launches itself, so a walk that did not remember the triggers it had visited would
    // never end. The walk loads the sound without playing it.
    cacheWeaponSounds("SELF");
    EXPECT_EQ(sfx->loads, std::vector<std::string>{"weapdata/boom.wav"});
    EXPECT_TRUE(sfx->plays.empty());
}

} // namespace
