// Installing, replacing and removing the handlers of objects, the per-frame handler cache,
// native handlers, and key and text input of the focus object.
#include "ZoomFixture.h"

TEST_F(ZoomTest, AnOnDoHandlerRunsEveryFrameWithTheFrameTime)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="o"><Scripts>
        <OnDo>   record('do', kwargs.deltaTime)   </OnDo>
        <OnLateDo>record('late')</OnLateDo>
    </Scripts></OBJECT>)")));
    EXPECT_EQ(Object("o").FindEventHandler("OnDo")->code, "record('do', kwargs.deltaTime)") << "trimmed";
    // The first argument is what the handler sees as deltaTime; the second stays at 0.004 and does
    // not show up in the record.
    zoom->Update(0.5, 0.004);
    zoom->Update(0.25, 0.004);
    // Within each frame OnDo runs before OnLateDo, and both run once per update.
    EXPECT_EQ(Seen(), "do 0.5 late do 0.25 late");
}

TEST_F(ZoomTest, TheFrameCacheIgnoresLetterCaseButEventsMatchNamesExactly)
{
    ASSERT_TRUE(LoadText(document("<OBJECT id=\"o\"><Scripts><ondo>record('cached')</ondo></Scripts></OBJECT>")));
    zoom->Update(0.01, 0.004);
    EXPECT_EQ(Seen(), "cached");
    // Sending an event compares the name letter by letter, while the frame update above found the
    // same handler in spite of its lower case.
    Object("o").SendEvent("OnDo", DispatchMode::UNICAST, 0, 0);
    EXPECT_EQ(Seen(), "") << "the event OnDo finds no handler named ondo";

    ZObject& o = Object("o");
    // Replacing a handler must also replace what the frame cache holds, otherwise the update would
    // go on recording "cached".
    EXPECT_TRUE(o.SetEventHandler("ondo", "lua", "", "", "record('second')"));
    zoom->Update(0.01, 0.004);
    EXPECT_EQ(Seen(), "second") << "a second handler of the name replaces the first";
    EXPECT_TRUE(o.RemoveEventHandler("ondo"));
    // The second removal has nothing left to remove and says so.
    EXPECT_FALSE(o.RemoveEventHandler("ondo"));
    // A frame after the removal shows that the cache let go of the handler too.
    zoom->Update(0.01, 0.004);
    EXPECT_EQ(Seen(), "");
    std::vector<ZObject*> owners;
    zoom->LookUpAllByEventHandler(owners, "ondo");
    EXPECT_TRUE(owners.empty());
}

TEST_F(ZoomTest, NativeHandlersAreNamedByTheGameBeforeTheirDocumentsLoad)
{
    int calls = 0;
    // The function answers true just for the right object with no arguments, so the result of
    // SendEvent below proves that both reached it. It holds a reference to the local counter and
    // must not be called once the test has ended.
    zoom->RegisterNativeFunction("count", [&](ZObject& object, const Kwargs& kwargs) {
        ++calls;
        return object.GetId() == "taker" && kwargs.empty();
    });
    // Takes what was logged so far, so that the text read later belongs to this document alone.
    NewLog();
    ASSERT_TRUE(LoadText(document(R"(
        <OBJECT id="taker"><Scripts><OnPing language="C" function="count"/></Scripts></OBJECT>
        <OBJECT id="late"><Scripts><OnPing language="c" function="registeredLater"/></Scripts></OBJECT>
        <OBJECT id="empty"><Scripts><OnPing/></Scripts></OBJECT>)")));
    // The language was written "C" here and "c" in the next object; both name a native function.
    EXPECT_TRUE(Object("taker").SendEvent("OnPing", DispatchMode::UNICAST, 0, 0));
    EXPECT_EQ(calls, 1);
    // Kept in a variable because two checks need the same text and each call returns what is new
    // since the one before.
    const std::string log = NewLog();
    EXPECT_NE(log.find("** C: [OBJECT id=\"late\"] SCRIPT FUNCTION NOT FOUND... REGISTER FUNCTIONS BEFORE LOADING ZML "
                       "**\n 'OnPing' **"),
              std::string::npos)
        << log;
    // A handler whose function is unknown at load time is dropped, not kept for a later
    // registration.
    EXPECT_EQ(Object("late").FindEventHandler("OnPing"), nullptr);
    EXPECT_EQ(Object("empty").FindEventHandler("OnPing"), nullptr);
    EXPECT_EQ(log.find("empty"), std::string::npos) << "an empty handler element installs nothing, silently";
}

TEST_F(ZoomTest, EveryCheckThatFailsRefusesTheHandler)
{
    // With this function registered, the first case can fail for nothing but its empty name.
    zoom->RegisterNativeFunction("ok", [](ZObject&, const Kwargs&) { return true; });
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="o"/>)")));
    ZObject& o = Object("o");
    NewLog();
    // The order of the cases matters. The last one does not compile and thereby suspends
    // scripting, after which functions are not looked up, so the case of the missing function has
    // to come before it.
    struct Case {
        const char *name, *language, *function, *code, *message;
    } cases[] = {
        {"", "c", "ok", "", "INVALID SCRIPT HANDLER NAME (empty)"},
        {"OnX", "python", "", "return true", "INVALID SCRIPT HANDLER LANGUAGE 'python'"},
        {"OnX", "lua", "missingFunction", "", "SCRIPT FUNCTION NOT FOUND 'OnX'"},
        {"OnX", "lua", "", "return (", "IN-LINE SCRIPT ENCODING ERROR"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(o.SetEventHandler(c.name, c.language, "", c.function, c.code)) << c.message;
        EXPECT_NE(NewLog().find(c.message), std::string::npos) << c.message;
    }
    // None of the four refusals may leave a half-installed handler behind.
    EXPECT_TRUE(o.GetEventHandlers().empty());
    EXPECT_TRUE(zoom->IsScriptingSuspended()) << "code that does not compile suspends scripting";
    EXPECT_TRUE(o.SetEventHandler("OnX", "lua", "", "missingFunction", ""))
        << "while suspended, a function is not looked for";
}

TEST_F(ZoomTest, AHandlerThatRemovesItselfFinishesItsRun)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="o"/>)")));
    ZObject& o = Object("o");
    // The function removes the very handler that is running and installs another under the same
    // name. The running one has to stay alive until it returns, and the new one must wait for the
    // next event.
    zoom->RegisterNativeFunction("once", [](ZObject& object, const Kwargs&) {
        object.RemoveEventHandler("OnPing");
        object.SetEventHandler("OnPing", "lua", "", "", "record('replaced')");
        return true;
    });
    ASSERT_TRUE(o.SetEventHandler("OnPing", "c", "", "once", ""));
    // The result is still the true of the native function, although its handler is already gone.
    EXPECT_TRUE(o.SendEvent("OnPing", DispatchMode::UNICAST, 0, 0));
    o.SendEvent("OnPing", DispatchMode::UNICAST, 0, 0);
    // A single entry for two events: the first was handled by the native function and the second
    // by its replacement.
    EXPECT_EQ(Seen(), "replaced");
}

TEST_F(ZoomTest, KeysAndTextReachTheFocusObjectAndClimbToItsAncestors)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="form"><Scripts>
            <OnKeyDown>record('form', kwargs.scancode, kwargs.mod) return true</OnKeyDown>
        </Scripts>
        <OBJECT id="field"><Scripts>
            <OnTextInput>record(kwargs.character, #kwargs.utf8, kwargs.utf8 == '\226\130\172')</OnTextInput>
        </Scripts></OBJECT></OBJECT>)")));
    CP_EVENT key = {};
    key.type = CP_EVENT_KEYDOWN;
    // 0x10A has the low byte 0x0A, so the script sees the scancode 10.
    key.code = 0x10A; // the key code is its low byte
    key.mods = 8;
    EXPECT_FALSE(zoom->HandleInputEvent(key)) << "no focus, no taker";
    zoom->SetKeyboardFocus(&Object("field"));
    // The field has no key handler, so the event climbs to the form, whose true counts as taken.
    EXPECT_TRUE(zoom->HandleInputEvent(key));
    CP_EVENT character = {};
    character.type = CP_EVENT_CHAR;
    // The code 8364 is the euro sign, whose UTF-8 form is the three bytes 226, 130 and 172 that
    // the handler compares with.
    cp_setEventChar(character, 8364);
    // The text handler runs but returns nothing, so the event is not reported as taken.
    EXPECT_FALSE(zoom->HandleInputEvent(character));
    EXPECT_EQ(Seen(), "form 10.0 8.0 8364.0 3 true");

    // The form holds the only key handler here, so disabling it leaves nobody to take the key.
    Object("form").SetEnabledFlag(false);
    EXPECT_FALSE(zoom->HandleInputEvent(key)) << "key events go to active and enabled objects only";
}

TEST_F(ZoomTest, AHandlerRunDirectlyFromInsideAScriptIsRefusedButDispatchedEventsNest)
{
    int nativeRuns = 0;
    zoom->RegisterNativeFunction("native", [&](ZObject&, const Kwargs&) {
        ++nativeRuns;
        return true;
    });
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="o"><Scripts>
        <OnUpdate>record('update')</OnUpdate>
        <OnLateUpdate language="c" function="native"/>
        <OnPing>record('ping', kwargs.n)</OnPing>
    </Scripts></OBJECT>)")));
    zoom->Update(0.01, 0.004);
    Seen();
    // The ordinary frame above has already run the native handler, so later runs are counted from
    // this value. The record and the log are emptied around it for the same reason.
    const int runsOutside = nativeRuns;
    NewLog();

    // The per-frame handlers run straight from the object; inside a script the Lua one is
    // refused with the lock message, the C one still runs.
    ASSERT_EQ(Run("zoom:LookUpById('o'):UpdateSelf(true)"), ZOOM_RUN_OK) << Log();
    // The refused handler leaves no record, yet the script that caused it still ends without an
    // error; the refusal shows in the log alone.
    EXPECT_EQ(Seen(), "");
    EXPECT_NE(NewLog().find("** (ZOBJECT) LUA: LOCKED ERROR - NESTED LUA SCRIPTING IS NOT ALLOWED!!! **"),
              std::string::npos);
    // Exactly one more run: the lock concerns Lua handlers and lets the native one through.
    EXPECT_EQ(nativeRuns, runsOutside + 1);

    // An event a script sends is dispatched: its handler runs inside the script's run.
    ASSERT_EQ(Run("zoom:LookUpById('o'):SendEvent('OnPing', 'UNICAST', 0, {{'n', 'NUMBER', 3}})"), ZOOM_RUN_OK) << Log();
    EXPECT_EQ(Seen(), "ping 3.0");
    EXPECT_EQ(NewLog().find("LOCKED"), std::string::npos);

    // Outside any script the same direct runs go ahead.
    Object("o").UpdateSelf(true);
    EXPECT_EQ(Seen(), "update");
    // The lock must be given back after the run, or later handlers would be refused as nested.
    EXPECT_FALSE(zoom->IsLuaRunning());
}
