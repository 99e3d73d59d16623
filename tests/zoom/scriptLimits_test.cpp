// The bounds of the interface state. A document, and its scripts, can come with downloaded
// content: each attack on the game's time, memory, libraries or files ends in the error path
// of a failing handler, and the interface goes on.
#include "ZoomFixture.h"
#include "support/ProcessorAllowance.h"

#include "support/formsTakingData.h"

#include <lua.h>

#include <map>

namespace {

class ScriptLimitsTest : public ZoomTest {
protected:
    // Runs code as the handler of a fresh object: it must fail with the reason given, through
    // the path of any failing handler, and leave the state usable.
    void HandlerFails(const std::string& code, const std::string& why)
    {
        const ProcessorAllowance allowance(why);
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
const char* const kOutOfTime = "the script spent more than 2000 ms of processor time without returning";
const std::string kLongText = "local s = 'x' for _ = 1, 24 do s = s .. s end ";
const std::string kLongList = "local t = {} for i = 1, 1000000 do t[i] = i end ";
// The bound on attribute text is met in a few hundred texts of this size. Texts of a MiB meet
// it in fewer calls but not sooner: the bytes copied are the same, and in a sanitized build
// every copy past 128 KiB is a mapping of its own, made and unmade, which on a busy machine
// takes long enough to meet the scripts' time net before the bound.
const std::string kText64KiB = "local s = 'x' for _ = 1, 16 do s = s .. s end ";

TEST_F(ScriptLimitsTest, RunawayHandlersStopWithinTheirBudget)
{
    const struct {
        std::string code;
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
        // One instruction each, but the work grows with the text or the list they are handed.
        {kLongText + "while true do local u = s:upper() end", kBudgetSpent},
        {kLongList + "while true do table.insert(t, 1, 0) table.remove(t, 1) end", kBudgetSpent},
        {kLongText + "local copy = s:lower() while true do local same = s == copy end", kOutOfTime},
        // The instructions run before do not stretch the net.
        {"for _ = 1, 6000000 do end " + kLongText + "local copy = s:lower() while true do local same = s == copy end",
         kOutOfTime},
        // Nor do cheap steps between the costly ones, however many each comparison is given.
        {kLongText + "local copy = s:lower() while true do local same = s == copy for _ = 1, 2000 do end end",
         kOutOfTime},
    };
    for (const auto& c : cases)
        HandlerFails(c.code, c.why);
}

TEST_F(ScriptLimitsTest, WhatScriptsMakeOutsideTheirStateIsBounded)
{
    const struct {
        std::string code;
        const char* why;
    } cases[] = {
        // Each object costs its parent a little more to lay out: a loop of single objects
        // meets the clock before the count.
        {"while true do zoom:CreateObject('OBJECT') end", kOutOfTime},
        {"local tree = zoom:CreateObject('OBJECT') zoom:CreateObject('OBJECT', nil, tree) "
         "while true do zoom:SetParent(zoom:Instantiate(tree), tree) end",
         "Instantiate: the interface already holds "},
        {kText64KiB + "local o = zoom:CreateObject('OBJECT') "
                      "local i = 0 while true do i = i + 1 o:SetAttribute('a' .. i, s) end",
         "SetAttribute (a512): the attribute text of the interface would pass 33554432 bytes"},
        {kText64KiB + "local i = 0 while true do i = i + 1 zoom:CreateObject('OBJECT', nil, nil, {note = s}) end",
         "CreateObject: the attribute text of the interface would pass 33554432 bytes"},
        // The texts of declared attributes count as well: data, ids, a widget's text.
        {kText64KiB + "while true do zoom:CreateObject('OBJECT').data = s end",
         "SetAttribute (data): the attribute text of the interface would pass 33554432 bytes"},
        {kText64KiB + "local i = 0 while true do i = i + 1 zoom:CreateObject('OBJECT').id = s .. i end",
         "SetAttribute (id): the attribute text of the interface would pass 33554432 bytes"},
        {kText64KiB + "local i = 0 while true do i = i + 1 zoom:CreateObject('OBJECT', s .. i) end",
         "CreateObject: the attribute text of the interface would pass 33554432 bytes"},
        {kText64KiB + "while true do zoom:CreateObject('TEXT').text = s end",
         "SetAttribute (text): the attribute text of the interface would pass 33554432 bytes"},
        // Waiting events and alarms, and the alarm history, keep their texts.
        {kText64KiB + "while true do zoom:PostEvent('OnNothing', 'UNICAST', 0, 1000, {{'note', 'TEXT', s}}) end",
         "PostEvent: the texts of the waiting events and alarms would pass 8388608 bytes"},
        {kText64KiB + "while true do zoom:PostAlarm(s, 1000) end",
         "PostAlarm: the texts of the waiting events and alarms would pass 8388608 bytes"},
        {kText64KiB + "while true do zoom:SendAlarm(s) end",
         "SendAlarm: the texts of the waiting events and alarms would pass 8388608 bytes"},
    };
    for (const auto& c : cases) {
        HandlerFails(c.code, c.why);
        EXPECT_LE(zoom->ObjectCount(), Zoom::SCRIPT_OBJECT_LIMIT * 2 + 2);
        EXPECT_LE(zoom->CustomAttributeBytes(), Zoom::CUSTOM_ATTRIBUTE_TEXT_LIMIT);
    }
    // Text given back frees its share: the same attribute rewritten, more text in all than the
    // bound, never adds up.
    zoom->Reset();
    DefineRecord();
    ASSERT_TRUE(LoadText(document("<OBJECT id=\"keeper\"/>"))) << Log();
    EXPECT_EQ(Run(kText64KiB + "local o = zoom:LookUpById('keeper') "
                               "for i = 1, 600 do o:SetAttribute('note', s .. i) end record(#o:GetAttribute('note'))"),
              ZOOM_RUN_OK)
        << Log();
    EXPECT_EQ(Seen(), "65539");
    EXPECT_LT(zoom->CustomAttributeBytes(), size_t(2) << 16);

    // What one run keeps counts in the next: the bound holds across calls, and objects that
    // end give their share back.
    const std::string keep = kText64KiB + "for _ = 1, 300 do zoom:CreateObject('OBJECT', nil, 'keeper').data = s end";
    EXPECT_EQ(Run(keep), ZOOM_RUN_OK) << Log();
    NewLog();
    EXPECT_NE(Run(keep), ZOOM_RUN_OK);
    EXPECT_NE(NewLog().find("SetAttribute (data): the attribute text of the interface would pass"), std::string::npos);
    EXPECT_LE(zoom->CustomAttributeBytes(), Zoom::CUSTOM_ATTRIBUTE_TEXT_LIMIT);
    zoom->Reset();
    EXPECT_EQ(zoom->CustomAttributeBytes(), 0u);
}

// A Bezier curve of six numbers spread over 2 MB of text, which a tween keeps whole.
const std::string kCurve2MB = "local c = ' ' for _ = 1, 21 do c = c .. c end c = '[0,0,1,1,1,1' .. c .. ']' ";
// The attribute text of the interface filled to within 64 KiB of its bound.
const std::string kTextBoundAlmostFull = kText64KiB + "for _ = 1, 511 do zoom:CreateObject('OBJECT').data = s end ";

TEST_F(ScriptLimitsTest, WhatTheEngineKeepsOfWhatAScriptHandsItCounts)
{
    // Each function a script can hand a text or a value of its own, and what the engine keeps
    // of it beyond the call: either nothing (why), or an attack that keeps handing it more,
    // on ever new objects where one object keeps one copy, and the bound that stops it.
    struct Row {
        std::string attack;
        const char* why;
    };
    const char* const lookUp = "a name looked up during the call";
    const char* const inTheState = "kept in the state, whose allocator counts it";
    const Row textBound{kText64KiB + "local i = 0 while true do i = i + 1 zoom:CreateObject('OBJECT'):SetAttribute('a' .. i, s) end",
                        "SetAttribute (a512): the attribute text of the interface would pass"};
    const std::map<std::string, Row> rows = {
        {"loadmod(string)", {"", "a path in the resource folder, whose file's sound is kept"}},
        {"loadwave(string)", {"", "a path in the resource folder, whose file's sound is kept"}},
        {"setglobal(string, value)", {"", inTheState}},
        {"split(string, string)", {"", inTheState}},
        {"Tween:Deserialize(Tween, string)",
         {kCurve2MB + "local kept = {} while true do local t = Tween() "
                      "t:Deserialize('TWEEN 1 1 0 0 0 1 BEZIER 0 0 1 1 1 1 0 1 ' .. c) kept[#kept + 1] = t end",
          "not enough memory"}},
        {"Tween:SetByTweenName(Tween, string)", {"", lookUp}},
        {"Tween:Start(Tween, number, number, number, number, boolean, boolean, number, number, number, string)",
         {kCurve2MB + "local kept = {} while true do local t = Tween() t:Start(0, 1, 1, 41, false, false, 0, 0, 0, c) "
                      "kept[#kept + 1] = t end",
          "not enough memory"}},
        {"ZMouseArea:GetAcceptedButton(ZMouseArea, string)", {"", lookUp}},
        {"ZMouseArea:GetPressedButton(ZMouseArea, string)", {"", lookUp}},
        {"ZMouseArea:SetAcceptedButton(ZMouseArea, string, boolean)", {"", lookUp}},
        {"ZObject:FindAllByAttribute(ZObject, string, string, number, number)", {"", lookUp}},
        {"ZObject:FindAllByEventHandler(ZObject, string, number, number)", {"", lookUp}},
        {"ZObject:FindAllById(ZObject, string, number, number)", {"", lookUp}},
        {"ZObject:FindAllByTag(ZObject, string, number, number)", {"", lookUp}},
        {"ZObject:FindByAttribute(ZObject, string, string, number, number)", {"", lookUp}},
        {"ZObject:FindById(ZObject, string, number, number)", {"", lookUp}},
        {"ZObject:FindByTag(ZObject, string, number, number)", {"", lookUp}},
        {"ZObject:GetAttribute(ZObject, string)", {"", lookUp}},
        {"ZObject:IsAttribute(ZObject, string)", {"", lookUp}},
        {"ZObject:PostEvent(ZObject, string, string, number, number, value)",
         {kText64KiB + "while true do self:PostEvent('OnNothing', 'UNICAST', 0, 1000, {{'note', 'TEXT', s}}) end",
          "PostEvent: the texts of the waiting events and alarms would pass 8388608 bytes"}},
        {"ZObject:RemoveEventHandler(ZObject, string)", {"", lookUp}},
        {"ZObject:SendEvent(ZObject, string, string, number, value)",
         {"", "the event is delivered during the call; its handlers keep what they keep through these functions"}},
        {"ZObject:SetAttribute(ZObject, string, string)", textBound},
        {"ZObject:SetEventHandler(ZObject, string, value, value, value, value)",
         {kText64KiB + "local code = '--' .. s local o = zoom:CreateObject('OBJECT') "
                       "local i = 0 while true do i = i + 1 o:SetEventHandler('OnNothing' .. i, 'lua', '', '', code) end",
          "the attribute text of the interface would pass 33554432 bytes"}},
        {"ZScrollBar:GetAcceptedButton(ZScrollBar, string)", {"", lookUp}},
        {"ZScrollBar:GetPressedButton(ZScrollBar, string)", {"", lookUp}},
        {"ZScrollBar:SetAcceptedButton(ZScrollBar, string, boolean)", {"", lookUp}},
        {"ZScrollBar:TweenPositionTo(ZScrollBar, string, number, number)", {"", lookUp}},
        {"ZScrollBar:TweenPositionTo(ZScrollBar, string, number, number, number)", {"", lookUp}},
        {"ZScrollBar:TweenPositionTo(ZScrollBar, string, number, number, number, number)", {"", lookUp}},
        {"ZScrollBar:TweenPositionTo(ZScrollBar, string, number, number, number, number, number)", {"", lookUp}},
        {"ZScrollBar:TweenPositionTo(ZScrollBar, string, string, number, number, number, number, number)",
         {kCurve2MB + "while true do zoom:CreateObject('SCROLLBAR'):TweenPositionTo('BEZIER', c, 1, 100, 1, 1, 1) end",
          "not enough memory"}},
        {"ZTextEdit:InputGlyph(ZTextEdit, string)",
         {kTextBoundAlmostFull + "zoom:CreateObject('OBJECT').data = s:sub(1, 63400) "
                                 "local e = zoom:CreateObject('TEXTEDIT') while true do e:InputGlyph('x') end",
          "SetAttribute (text): the attribute text of the interface would pass"}},
        {"ZTextEdit:InsertTextBlock(ZTextEdit, number, string)",
         {kTextBoundAlmostFull + "local e = zoom:CreateObject('TEXTEDIT') while true do e:InsertTextBlock(0, s) end",
          "SetAttribute (text): the attribute text of the interface would pass"}},
        {"ZViewer:GetAcceptedButton(ZViewer, string)", {"", lookUp}},
        {"ZViewer:GetPressedButton(ZViewer, string)", {"", lookUp}},
        {"ZViewer:LinkHorizontalScrollBar(ZViewer, string)",
         {kText64KiB + "local i = 0 while true do i = i + 1 zoom:CreateObject('VIEWER'):LinkHorizontalScrollBar(s .. i) end",
          "SetAttribute (horizontalScrollBarId): the attribute text of the interface would pass"}},
        {"ZViewer:LinkVerticalScrollBar(ZViewer, string)",
         {kText64KiB + "local i = 0 while true do i = i + 1 zoom:CreateObject('VIEWER'):LinkVerticalScrollBar(s .. i) end",
          "SetAttribute (verticalScrollBarId): the attribute text of the interface would pass"}},
        {"ZViewer:SetAcceptedButton(ZViewer, string, boolean)", {"", lookUp}},
        {"ZViewer:TweenContentTo(ZViewer, number, number, number, number, number, string, number, number, number, "
         "string)",
         {kCurve2MB + "while true do zoom:CreateObject('VIEWER'):TweenContentTo(1, 1, 0, 0, 100, 'BEZIER', 1, 1, 1, c) end",
          "not enough memory"}},
        {"Zoom:CreateObject(Zoom, string, string, value, value)",
         {kText64KiB + "local i = 0 while true do i = i + 1 zoom:CreateObject('OBJECT', nil, nil, {note = s}) end",
          "CreateObject: the attribute text of the interface would pass 33554432 bytes"}},
        {"Zoom:DestroyObject(Zoom, value, number)", {"", "an object, or nil"}},
        {"Zoom:FindAllByAttribute(Zoom, string, string, number, number)", {"", lookUp}},
        {"Zoom:FindAllByEventHandler(Zoom, string, number, number)", {"", lookUp}},
        {"Zoom:FindAllById(Zoom, string, number, number)", {"", lookUp}},
        {"Zoom:FindAllByTag(Zoom, string, number, number)", {"", lookUp}},
        {"Zoom:FindByAttribute(Zoom, string, string, number, number)", {"", lookUp}},
        {"Zoom:FindById(Zoom, string, number, number)", {"", lookUp}},
        {"Zoom:FindByTag(Zoom, string, number, number)", {"", lookUp}},
        // A copy keeps the texts of the tree it copies.
        {"Zoom:Instantiate(Zoom, value, boolean, boolean)",
         {kText64KiB + "local tree = zoom:CreateObject('OBJECT') for i = 1, 16 do tree:SetAttribute('a' .. i, s) end "
                       "while true do zoom:Instantiate(tree) end",
          "Instantiate: the attribute text of the interface would pass 33554432 bytes"}},
        {"Zoom:LookUpAllByEventHandler(Zoom, string)", {"", lookUp}},
        {"Zoom:LookUpAllById(Zoom, string)", {"", lookUp}},
        {"Zoom:LookUpById(Zoom, string)", {"", lookUp}},
        {"Zoom:PostAlarm(Zoom, string, number, string, number)",
         {kText64KiB + "while true do zoom:PostAlarm(s, 1000) end",
          "PostAlarm: the texts of the waiting events and alarms would pass 8388608 bytes"}},
        {"Zoom:PostEvent(Zoom, string, string, number, number, value)",
         {kText64KiB + "while true do zoom:PostEvent('OnNothing', 'UNICAST', 0, 1000, {{'note', 'TEXT', s}}) end",
          "PostEvent: the texts of the waiting events and alarms would pass 8388608 bytes"}},
        {"Zoom:SendAlarm(Zoom, string, string, number)",
         {kText64KiB + "while true do zoom:SendAlarm(s) end",
          "SendAlarm: the texts of the waiting events and alarms would pass 8388608 bytes"}},
        {"Zoom:SendEvent(Zoom, string, string, number, value)",
         {"", "the event is delivered during the call; its handlers keep what they keep through these functions"}},
        {"Zoom:SetParent(Zoom, value, value, boolean)", {"", "objects"}},
    };
    std::vector<std::string> functions;
    for (const std::string& form : formsTakingData(zoom->GetLuaState()))
        if (form.find(" = ") == std::string::npos)
            functions.push_back(form);
    expectOneRowEach(functions, rows);
    for (const auto& [form, row] : rows) {
        if (row.attack.empty())
            continue;
        SCOPED_TRACE(form);
        HandlerFails(row.attack, row.why);
        EXPECT_LE(zoom->CustomAttributeBytes(), Zoom::CUSTOM_ATTRIBUTE_TEXT_LIMIT);
    }
}

TEST_F(ScriptLimitsTest, EveryTextPropertyCountsWhatItKeeps)
{
    // Each text a script sets on an object counts against a bound for as long as the object
    // keeps it: the interface's attribute text, or the state's memory for a value it owns.
    const std::map<std::string, std::string> makers = {
        {"Tween", "Tween()"},
        {"ZGradient", "zoom:CreateObject('GRADIENT')"},
        {"ZImage", "zoom:CreateObject('IMAGE')"},
        {"ZLayout", "zoom:CreateObject('LAYOUT')"},
        {"ZMouseArea", "zoom:CreateObject('MOUSEAREA')"},
        {"ZObject", "zoom:CreateObject('OBJECT')"},
        {"ZRectangle", "zoom:CreateObject('RECTANGLE')"},
        {"ZScrollBar", "zoom:CreateObject('SCROLLBAR')"},
        {"ZShape", "zoom:CreateObject('SHAPE')"},
        {"ZText", "zoom:CreateObject('TEXT')"},
        {"ZTextEdit", "zoom:CreateObject('TEXTEDIT')"},
        {"ZViewer", "zoom:CreateObject('VIEWER')"},
    };
    constexpr size_t kTexts = 4, kBytes = size_t(1) << 18;
    int properties = 0;
    for (const std::string& form : formsTakingData(zoom->GetLuaState())) {
        const size_t dot = form.find('.'), assign = form.find(" = ");
        if (assign == std::string::npos)
            continue;
        SCOPED_TRACE(form);
        const std::string cls = form.substr(0, dot), property = form.substr(dot + 1, assign - dot - 1);
        ASSERT_TRUE(makers.count(cls)) << "no row makes an object of " << cls;
        zoom->Reset();
        ASSERT_TRUE(LoadText(document(""))) << Log();
        lua_gc(zoom->GetLuaState(), LUA_GCCOLLECT);
        const size_t before = zoom->CustomAttributeBytes() + zoom->LuaMemoryInUse();
        ASSERT_EQ(Run("local s = 'x' for _ = 1, 18 do s = s .. s end kept = {} for i = 1, " + std::to_string(kTexts) +
                      " do local o = " + makers.at(cls) + " o." + property + " = s .. i kept[i] = o end"),
                  ZOOM_RUN_OK)
            << NewLog();
        lua_gc(zoom->GetLuaState(), LUA_GCCOLLECT);
        EXPECT_GE(zoom->CustomAttributeBytes() + zoom->LuaMemoryInUse(), before + kTexts * kBytes);
        ++properties;
    }
    EXPECT_GT(properties, 100);
}

TEST_F(ScriptLimitsTest, AHandlerThatPostsItselfTwiceCannotFanOutWithoutBound)
{
    for (const char* post : {"self:PostEvent('OnFan') self:PostEvent('OnFan')",
                             "zoom:PostEvent('OnFan', 'BROADCAST') zoom:PostAlarm('fan') self:PostEvent('OnFan')"}) {
        SCOPED_TRACE(post);
        zoom->Reset();
        ASSERT_TRUE(LoadText(document(std::string("<OBJECT id=\"fan\"><Scripts><OnFan><![CDATA[") + post +
                                      "]]></OnFan></Scripts></OBJECT>")))
            << Log();
        NewLog();
        Object("fan").PostEventKwargs("OnFan", DispatchMode::UNICAST, 0, {}, 0);
        for (int pass = 0; pass < 30 && !zoom->IsScriptingSuspended(); ++pass) {
            zoom->ProcessPostedEvents(0.004);
            zoom->ProcessPostedAlarms(0.004);
        }
        const std::string log = NewLog();
        EXPECT_NE(log.find(": 2000 events and alarms were posted since the queues' last pass"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(zoom->IsScriptingSuspended());
        EXPECT_LE(zoom->PostedEvents().size() + zoom->PostedAlarms().size(), Zoom::POSTED_LIMIT);
    }
}

TEST_F(ScriptLimitsTest, APrintFloodLeavesTheLogSmall)
{
    HandlerFails("local line = 'flood flood flood flood flood flood flood flood' while true do print(line) end",
                 kBudgetSpent);
    const std::string log = Log();
    EXPECT_LT(log.size(), kvlua::ScriptOutputAllowance::PER_RUN);
    EXPECT_NE(log.find("** LUA: the scripts print too much at once; some of it is left out **"), std::string::npos);
    EXPECT_NE(log.find(kBudgetSpent), std::string::npos) << "the host's own lines are written whatever was printed";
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
        // What pairs hands out to walk a view must not be the shared table behind it.
        {"local _, shared = pairs(math) shared.floor = function() return 'HIJACKED' end",
         "read-only table math (field floor)"},
        {"local _, shared = pairs(string) shared.upper = nil", "read-only table string (field upper)"},
        {"local _, shared = pairs(keymap) shared.CP_A = 0", "read-only table keymap (field CP_A)"},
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
