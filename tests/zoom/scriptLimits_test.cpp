// The bounds of the interface state. A document, and its scripts, can come with downloaded
// content: each attack on the game's time, memory, libraries or files ends in the error path
// of a failing handler, and the interface goes on.
#include "ZoomFixture.h"

namespace {

class ScriptLimitsTest : public ZoomTest {
protected:
    // Runs code as the handler of a fresh object: it must fail with the reason given, through
    // the path of any failing handler, and leave the state usable.
    void HandlerFails(const std::string& code, const std::string& why)
    {
        SCOPED_TRACE(code);
        zoom->Reset();
        DefineRecord();
        ASSERT_TRUE(LoadText(document("<OBJECT id=\"attacker\"><Scripts><OnGo><![CDATA[" + code +
                                      "]]></OnGo></Scripts></OBJECT>")))
            << Log();
        NewLog();
        EXPECT_FALSE(Object("attacker").SendEvent("OnGo", DispatchMode::UNICAST, 0, 0));
        const std::string log = NewLog();
        EXPECT_NE(log.find(why), std::string::npos) << log;
        EXPECT_NE(log.find("** LUA: ALL SCRIPTING IS NOW SUSPENDED **"), std::string::npos) << log;
        EXPECT_TRUE(zoom->IsScriptingSuspended());
        EXPECT_LE(zoom->LuaMemoryInUse(), Zoom::LUA_MEMORY_CAP);
        EXPECT_EQ(Run("record('still here')"), ZOOM_RUN_OK) << "the host's own runs go on";
        EXPECT_EQ(Seen(), "still here");
    }
};

const char* const kBudgetSpent = "the script ran 10000000 instructions without returning";

TEST_F(ScriptLimitsTest, RunawayHandlersStopWithinTheirBudget)
{
    const struct {
        const char* code;
        const char* why;
    } cases[] = {
        {"while true do end", kBudgetSpent},
        {"while true do pcall(function() while true do end end) end", kBudgetSpent},
        {"xpcall(error, function() while true do end end)", kBudgetSpent},
        {"local s = '' for i = 1, 25 do s = s .. 'a' end "
         "local p = '' for i = 1, 24 do p = p .. 'a-' end string.find(s, p .. 'b')",
         "pattern matching ran out of its steps"},
        {"local s = 'x' while true do s = s .. s end", "not enough memory"},
        {"declare('t', {}) local i = 0 while true do i = i + 1 t[i] = {i} end", "not enough memory"},
    };
    for (const auto& c : cases)
        HandlerFails(c.code, c.why);
}

TEST_F(ScriptLimitsTest, ADocumentCannotChangeTheLibrariesOfTheOthers)
{
    const struct {
        const char* change;
        const char* refusal;
    } cases[] = {
        {"math.floor = function() return 0 end", "read-only table math (field floor)"},
        {"string.upper = nil", "read-only table string (field upper)"},
        {"table.extra = 1", "read-only table table (field extra)"},
        {"os.time = nil", "read-only table os (field time)"},
        {"keymap.CP_A = 0", "read-only table keymap (field CP_A)"},
    };
    for (const auto& c : cases)
        HandlerFails(c.change, std::string("attempt to change the ") + c.refusal);
    zoom->Reset();
    EXPECT_EQ(Eval("math.floor(2.5) .. ('abc'):upper() .. keymap.CP_A .. #table.pack(1, 2)"), "2ABC652");
}

TEST_F(ScriptLimitsTest, SoundsAreLoadedOnlyFromTheResourceFolder)
{
    for (const char* call : {"loadmod('/etc/passwd')", "loadmod('/dev/zero')", "loadwave('../outside.wav')",
                             "loadmod('music\\\\..\\\\..\\\\x.ogg')", "loadwave(':..:x.wav')"})
        HandlerFails(call, "leaves the resource folder");
    zoom->Reset();
    // A contained name is looked for as before; a missing file is no error of the script.
    EXPECT_EQ(Eval("loadmod('music/missing.ogg')"), "true");
    EXPECT_FALSE(zoom->IsScriptingSuspended());
}

} // namespace
