// Interface documents: reading them into the tree, what a broken one does, and the two
// written forms, the layout of SAVE and the whole state of SERIALIZE.
#include "ZoomFixture.h"

#include "zoom/model/ZmlProject.h"

#include <filesystem>

namespace {

// The SAVE and SERIALIZE tests compare what is written from this text with save.xml and
// serialize.xml, so an edit here means new fixtures too. It mixes spellings on purpose: a handler
// in CDATA, one in plain text, one that only names a function, and a lower-case element.
const char* const kScreen = R"(<ZOOM version="1" defaultTTFont="fonts\Lato-Bold.ttf" defaultLuaFile="main.lua">
    Screen text
    <OBJECT id="panel" x="10" y="20" width="100" height="50">
        Panel data
        <Scripts>
            <OnLoad><![CDATA[  declare('count', 1) record('load')  ]]></OnLoad>
            <OnAwake>record('awake')</OnAwake>
            <OnClick function="clicked"/>
        </Scripts>
        <OBJECT id="button" r="0.5" label="a &quot;b&quot; &lt;&amp;&gt; c"/>
    </OBJECT>
    <object id="lower"/>
</ZOOM>
)";

// OnClick in kScreen calls clicked by name, so a recorded "clicked" proves that this file was run.
// Tests that use it must write it to zoom/main.lua, beside the document they load.
const char* const kMainLua = "function clicked() record('clicked') end\nsaved = {a = 1, list = {1, 2}}\n";

// A count of zero or less gives an empty string.
std::string repeatedText(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}

// Reads from the ZOOM_FIXTURES folder, apart from the data folder that the tests write to.
std::string fixture(const std::string& name)
{
    return readTextFile(std::string(ZOOM_FIXTURES) + "/" + name);
}

} // namespace

TEST_F(ZoomTest, ADocumentBuildsItsObjectsRunsItsFileAndWakesTheWholeTree)
{
    // Made before the load and not part of the document, so IsStarted below shows that the load
    // wakes objects it did not create.
    Add("earlier");
    WriteDataFile("zoom/main.lua", kMainLua);
    ASSERT_TRUE(LoadText(kScreen, true, "zoom/doc.xml")) << Log();
    // Seen hands over what was recorded since its last call: the click below is expected alone,
    // without "load awake" in front.
    EXPECT_EQ(Seen(), "load awake");
    ZObject& panel = Object("panel");
    EXPECT_EQ(panel.GetData(), "Panel data");
    EXPECT_EQ(panel.FindEventHandler("OnLoad")->code, "declare('count', 1) record('load')");
    EXPECT_EQ(Object("lower").GetTag(), "OBJECT") << "element names are matched in any letter case";
    EXPECT_EQ(Object("button").GetAttribute("label"), "a \"b\" <&> c");
    EXPECT_EQ(Object("button").GetDepth(), 1);
    EXPECT_TRUE(Object("earlier").IsStarted());

    ASSERT_EQ(zoom->Projects().size(), 1u);
    const ZmlProject& project = *zoom->Projects().front();
    EXPECT_EQ(project.GetOriginalFilename(), "zoom/doc.xml");
    EXPECT_EQ(project.GetDirectory(), "zoom");
    EXPECT_EQ(project.GetText(), "Screen text");
    EXPECT_EQ(project.GetDefaultTTFont(), "fonts\\Lato-Bold.ttf");

    panel.SendEvent("OnClick", DispatchMode::UNICAST, 0, 0);
    EXPECT_EQ(Seen(), "clicked");
    ASSERT_TRUE(LoadText(kScreen, true, "zoom/doc.xml"));
    // Two panels now stand in the tree and both get both events, with every OnLoad done before the
    // first OnAwake.
    EXPECT_EQ(Seen(), "load load awake awake") << "a second load adds a second copy and wakes the whole tree; its "
                                                   "file ran once";
    EXPECT_EQ(zoom->Projects().size(), 2u);
}

TEST_F(ZoomTest, ADocumentLoadedWithoutScriptsRunsNoCodeAtAll)
{
    // The document offers code in three places: its default file, an OnLoad handler and a saved
    // scripting state. None may take effect.
    WriteDataFile("zoom/main.lua", "record('file ran')");
    const std::string withState = R"(<ZOOM version="1" defaultLuaFile="main.lua">
        <OBJECT id="o"><Scripts><OnLoad>record('handler ran')</OnLoad></Scripts></OBJECT>
        <ScriptingPeristence><![CDATA[ZG8gbG9jYWwgXz17fTtyZXR1cm4gXztlbmQ=]]></ScriptingPeristence>
    </ZOOM>)";
    writeTextFile(folders.Data("downloads/content.xml"), withState);
    // The last argument turns scripts off.
    ASSERT_TRUE(zoom->Load("downloads/content.xml", false, false));
    EXPECT_EQ(Seen(), "");
    // The handlers are not merely left unrun but are not kept at all, so a later event finds
    // nothing to call.
    EXPECT_TRUE(Object("o").GetEventHandlers().empty());
    EXPECT_FALSE(zoom->IsDeserialized()) << "its saved scripting state is not read either";
}

TEST_F(ZoomTest, ADefaultLuaFileThatIsMissingIsReportedAtTheFirstLoadOnly)
{
    const std::string doc = document("<OBJECT id=\"o\"/>", "defaultLuaFile=\"missing.lua\"");
    // Drops what was logged so far, so that the searches below see only the lines of their own
    // load.
    NewLog();
    ASSERT_TRUE(LoadText(doc));
    EXPECT_NE(NewLog().find("\n** Warning: default .lua scripting file failed to load 'missing.lua' **\n"),
              std::string::npos);
    ASSERT_TRUE(LoadText(doc));
    EXPECT_EQ(NewLog().find("Warning"), std::string::npos);
}

TEST_F(ZoomTest, ABrokenDocumentIsReportedAndLeavesTheTreeAsItWas)
{
    Add("keeper");
    // The name of a row is also a key: the loop builds the text of "deep" and "a byte past the
    // bound" by comparing it, so renaming either breaks its case. "version 2" overwrites character
    // 15, the digit in <ZOOM version="1", and needs document() to begin exactly so. "garbage"
    // passes its length, 9, because it holds a zero byte. The element rows count 4606 plain
    // objects, x and ZOOM, which makes 4608 and loads; one more makes 4609 and fails.
    struct Case {
        const char* what;
        std::string xml;
        bool loads;
        const char* message;
    } cases[] = {
        {"unclosed", "<ZOOM version=\"1\"><OBJECT id=\"x\">", false, "Error: Load XML format failed (zoom/bad.xml(1): "},
        {"no ZOOM", "<SCREEN version=\"1\"/>", false, "Error: Invalid ZML file (zoom/bad.xml: no ZOOM element)"},
        {"version 2", document("<OBJECT id=\"x\"/>").replace(15, 1, "2"), false,
         "Error: Invalid ZML file version number [file(2.000000) framework(1.000000)]\nError: Failed to load ZOOM ZML\n"},
        {"no version", "<ZOOM><OBJECT id=\"x\"/></ZOOM>", false, "Error: Invalid ZML file (zoom/bad.xml: no version)"},
        {"word version", "<ZOOM version=\"one\"/>", false, "Error: Invalid ZML file ("},
        {"nested version", document("<OBJECT id=\"x\"/><ZML version=\"3\"/><OBJECT id=\"y\"/>"), false,
         "Error: Invalid ZML tag\nError: Failed to load ZOOM ZML\n"},
        {"deep", "<ZOOM version=\"1\">\n" + std::string(300 * 8, ' ') + "</ZOOM>", false, "nested more than 256"},
        {"unknown tag", document("<WIDGET id=\"w\"><OBJECT id=\"inner\"/></WIDGET><OBJECT id=\"x\"/>"), true,
         "UNKNOWN TYPE (WIDGET)\n"},
        {"bad number", document("<OBJECT id=\"x\" zOrder=\"high\"/>"), true, "failed SetAttribute(\"zOrder\",\"high\")"},
        {"bad event", document("<OBJECT id=\"x\"/><PostedEventQueue><Event dispatch=\"AROUND\" handlerName=\"OnX\"/>"
                               "</PostedEventQueue>"),
         true, "Error: a posted event was skipped (unknown dispatch mode \"AROUND\")"},
        {"bad alarm", document("<OBJECT id=\"x\"/><PostedAlarmQueue><Alarm text=\"t\" delay=\"soon\" "
                               "dispatchMode=\"SIGNAL\" statusMask=\"0\"/></PostedAlarmQueue>"),
         true, "Error: a posted alarm was skipped (a delay that is not a number)"},
        {"entity", "<!DOCTYPE ZOOM [<!ENTITY big \"xxxxxxxxxxxxxxxx\">]>" + document("<OBJECT id=\"x\" label=\"&big;\"/>"),
         true, "Load completed!"},
        {"garbage", std::string("\x01\xff<\x00>&&<<", 9), false, "Error: Load XML format failed"},
        {"zero", document("<OBJECT id=\"x\" note=\"a&#0;b\"/>"), false,
         "Error: Load XML format failed (zoom/bad.xml: a value holds the character zero)\n"},
        // The text is bounded before it is read: its bytes, and its elements, ZOOM's included.
        {"a byte past the bound", document("<OBJECT id=\"x\" note=\"\"/>"), false,
         "Error: Load XML format failed (zoom/bad.xml: larger than 262144 bytes)\n"},
        {"as many elements as may be", document(repeatedText("<OBJECT/>", 4606) + "<OBJECT id=\"x\"/>"), true,
         "Load completed!"},
        {"an element past the bound", document(repeatedText("<OBJECT/>", 4607) + "<OBJECT id=\"x\"/>"), false,
         "Error: Load XML format failed (zoom/bad.xml: more than 4608 elements)\n"},
    };
    for (Case& c : cases) {
        // The deep case: an element per level.
        if (std::string(c.what) == "deep") {
            // The spaces given in the table are only a placeholder. The real text opens 300
            // elements inside each other before it closes any, which passes the limit of 256.
            std::string nested;
            for (int i = 0; i < 300; ++i)
                nested += "<OBJECT>";
            for (int i = 0; i < 300; ++i)
                nested += "</OBJECT>";
            c.xml = "<ZOOM version=\"1\">\n" + nested + "</ZOOM>";
        }
        // Pads the note just after its opening quote until the whole text is 262145 bytes, one
        // more than 256 << 10. A text of 100 bytes, for example, gets 262045 letters. The text
        // must start out shorter than that, or the unsigned subtraction wraps.
        if (std::string(c.what) == "a byte past the bound")
            c.xml.insert(c.xml.find("note=\"") + 6, (size_t(256) << 10) + 1 - c.xml.size(), 'v');
        NewLog();
        EXPECT_EQ(LoadText(c.xml, true, "zoom/bad.xml"), c.loads) << c.what;
        const std::string log = NewLog();
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ":\n" << log;
        EXPECT_NE(zoom->LookUpById("keeper"), nullptr) << c.what;
        // Only the "unknown tag" row has this object, inside WIDGET: an unknown element takes its
        // children with it.
        EXPECT_EQ(zoom->LookUpById("inner"), nullptr) << c.what;
        if (!c.loads) {
            EXPECT_EQ(zoom->LookUpById("x"), nullptr) << c.what << ": a failed load leaves nothing behind";
        }
        // Rows that load leave an x behind, which would make the next failing row seem to have
        // left something. The loop ends only because a delay of 0 takes the object out of the
        // lookup at once.
        for (ZObject* extra = zoom->LookUpById("x"); extra; extra = zoom->LookUpById("x"))
            zoom->DestroyObject(extra, 0);
    }
    EXPECT_TRUE(zoom->Projects().size() >= 1);

    NewLog();
    // The second argument decides whether a missing file is reported; the load fails either way.
    EXPECT_FALSE(zoom->Load("zoom/none.xml", true, true));
    EXPECT_NE(NewLog().find("File does not exist (zoom/none.xml)\n"), std::string::npos);
    EXPECT_FALSE(zoom->Load("zoom/none.xml", false, true));
    EXPECT_EQ(NewLog().find("File does not exist"), std::string::npos) << "a plain file that is missing is silent";

    // An attribute's text past its bound takes its fallback, the rest of the document loads.
    const std::string huge(100000, 'v');
    // The same 100000 letters go into an attribute and into the element's own text, which is read
    // back as the attribute "data", because the two are treated differently past the bound.
    ASSERT_TRUE(LoadText(document("<OBJECT id=\"big\" note=\"" + huge + "\">" + huge + "</OBJECT>")));
    EXPECT_EQ(Object("big").GetAttribute("note"), "") << "an address cut short would be another";
    EXPECT_EQ(Object("big").GetAttribute("data"), huge.substr(0, 16384)) << "its text is cut";
    EXPECT_NE(NewLog().find("OBJECT note - longer than 16384 bytes: 100000 bytes (switching to the default, \"\")"),
              std::string::npos);
}

TEST_F(ZoomTest, SaveWritesTheLayoutOfTheFirstDocument)
{
    WriteDataFile("zoom/main.lua", kMainLua);
    ASSERT_TRUE(LoadText(kScreen, true, "zoom/doc.xml"));
    std::string text;
    // The flags 1023 give the layout of SAVE; the next test passes 0 for the whole state.
    zoom->Serialize(text, 1023);
    EXPECT_EQ(text, fixture("save.xml"));

    // SAVE writes the first document, so kScreen must be gone before the empty one is loaded.
    zoom->Reset();
    ASSERT_TRUE(LoadText("<ZOOM version=\"1\" originalFilename=\"empty.xml\"/>"));
    text.clear();
    zoom->Serialize(text, 1023);
    EXPECT_EQ(text, "<ZOOM originalFilename=\"empty.xml\" version=\"1\" defaultTTFont=\"\" defaultLuaFile=\"\"/>\r\n")
        << "an empty document closes itself";
}

TEST_F(ZoomTest, SerializeWritesTheWholeStateAndLoadingItRestoresIt)
{
    WriteDataFile("zoom/main.lua", kMainLua);
    ASSERT_TRUE(LoadText(kScreen, true, "zoom/doc.xml"));
    // Throws away the "load awake" of this load, so that it cannot be mistaken for events run by
    // the restore.
    Seen();
    ZObject& panel = Object("panel");
    ZObject& button = Object("button");
    // The value holds the characters that end a CDATA section, so it survives only if the writer
    // takes care of them.
    panel.PostEventKwargs("OnClick", DispatchMode::UNICAST, 0, {{"where", std::string("]]> inside")}}, 0.5);
    zoom->PostAlarm("later", DispatchMode::BROADCAST, 2, 1.25);
    // With a delay of 3 the object stays alive and waits in the queue, which gives the state an
    // entry to save.
    zoom->DestroyObject(&Object("lower"), 3);
    // Grab and focus go to different objects, so that mixing them up while restoring would show.
    zoom->SetGrab(1, &button);
    zoom->SetKeyboardFocus(&panel);
    // The table holds an object and also itself. A writer that simply followed each reference
    // would never finish.
    ASSERT_EQ(Run("keep = {panel = zoom:LookUpById('panel'), note = 'kept'} keep.again = keep"), ZOOM_RUN_OK);

    std::string first;
    zoom->Serialize(first, 0);
    EXPECT_EQ(first, fixture("serialize.xml"));

    zoom->Reset();
    // record has to exist before the load, or a handler that ran by mistake would fail instead of
    // showing up in Seen.
    DefineRecord();
    writeTextFile(folders.Data("zoom/state.xml"), first);
    ASSERT_TRUE(zoom->Load("zoom/state.xml", false, true)) << Log();
    std::string second;
    zoom->Serialize(second, 0);
    // The outer element of the state is a document of its own, and is written as one.
    std::string expected = first;
    // The search stops at the first closing tag, and the empty element named after the state file
    // goes right behind it. Everything else must match the first text byte for byte.
    const std::string endOfFirst = "</ZML>\r\n";
    expected.insert(expected.find(endOfFirst) + endOfFirst.size(),
                    "<ZML originalFilename=\"zoom/state.xml\" version=\"1\" defaultTTFont=\"\" defaultLuaFile=\"\">\r\n"
                    "</ZML>\r\n");
    EXPECT_EQ(second, expected) << "what was read back writes the same text";

    EXPECT_TRUE(zoom->IsDeserialized());
    EXPECT_EQ(Seen(), "") << "no OnLoad and no OnAwake";
    // Checks in turn a plain value, that the table still refers to itself rather than to a copy,
    // and that the stored object works again.
    EXPECT_EQ(Eval("keep.note .. ' ' .. tostring(keep.again == keep) .. ' ' .. keep.panel.id"), "kept true panel");
    ZObject& restored = Object("panel");
    // OnLoad did not run this time, so this environment came from the saved state and not from its
    // declare call.
    EXPECT_TRUE(restored.HasVariableENV());
    EXPECT_EQ(zoom->GetKeyboardFocus(), &restored);
    EXPECT_EQ(zoom->GetGrab(), &Object("button"));
    ASSERT_EQ(zoom->PostedEvents().size(), 1u);
    EXPECT_EQ(std::get<std::string>(zoom->PostedEvents()[0].kwargs[0].value), "]]> inside");
    ASSERT_EQ(zoom->PostedAlarms().size(), 1u);
    EXPECT_EQ(zoom->PostedAlarms()[0].statusMask, 2u);
    EXPECT_EQ(zoom->DestroyQueue().size(), 1u);
}

TEST_F(ZoomTest, TextThatLooksLikeMarkupIsWrittenSoItReadsBackTheSame)
{
    // Both written forms: the layout of SAVE and the whole state of SERIALIZE.
    for (uint32_t flags : {1023u, 0u}) {
        SCOPED_TRACE(flags);
        // A CDATA section cannot contain its own end mark, so the handler splits it over two: the
        // first ends in ]] and the second begins with >, which join to record(']]>'). The line
        // feeds in attributes are written as &#10; because XML turns a raw one into a space.
        ASSERT_TRUE(LoadText(document("<OBJECT id=\"o\" note=\"say &quot;&lt;hi&gt;&quot; &amp; go\" lines=\"one&#10;two\">"
                                      "a &lt; b &amp;&amp; c&#10;d"
                                      "<Scripts><OnPing><![CDATA[record(']]]]><![CDATA[>')]]></OnPing></Scripts></OBJECT>"
                                      "<TEXT id=\"t\" text=\"first&#10;second\"/>")));
        // These checks come before saving, since a value misread the same way both times would
        // otherwise pass. The reference must not be used after the Reset below.
        ZObject& before = Object("o");
        ASSERT_EQ(before.GetData(), "a < b && c\nd");
        ASSERT_EQ(before.FindEventHandler("OnPing")->code, "record(']]>')");
        ASSERT_EQ(Object("t").GetAttribute("text"), "first\nsecond");
        std::string text;
        zoom->Serialize(text, flags);
        zoom->Reset();
        DefineRecord();
        writeTextFile(folders.Data("zoom/saved.xml"), text);
        ASSERT_TRUE(zoom->Load("zoom/saved.xml", false, true)) << text;
        ZObject& after = Object("o");
        EXPECT_EQ(after.GetData(), "a < b && c\nd");
        EXPECT_EQ(after.GetAttribute("note"), "say \"<hi>\" & go");
        EXPECT_EQ(after.GetAttribute("lines"), "one\ntwo") << "a line feed in a value, not the file's CR LF";
        EXPECT_EQ(Object("t").GetAttribute("text"), "first\nsecond");
        // Running the handler shows that its code came back as working Lua.
        after.SendEvent("OnPing", DispatchMode::UNICAST, 0, 0);
        EXPECT_EQ(Seen(), "]]>");
        // Leaves an empty tree for the other flags, so that Object("o") cannot find the copy from
        // this round.
        zoom->Reset();
        DefineRecord();
    }
}

TEST_F(ZoomTest, ADestroyQueueListingAnObjectTwiceKeepsItsFirstDelay)
{
    // The first delay, 2, is the larger one, so the test fails if the last entry wins and also if
    // the shortest delay does.
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="o" serialNumber="50000"/>
        <DestroyObjectQueue><DestroyObject serialNumber="50000" delay="2"/><Any serialNumber="50000" delay="1"/>
        </DestroyObjectQueue>)")));
    EXPECT_EQ(zoom->DestroyQueue().at(50000), 2);
}
