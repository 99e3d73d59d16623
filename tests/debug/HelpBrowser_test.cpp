// The help browser: its markup, the search over a page, the links and the table of contents,
// on pages of the test's own.
#include "debug/help/HelpBrowser.h"
#include "debug/help/helpMarkup.h"

#include "support/TempFolders.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string describe(const std::string& page)
{
    std::string out;
    for (const HelpLine& line : parseHelpPage(page)) {
        out += std::to_string(line.leadingSpaces) + (line.heading ? "h" + std::to_string(line.heading) : "") +
               (line.bullet ? "*" : "") + ":";
        for (const HelpPiece& piece : line.pieces) {
            const char* kind = piece.kind == HelpPiece::Text ? "t" : piece.kind == HelpPiece::Link ? "l" : "i";
            out += std::string(" ") + kind + "[" + page.substr(piece.start, piece.end - piece.start) + "]";
            if (piece.kind != HelpPiece::Text)
                out += "(" + page.substr(piece.targetStart, piece.targetEnd - piece.targetStart) + ")";
        }
        out += "|";
    }
    return out;
}

TEST(HelpMarkup, LinesAreReadIntoHeadingsBulletsLinksAndImages)
{
    struct Case {
        const char* page;
        const char* read;
    };
    const Case cases[] = {
        {"# Title", "0h1: t[Title]|"},
        {"#### Deep", "0h3: t[Deep]|"},
        {"#NoSpace", "0: t[#NoSpace]|"},
        {"  * item", "2*: t[item]|"},
        {" * one space", "1: t[* one space]|"},
        {"  *no space", "2: t[*no space]|"},
        {"see [a page](Page) then", "0: t[see ] l[a page](Page) t[ then]|"},
        {"![pic](p.png)", "0: i[pic](p.png)|"},
        {"[a] [b](c)", "0: t[[a] ] l[b](c)|"},
        {"[open](never closed\nnext", "0: t[[open](never closed]|0: t[next]|"},
        {"one\n\nthree", "0: t[one]|0:|0: t[three]|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.page), c.read) << c.page;
    EXPECT_EQ(describe(std::string("text\0hidden", 11)), "0: t[text]|") << "a NUL byte ends the page";
}

TEST(HelpMarkup, TheSearchFindsShownTextByItsMode)
{
    const std::string page = "# Apple pie\n  * an apple [Apple link](apple-target)\n![apple](apple.png)\n";
    struct Case {
        const char* query;
        int mode;
        size_t count;
    };
    const Case cases[] = {
        {"apple", 0, 3},  // not in targets or images
        {"Apple", 1, 2},  {"ap+le", 2, 3}, {"^Apple", 3, 2}, {"(", 2, 0}, // an invalid expression finds nothing
        {"", 0, 0},       {"x*", 2, 0}, // empty matches are left out
    };
    for (const Case& c : cases) {
        const auto matches = searchHelpPage(page, c.query, c.mode);
        EXPECT_EQ(matches.size(), c.count) << c.query << " in mode " << c.mode;
        for (const HelpMatch& m : matches)
            EXPECT_LT(m.first, m.second);
    }
    const auto plain = searchHelpPage("aaaa", "aa", 0);
    EXPECT_EQ(plain.size(), 2u) << "occurrences do not overlap";
}

TEST(HelpMarkup, LinkTargetsAreKnownByTheirPrefixInAnyCase)
{
    struct Case {
        const char* target;
        HelpLinkKind kind;
        const char* rest;
    };
    const Case cases[] = {{"HTTPS://example.org", HelpLinkKind::Web, "HTTPS://example.org"},
                          {"http://a", HelpLinkKind::Web, "http://a"},
                          {"TxT://samples/a.lua", HelpLinkKind::SourceFile, "samples/a.lua"},
                          {"txt:/", HelpLinkKind::Page, "txt:/"},
                          {"Zoom Framework", HelpLinkKind::Page, "Zoom Framework"}};
    for (const Case& c : cases) {
        std::string rest;
        EXPECT_EQ(classifyHelpLink(c.target, &rest), c.kind) << c.target;
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(HelpMarkup, OnlyNamesInsideTheHelpFolderAreTaken)
{
    for (const char* name : {"pages/a.txt", "a..b.txt", "samples/hello.lua"})
        EXPECT_TRUE(isContainedHelpPath(name)) << name;
    for (const char* name : {"", "../secret", "pages/../../x", "/etc/passwd", "\\x", ":x", "a\\..\\b", "a:..:b"})
        EXPECT_FALSE(isContainedHelpPath(name)) << name;
}

class HelpBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeTextFile(folders.Data("help/contents.xml"), R"(<!-- c --><top name="Top">
              <e name="Start" file="start.txt"><e name="Inner" file="inner.txt"/></e>
              <e name="Twice" file="first.txt"/><e name="Twice" file="second.txt"/>
              <e name="Missing" file="missing.txt"/><e name="Out" file="../outside.txt"/></top>)");
        for (const char* name : {"start", "inner", "first", "second"})
            writeTextFile(folders.Data(std::string("help/") + name + ".txt"), std::string("page ") + name);
        writeTextFile(folders.Data("outside.txt"), "outside");
        browser.LoadContents(folders.Data("help/contents.xml"));
    }

    // Frames with no link followed, as the window ends them.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            browser.TakePageRequest();
    }

    TempFolders folders;
    HelpBrowser browser;
};

TEST_F(HelpBrowserTest, OpeningByNameLoadsThePageAndOpensItsAncestors)
{
    browser.OpenPageByName("Inner");
    EXPECT_EQ(browser.page, "page inner");
    EXPECT_EQ(browser.pageName, "Inner");
    ASSERT_EQ(browser.chain.size(), 2u) << "the top entry and Start";
    EXPECT_EQ(helpEntryAttribute(*browser.chain[1], "name"), "Start");

    browser.OpenPageByName("Twice");
    EXPECT_EQ(browser.page, "page second") << "the later of two entries wins";
    browser.OpenPageByName("Nobody");
    EXPECT_EQ(browser.pageName, "Twice");
    browser.OpenPageByName("Out");
    EXPECT_EQ(browser.page, "page second") << "a file outside the folder is not read";
}

TEST_F(HelpBrowserTest, ALinkFollowedRightAfterALoadIsDropped)
{
    browser.OpenPageByName("Start");
    browser.FollowLink("Inner");
    Frames(1);
    EXPECT_EQ(browser.pageName, "Start") << "the frame of the load";
    browser.FollowLink("Inner");
    Frames(1);
    EXPECT_EQ(browser.pageName, "Start") << "the next frame";
    browser.FollowLink("Inner");
    Frames(1);
    EXPECT_EQ(browser.pageName, "Inner");
}

TEST_F(HelpBrowserTest, AnEntryWhosePageIsMissingShowsNone)
{
    const auto& top = browser.Contents().get_child("top");
    for (const auto& [tag, entry] : top)
        if (helpEntryAttribute(entry, "name") == "Missing")
            browser.SelectEntry(entry);
    EXPECT_EQ(browser.page, "<none>");
    EXPECT_EQ(browser.pageName, "Missing");
}

TEST_F(HelpBrowserTest, SourceFilesAreTakenFromTheFolderOnly)
{
    browser.FollowLink("txt://inner.txt");
    EXPECT_EQ(browser.TakeSourceRequest(), folders.Data("help/inner.txt"));
    EXPECT_EQ(browser.TakeSourceRequest(), "") << "once";
    browser.FollowLink("TXT://../outside.txt");
    EXPECT_EQ(browser.TakeSourceRequest(), "");
}

TEST_F(HelpBrowserTest, LargePagesAndBrokenContentsAreRefused)
{
    writeTextFile(folders.Data("help/start.txt"), std::string(HelpBrowser::MAX_FILE_BYTES + 1, 'x'));
    browser.OpenPageByName("Twice");
    browser.OpenPageByName("Start");
    EXPECT_EQ(browser.page, "page second") << "the page before stays";
    EXPECT_EQ(browser.pageName, "Start");

    writeTextFile(folders.Data("help/contents.xml"), std::string(1000, '<') + "a>");
    browser.LoadContents(folders.Data("help/contents.xml"));
    EXPECT_TRUE(browser.Contents().empty());
    writeTextFile(folders.Data("help/contents.xml"), "<a name=\"A\"><b name=");
    browser.LoadContents(folders.Data("help/contents.xml"));
    browser.OpenPageByName("A");
    EXPECT_EQ(browser.pageName, "Start") << "nothing opens from a broken table";
}

TEST_F(HelpBrowserTest, TheMatchIndexWrapsBothWays)
{
    browser.page = "one two one two one";
    browser.searchText = "one";
    browser.Search();
    ASSERT_EQ(browser.matches.size(), 3u);
    browser.StepMatch(-1);
    EXPECT_EQ(browser.matchIndex, 2) << "Prev on the first goes to the last";
    browser.StepMatch(1);
    EXPECT_EQ(browser.matchIndex, 0) << "Next on the last goes to the first";
    browser.searchText = "none";
    browser.Search();
    browser.StepMatch(0);
    EXPECT_EQ(browser.CurrentMatch(), nullptr);
}

} // namespace
