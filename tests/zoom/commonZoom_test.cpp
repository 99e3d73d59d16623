// The interface root of the common services: its start-up with the default document, and the
// engine's message and confirmation boxes that the document's Lua file provides.
#include "ZoomFixture.h"

#include "common/commonInterface.h"
#include "common/art/commonVector.h"
#include "graphics/vector/VGrafx.h"
#include "zoom/model/commonZoom.h"

namespace {

// Runs the shared root next to the fixture's own one. The shared services hold pointers to the
// fixture's view and brush and a callback that captures this, so TearDown has to detach them
// before the fixture goes away.
class CommonZoomTest : public ZoomTest {
protected:
    void SetUp() override
    {
        ZoomTest::SetUp();
        // Copies the real default document and its Lua file into the test's resource folder,
        // scrambled as the loader expects, so the tests exercise the shipped scripts.
        for (const char* name : {"zoom/default.xml", "zoom/default.lua"})
            WriteDataFile(name, readTextFile(std::string(DATA_SOURCES) + "/" + name));
        // The engine's line brush, which the common start-up loads from its art.
        getCommonVectorGraphics().SetLineBrush(&brush);
        // This only prepares the hooks; each test calls init itself, which lets the first one
        // check the state before the start. Alarms the root raises are collected in order in
        // alarms.
        setCommonZoom("zoom\\default.xml", "default_scene", "zoom.cfg", "zoomlog.txt", 6, "zoom",
                      "fallback_unicode.ttf", true, [this](const char* text) { alarms.push_back(text); }, &view);
    }
    void TearDown() override
    {
        // Terminates through the hooks while they are still installed, then clears the brush
        // pointer before the base class releases its root.
        getCommonInterfaceHooks()->terminate();
        setCommonInterfaceHooks(nullptr);
        getCommonVectorGraphics().SetLineBrush(nullptr);
        ZoomTest::TearDown();
    }
    static bool Press(int code)
    {
        CP_EVENT key = {};
        key.type = CP_EVENT_KEYDOWN;
        key.code = code;
        // Returns whether the interface took the key, which the tests use to tell an open box from
        // a closed one.
        return getCommonInterfaceHooks()->handleEvent(key);
    }
    // The id must exist, since the lookup result is used without a check; call it only after init.
    static bool Active(const char* id) { return getCommonZoom().LookUpById(id)->IsActiveInHierarchy(); }
    static std::string Text(const char* id) { return getCommonZoom().LookUpById(id)->GetAttribute("text"); }

    std::vector<std::string> alarms;
};

} // namespace

TEST_F(CommonZoomTest, TheBoxesNeedTheirInterfaceFunctions)
{
    EXPECT_FALSE(showCommonZoomMessageBox("Title", "Message", true, nullptr, nullptr, nullptr))
        << "before the interface has started";
    getCommonInterfaceHooks()->init();
    ASSERT_NE(getCommonZoom().LookUpById("default_scene"), nullptr) << Log();
    EXPECT_EQ(loadCommonDefaultZoomScene(), getCommonZoom().LookUpById("default_scene"));
    EXPECT_EQ(getCommonZoom().Projects().size(), 1u) << "the default scene is loaded once";
    // A missing title or message makes the call return false, unlike a missing button text, which
    // has a default.
    EXPECT_FALSE(showCommonZoomMessageBox(nullptr, "Message", true, "OK", "ok", "cancel"));
    EXPECT_FALSE(showCommonZoomConfirmationBox("Title", nullptr, true, "Yes", "yes", "No", "no", "cancel"));
}

TEST_F(CommonZoomTest, AMessageBoxShowsItsTextsAndAnswersWithItsAlarm)
{
    getCommonInterfaceHooks()->init();
    ASSERT_TRUE(showCommonZoomMessageBox("Title", "Message", true, nullptr, "okAlarm", "cancelAlarm"));
    EXPECT_TRUE(Active("messageBox"));
    EXPECT_EQ(Text("messageBox.title"), "Title");
    EXPECT_EQ(Text("messageBox.message"), "Message");
    EXPECT_EQ(Text("messageBox.ok"), "OK") << "a box without an OK text gets nil, and shows its own";
    // A key the box has no use for is reported as not handled and raises no alarm, so the list
    // below holds just the one from key 10.
    EXPECT_FALSE(Press('Q'));
    EXPECT_TRUE(Press(10));
    EXPECT_EQ(alarms, std::vector<std::string>{"okAlarm"});
    EXPECT_FALSE(Active("messageBox"));
    EXPECT_FALSE(Press(10)) << "a closed box hears no more keys";
}

TEST_F(CommonZoomTest, AConfirmationBoxAnswersYesNoOrCancel)
{
    getCommonInterfaceHooks()->init();
    struct Case {
        int key;
        const char* alarm;
    } cases[] = {{'Y', "yes"}, {10, "yes"}, {'N', "no"}, {27, "cancel"}};
    // Every answer closes the box, so each key gets a newly opened one and an emptied alarm list.
    // Keys 10 and Y both give "yes", while 27 gives the separate cancel alarm, not "no".
    for (const Case& c : cases) {
        alarms.clear();
        ASSERT_TRUE(showCommonZoomConfirmationBox("Sure?", "Really", true, "Do it", "yes", nullptr, "no", "cancel"));
        EXPECT_EQ(Text("confirmationBox.yes"), "Do it");
        EXPECT_EQ(Text("confirmationBox.no"), "No");
        EXPECT_TRUE(Press(c.key));
        EXPECT_EQ(alarms, std::vector<std::string>{c.alarm}) << c.key;
    }
}
