// The root as scripts see it (the global zoom) and the interface's global functions.
#include "ZoomFixture.h"

#include "platform/input/cp_input.h"

namespace {

// One script expression and the text it must evaluate to.
struct ZoomMemberRow {
    // Only labels a failure message and is not evaluated, so it may be a pattern such as
    // statusconfirm_*, whose one row covers four functions.
    const char* member;
    // The loop puts this in parentheses, so it must be a single Lua expression; rows that need
    // statements wrap them in a function called on the spot. The parentheses also cut the results
    // to exactly one value, which makes a call that returns nothing read as nil.
    const char* expression;
    // Compared as text whatever the Lua type, so the number 42 is written as 42 in quotes.
    const char* expected;
};

// Order matters, as the rows share one root and see what earlier rows did. 'made' comes from a
// CreateObject row and is looked up, cloned and counted further down: FindAllByAttribute expects 2
// for width 100, the object and its Instantiate copy. 'orphan' is created under an unknown parent,
// moved to p, then destroyed. The PostEvent and PostAlarm rows each leave one queue entry that the
// test checks after the loop, so another posting row would upset those counts.
const ZoomMemberRow kZoomMembers[] = {
    {"DevicePixelRatio", "zoom:DevicePixelRatio() > 0", "true"},
    {"CreateObject", "zoom:CreateObject('OBJECT', 'made', 'p', {width = 100, visibleFlag = false, [1] = 'x', "
                     "r = 0.1, kind = {}}).parent == p",
     "true"},
    {"CreateObject", "zoom:LookUpById('made'):GetAttribute('width') .. ' ' .. "
                     "zoom:LookUpById('made'):GetAttribute('visibleFlag') .. ' ' .. "
                     "zoom:LookUpById('made'):GetAttribute('r') .. ' ' .. "
                     "tostring(zoom:LookUpById('made'):IsAttribute('kind'))",
     "100 FALSE 0.10000000000000001 false"},
    {"CreateObject", "zoom:CreateObject('OBJECT', 'orphan', 'nobody').parent == zoom:FindAll(0, 1)[1]", "true"},
    {"CreateObject", "zoom:CreateObject('OBJECT', '', p, {x = 400}).id", ""},
    {"Instantiate", "zoom:Instantiate(zoom:LookUpById('made'), true).parent == p", "true"},
    {"Instantiate", "zoom:Instantiate(5)", "nil"},
    {"SetParent", "(function() zoom:SetParent(zoom:LookUpById('orphan'), p) "
                  "return zoom:LookUpById('orphan').parent == p end)()",
     "true"},
    {"DestroyObject", "(function() zoom:DestroyObject(zoom:LookUpById('orphan')) zoom:DestroyObject('x') "
                      "return zoom:LookUpById('orphan') end)()",
     "nil"},
    {"SendEvent", "zoom:SendEvent('OnPing', 'BROADCAST')", "false"},
    {"PostEvent", "zoom:PostEvent('OnPing', 'UNICAST', 0, 2.5)", "nil"},
    {"SendAlarm", "zoom:SendAlarm('now')", "nil"},
    {"PostAlarm", "zoom:PostAlarm('later', 1.5, 'signal', 3)", "nil"},
    {"FindByTag", "zoom:FindByTag('OBJECT') ~= nil", "true"},
    {"FindAllByTag", "zoom:FindAllByTag('NOTHING')", "nil"},
    {"FindByAttribute", "zoom:FindByAttribute('width', '100') == zoom:LookUpById('made')", "true"},
    {"FindAllByAttribute", "#zoom:FindAllByAttribute('width', '100')", "2"},
    {"FindBySerialNumber", "zoom:FindBySerialNumber(p.serialNumber) == p", "true"},
    {"FindById", "zoom:FindById('p', 0, 1)", "nil"},
    {"FindAllById", "#zoom:FindAllById('p')", "1"},
    {"FindByPointInside", "zoom:FindByPointInside(5, 5)", "nil"},
    {"FindByPointInside", "zoom:FindByPointInside(5, 5, false, false, 0, 2) == p", "true"},
    {"FindAllByPointInside", "zoom:FindAllByPointInside(5, 5, false, false, 0, 2)[1] == p", "true"},
    {"FindByTouching", "zoom:FindByTouching(p, false, 0, 1) == zoom:FindAll(0, 1)[1]", "true"},
    {"FindAllByTouching", "zoom:FindAllByTouching(p)", "nil"},
    {"FindByCenterInRadius", "zoom:FindByCenterInRadius(25, 25, 1) == p", "true"},
    {"FindAllByCenterInRadius", "#zoom:FindAllByCenterInRadius(25, 25, 1)", "1"},
    {"FindByRaycast", "zoom:FindByRaycast(0, 0, 45, 10)", "nil"},
    {"FindAllByRaycast", "zoom:FindAllByRaycast(0, 0, 45, 10, true, 0, 0)", "nil"},
    {"FindAllByEventHandler", "zoom:FindAllByEventHandler('OnPing')", "nil"},
    {"FindAll", "#zoom:FindAll(0, 2)", "2"},
    {"FindAllChildren", "zoom:FindAllChildren(0, 1)", "nil"},
    {"LookUpBySerialNumber", "zoom:LookUpBySerialNumber(p.serialNumber) == p", "true"},
    {"LookUpAllByEventHandler", "zoom:LookUpAllByEventHandler('OnNothing')", "nil"},
    {"LookUpById", "zoom:LookUpById('p') == p", "true"},
    {"LookUpAllById", "#zoom:LookUpAllById('p')", "1"},
    {"OptimizeImageCacheBankMemory", "zoom:OptimizeImageCacheBankMemory(99)", "nil"},
    {"ClearKeyboardFocus", "(function() p:SetKeyboardFocus(true) zoom:ClearKeyboardFocus() return p.focusFlag end)()",
     "true"},
    {"version", "version()", "1"},
    {"setglobal", "(function() setglobal('shared', 42) return getglobal('shared') end)()", "42"},
    {"getglobal", "getglobal('') == nil and getglobal('keymap') == keymap", "true"},
    {"pollmousex", "type(pollmousex())", "number"},
    {"pollmousey", "type(pollmousey())", "number"},
    {"pollmousebutton", "pollmousebutton(1)", "false"},
    {"pollkeydown", "tostring(pollkeydown(keymap.CP_F10)) .. ' ' .. tostring(pollkeydown(46)) .. ' ' .. "
                    "tostring(pollkeydown(300))",
     "true false false"},
    // The view shows the design 1:1; the children of p under the pointer are hidden.
    {"grab", "grab() == p", "true"},
    {"statusconfirm_*", "statusconfirm_active(true) + statusconfirm_visible(true) + "
                        "statusconfirm_collidable(false) + statusconfirm_enabled(true)",
     "11"},
    {"split", "table.concat(split('a,,b,', ','), '|') .. ' ' .. table.concat(split('a b', ''), '|') .. ' ' .. "
              "#split('', ',')",
     "a|b a|b 0"},
    {"getos", "osname(getos())", "CP_IPHONE"},
    {"osname", "osname(9)", "(no OS name found!)"},
    {"getsafearea", "type(getsafearea().left)", "number"},
    {"getsafeareamargins", "type(getsafeareamargins().bottom)", "number"},
    {"normalpointer", "normalpointer()", "nil"},
    {"clickpointer", "clickpointer()", "nil"},
    {"getgui", "type(getgui())", "number"},
    {"guiid", "guiid(-1)", ""},
    {"guiname", "guiname(-1)", ""},
    {"c_assert", "c_assert(true)", "nil"},
    {"getwaveflag", "type(getwaveflag())", "boolean"},
    {"getmusicflag", "type(getmusicflag())", "boolean"},
    {"wavevolume", "wavevolume(50)", "true"},
    {"modvolume", "modvolume(50)", "true"},
    {"getassetpath", "getassetpath()", "zoom\\"},
};

} // namespace

// Loads one object, prepares key, view and pointer, runs the table, then checks the queues the
// rows filled and the calls that must fail.
TEST_F(ZoomTest, ScriptsReachEveryMemberOfTheRootAndEveryGlobalFunction)
{
    // The rows count on this size: (5, 5) lies inside p, and its centre is (25, 25), where the
    // FindByCenterInRadius rows search.
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="p" width="50" height="50"/>)")));
    ASSERT_EQ(Run("p = zoom:LookUpById('p')"), ZOOM_RUN_OK);
    // Must come before the loop: the pollkeydown row expects CP_F10 to be down, and 46 and 300 not
    // to be.
    cp_markRawKeyHit(250);
    view.ComputeTransform(800, 480);
    cp_setMousePos(5, 5);
    // EXPECT lets the remaining rows run after a mismatch, though a failed row can upset later
    // ones that use its object. The streamed message, and so NewLog, is evaluated only for a row
    // that fails.
    for (const ZoomMemberRow& row : kZoomMembers)
        EXPECT_EQ(Eval(std::string("(") + row.expression + ")"), row.expected) << row.member << ": " << row.expression
                                                                              << "\n"
                                                                              << NewLog();
    cp_flushInput();
    // ASSERT, since the checks below index the first entry. The SendEvent row must not have queued
    // anything.
    ASSERT_EQ(zoom->PostedEvents().size(), 1u);
    EXPECT_DOUBLE_EQ(zoom->PostedEvents()[0].delay, 2.5);
    EXPECT_TRUE(zoom->PostedEvents()[0].kwargs.empty());
    ASSERT_EQ(zoom->PostedAlarms().size(), 1u);
    EXPECT_EQ(zoom->PostedAlarms()[0].statusMask, 3u) << "the delay comes second";

    // Drops what the rows logged, so that the search below can only match the failed assert.
    NewLog();
    EXPECT_EQ(Run("c_assert(false)"), ZOOM_RUN_ERROR);
    EXPECT_NE(NewLog().find("c_assert failed"), std::string::npos);
    // The doubled backslash leaves the escape to Lua, which turns it into the single byte 0xff, a
    // byte no UTF-8 text contains.
    EXPECT_EQ(Run("split('\\xff', ',')"), ZOOM_RUN_ERROR) << "not UTF-8";
    // Scripts must still run after the reset, as the next line evaluates one without a document.
    zoom->Reset();
    EXPECT_EQ(Eval("getassetpath()"), "") << "no document loaded";
}
