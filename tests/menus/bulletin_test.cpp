// The bulletin's badge file: defaults, what counts as no badge, and the fallback from the
// downloaded badge to the one that ships with the game.
#include "menus/bulletin/bulletinBadge.h"

#include "support/TempFolders.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// Badge XML goes first straight into parseBulletinBadge and then, as files, through
// readBulletinBadge, so the defaults settled by the first test are what the second one relies on.
// The first test walks a table of texts. The second rewrites and removes badge.xml in temporary
// save and data folders between calls, so its three steps depend on their order.
TEST(BulletinBadge, AttributesTakeTheirDefaults)
{
    const struct {
        const char* text;
        bool parses;
        int id;
        const char* announcement;
        const char* color;
    } cases[] = {
        {R"(<BADGE id="7" text="NEW!" color="#00FF00FF"/>)", true, 7, "NEW!", "#00FF00FF"},
        {R"(<BADGE id="7"/>)", true, 7, "", "#FF0000FF"},
        {R"(<BADGE id="seven" text="x"/>)", true, 0, "x", "#FF0000FF"},
        {R"(<BADGE id="3" color="not a colour"/>)", true, 3, "", "#FF0000FF"},
        {R"(<NEWS id="3"/>)", false, 0, "", "#FF0000FF"},
        {"<BADGE id=", false, 0, "", "#FF0000FF"},
        // A badge is one element: one of sixteen may hold a few more, not thousands.
        {R"(<BADGE id="4"><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/></BADGE>)", true, 4, "",
         "#FF0000FF"},
        {R"(<BADGE id="4"><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/></BADGE>)", false, 0, "",
         "#FF0000FF"},
    };
    for (const auto& c : cases) {
        // A new badge for each row, so that a value left by the row before cannot pass for a
        // default.
        BulletinBadge badge;
        EXPECT_EQ(parseBulletinBadge(c.text, badge), c.parses) << c.text;
        // A refused text is held to its return value alone.
        if (!c.parses)
            continue;
        EXPECT_EQ(badge.id, c.id) << c.text;
        EXPECT_EQ(badge.text, c.announcement) << c.text;
        EXPECT_EQ(badge.color, c.color) << c.text;
    }
}

TEST(BulletinBadge, ADownloadedBadgeWithoutAnIdGivesWayToTheShippedOne)
{
    TempFolders folders;
    std::filesystem::create_directories(folders.Save("bulletin"));
    std::filesystem::create_directories(folders.Data("bulletin"));
    // This badge parses, but its id of 0 counts as none. Its text and colour differ from the
    // shipped ones, so either would show if it leaked through.
    writeTextFile(folders.Save("bulletin/badge.xml"), R"(<BADGE id="0" text="old" color="#0000FFFF"/>)");
    writeTextFile(folders.Data("bulletin/badge.xml"), R"(<BADGE id="7" text="shipped"/>)");
    std::string text, color;
    EXPECT_EQ(readBulletinBadge(&text, &color), 7);
    EXPECT_EQ(text, "shipped");
    // The shipped badge names no colour, so the default has to come out, not the downloaded
    // #0000FFFF.
    EXPECT_EQ(color, "#FF0000FF");

    writeTextFile(folders.Save("bulletin/badge.xml"), R"(<BADGE id="9" text="downloaded"/>)");
    // A caller that does not want the colour may pass null for it.
    EXPECT_EQ(readBulletinBadge(&text, nullptr), 9);
    EXPECT_EQ(text, "downloaded");

    writeTextFile(folders.Save("bulletin/badge.xml"), "damaged");
    std::filesystem::remove(folders.Data("bulletin/badge.xml"));
    text = "unchanged";
    EXPECT_EQ(readBulletinBadge(&text, nullptr), 0);
    EXPECT_EQ(text, "unchanged") << "a badge that does not parse writes nothing";
}

} // namespace
