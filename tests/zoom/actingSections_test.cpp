// A document read without its scripts (a download) shows and never acts by itself: of the
// sections its top level may hold, those that run code, post events or alarms, press, focus or
// destroy are left out of it, and the rest are read as from any document. The table walks the
// reader's own list of sections, so a section the reader learns without a row here fails.
#include "ZoomFixture.h"

#include "platform/cp_app.h"
#include "zoom/model/ZmlProject.h"
#include "zoom/model/zmlSections.h"

#include <functional>
#include <map>

namespace {

// An area over the whole screen, which a replayed press grabs.
const char* const kArea = R"(<OBJECT id="panel" width="800" height="480" colliderType="object">)"
                          R"(<MOUSEAREA id="area" x="0" y="0" width="800" height="480" colliderType="object" )"
                          R"(serialNumber="49153"/></OBJECT>)";

struct SectionRow {
    std::string body;
    // Whether the section was read, seen in the interface after the load.
    std::function<bool(Zoom&)> read;
    bool readWithScripts = true;
};

std::map<std::string, SectionRow> sectionRows()
{
    const auto grabbing = [](Zoom& zoom) { return zoom.IsGrabbing(); };
    return {
        {"<xmlattr>", {"", [](Zoom& zoom) { return zoom.Projects().front()->GetDefaultTTFont() == "shown.ttf"; }}},
        // The reader drops comments before the sections are walked.
        {"<xmlcomment>", {"<!-- a note -->", [](Zoom& zoom) { return zoom.LookUpById("area") != nullptr; }}},
        // The top level's script blocks belong to no object: never read, nothing recorded.
        {"Scripts", {"<Scripts><OnLoad>record('top')</OnLoad></Scripts>", [](Zoom&) { return false; }, false}},
        {"ScriptsDebug", {"<ScriptsDebug>x = 1</ScriptsDebug>", [](Zoom&) { return false; }, false}},
        {"ScriptingPeristence",
         {"<ScriptingPeristence><![CDATA[ZG8gbG9jYWwgXz17fTtyZXR1cm4gXztlbmQ=]]></ScriptingPeristence>",
          [](Zoom& zoom) { return zoom.IsDeserialized(); }}},
        {"DestroyObjectQueue",
         {R"(<DestroyObjectQueue><DestroyObject serialNumber="49153" delay="0"/></DestroyObjectQueue>)",
          [](Zoom& zoom) { return !zoom.DestroyQueue().empty(); }}},
        {"PostedEventQueue",
         {R"(<PostedEventQueue><Event dispatch="UNICAST" statusMask="0" delay="0" objSerialNumber="49153" )"
          R"(handlerName="OnClick"/></PostedEventQueue>)",
          [](Zoom& zoom) { return !zoom.PostedEvents().empty(); }}},
        {"PostedAlarmQueue",
         {R"(<PostedAlarmQueue><Alarm text="URL https://example.org/" delay="0" dispatchMode="SIGNAL" )"
          R"(statusMask="0"/></PostedAlarmQueue>)",
          [](Zoom& zoom) { return !zoom.PostedAlarms().empty(); }}},
        {"PressedObject", {R"(<PressedObject whichMouse="1" serialNumber="49153"/>)", grabbing}},
        // Saved with no button down while the player holds one: the load replays a press.
        {"MouseState", {R"(<MouseState whichMouse="0" worldX="10" worldY="10" buttonMask="0"/>)", grabbing}},
        {"KeyboardFocus",
         {R"(<KeyboardFocus serialNumber="49153"/>)", [](Zoom& zoom) { return zoom.GetKeyboardFocus() != nullptr; }}},
        {"ZML", {R"(<ZML version="1"><OBJECT id="inner"/></ZML>)",
                 [](Zoom& zoom) { return zoom.LookUpById("inner") != nullptr; }}},
        {"", {R"(<OBJECT id="plain"/>)", [](Zoom& zoom) { return zoom.LookUpById("plain") != nullptr; }}},
    };
}

} // namespace

TEST_F(ZoomTest, ADownloadReadsNoSectionThatActsByItself)
{
    const std::map<std::string, SectionRow> rows = sectionRows();
    for (const ZmlSectionKind& kind : zmlSections()) {
        SCOPED_TRACE(std::string("section \"") + kind.name + "\"");
        const auto row = rows.find(kind.name);
        if (row == rows.end()) {
            ADD_FAILURE() << "the reader knows a section this table has no row for";
            continue;
        }
        const std::string xml = document(std::string(kArea) + row->second.body, "defaultTTFont=\"shown.ttf\"");
        for (const bool scripts : {true, false}) {
            SCOPED_TRACE(scripts ? "with its scripts" : "without its scripts");
            TearDown();
            SetUp();
            view.ComputeTransform(800, 480);
            cp_getAppDelegate().buttonHit = true;
            const bool loaded = LoadText(xml, scripts, "zoom/download.xml");
            cp_getAppDelegate().buttonHit = false;
            ASSERT_TRUE(loaded) << Log();
            EXPECT_EQ(row->second.read(*zoom), scripts ? row->second.readWithScripts : !kind.acts) << Log();
            EXPECT_EQ(Seen(), "");
            if (!scripts && kind.acts) {
                EXPECT_NE(Log().find(std::string("The section ") + kind.name + " is left out"), std::string::npos);
            }
        }
    }
}
