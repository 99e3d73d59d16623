// The help browser: its markup, the search over a page, the links and the table of contents,
// on pages of the test's own.
#include "ImGuiFrame.h"

#include "debug/help/HelpBrowser.h"
#include "debug/help/HelpPictures.h"
#include "debug/help/helpLayout.h"
#include "debug/help/helpMarkup.h"
#include "debug/help/zoomHelpTool.h"

#include "platform/display/PixelFormat.h"
#include "platform/files/cp_png.h"
#include "support/TempFolders.h"

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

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

TEST_F(HelpBrowserTest, APageOrATableThatIsAPipeIsRefusedWithoutWaiting)
{
    // Opened plainly, a pipe would wait for a writer that never comes.
    browser.OpenPageByName("Twice");
    std::remove(folders.Data("help/inner.txt").c_str());
    ASSERT_EQ(::mkfifo(folders.Data("help/inner.txt").c_str(), 0600), 0);
    browser.OpenPageByName("Inner");
    EXPECT_EQ(browser.page, "page second");
    EXPECT_EQ(browser.pageName, "Inner");
    ASSERT_EQ(::mkfifo(folders.Data("help/pipe.xml").c_str(), 0600), 0);
    browser.LoadContents(folders.Data("help/pipe.xml"));
    EXPECT_TRUE(browser.Contents().empty());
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

// Measures of whole units: a character is one unit wide, a row 10 high with 2 between rows, an
// indent step 4, a bullet 3, and every picture 20 x 30.
HelpMetrics unitMetrics()
{
    HelpMetrics metrics;
    metrics.indentStep = 4;
    metrics.bulletWidth = 3;
    metrics.itemSpacing = 2;
    for (float& height : metrics.lineHeight)
        height = 10;
    metrics.textWidth = [](int, const char* begin, const char* end) { return float(end - begin); };
    metrics.picture = [](const std::string&) { return HelpPictureSize{7, 20, 30}; };
    return metrics;
}

std::string describeLayout(const std::string& page, float width)
{
    const HelpPageLayout layout = layoutHelpPage(page, unitMetrics(), width);
    std::string out;
    for (const HelpRun& run : layout.runs) {
        const char kinds[] = "tlpbs";
        out += std::string(1, kinds[run.kind]) + std::to_string(int(run.x)) + "," + std::to_string(int(run.y)) + "[" +
               page.substr(run.start, run.end - run.start) + "] ";
    }
    return out + "h" + std::to_string(int(layout.height));
}

TEST(HelpLayout, RowsWrapAtWordsAndKeepEachPiecesWordsTogether)
{
    struct Case {
        const char* page;
        float width;
        const char* laidOut;
    };
    const Case cases[] = {
        // A row that is full starts the next without the blank between the words.
        {"aaa bbb ccc", 8, "t0,0[aaa bbb] t0,12[ccc] h22"},
        {"toolongforthewidth x", 5, "t0,0[toolongforthewidth] t0,12[x] h22"},
        // A link wrapped over two rows, then the text after it on its last row.
        {"go [to the page](P) now", 9, "t0,0[go ] l3,0[to the] l0,12[page] t4,12[ now] h22"},
        // Wrapped rows of an item line up with its text; an indent step is two blanks.
        {"    * one two", 9, "b4,0[] t7,0[one] t7,12[two] h22"},
        // A heading: an empty row, the text, a separator, an empty row.
        {"## Head\nx", 20, "t0,12[Head] s0,24[] t0,39[x] h49"},
        // A picture is as high as it is and the row with it too.
        {"a ![alt](p.png) b\nc", 40, "t0,0[a ] p2,0[alt] t22,0[ b] t0,32[c] h42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeLayout(c.page, c.width), c.laidOut) << c.page;
}

TEST(HelpLayout, RunsAreFoundByTheirRowAndByThePageOffset)
{
    const std::string page = "aaa bbb ccc ddd eee";
    const HelpPageLayout layout = layoutHelpPage(page, unitMetrics(), 4);
    ASSERT_EQ(layout.runs.size(), 5u);
    EXPECT_EQ(layout.FirstRunBelow(0), 0u);
    EXPECT_EQ(layout.FirstRunBelow(25), 2u) << "the row from 24 to 34";
    EXPECT_EQ(layout.FirstRunBelow(33), 2u) << "the row reaches into view";
    EXPECT_EQ(layout.FirstRunBelow(1000), 4u) << "the last row";
    EXPECT_EQ(layout.RunAt(page.find("ccc")), 2u);
    EXPECT_EQ(layout.RunAt(page.find("ccc") - 1), 2u) << "a blank left out at a row's start";
    EXPECT_EQ(layout.RunAt(page.size()), layout.runs.size());
}

// Help pages and their pictures built to exhaust the browser: each ends in its bound, with
// memory bounded, at once.
class HelpPageAttackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeTextFile(folders.Data("help/contents.xml"), R"(<top name="Top"><e name="Attack" file="attack.txt"/></top>)");
        browser.LoadContents(folders.Data("help/contents.xml"));
    }

    void Page(const std::string& text)
    {
        writeTextFile(folders.Data("help/attack.txt"), text);
        browser.OpenPageByName("Attack");
    }

    // A real picture of the help folder, w x h.
    void WritePicture(const std::string& name, int w, int h)
    {
        const PixelFormat rgba = PixelFormat::Make(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
        const std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 200);
        ASSERT_TRUE(cp_savePNG(folders.Data("help/" + name).c_str(), w, h, w * 4, rgba, pixels.data(), nullptr));
    }

    // A PNG whose header claims a size its data never reaches.
    void WriteClaimedPicture(const std::string& name, uint32_t side)
    {
        std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (int i = 0; i < 2; ++i)
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += char((side >> shift) & 0xFF);
        bytes += std::string("\x08\x06\0\0\0", 5) + std::string(64, 'x');
        writeTextFile(folders.Data("help/" + name), bytes);
    }

    // The page laid out as a frame of the window asks for it.
    const HelpPageLayout& Frame(float width = 500)
    {
        return browser.PageLayout(width, [this] {
            pictures.BeginPage();
            HelpMetrics metrics = unitMetrics();
            metrics.picture = [this](const std::string& target) {
                return pictures.Picture(browser.HelpFilePath(target));
            };
            return metrics;
        });
    }

    std::string Log() const { return readTextFile(folders.Save("log.txt")); }

    TempFolders folders;
    HelpBrowser browser;
    HelpPictures pictures;
};

TEST_F(HelpPageAttackTest, AMegabyteOfLinkAndPictureMarkupIsLaidOutOnce)
{
    std::string page;
    while (page.size() + 64 < HelpBrowser::MAX_FILE_BYTES)
        page += "see [a link](Elsewhere) and ![a picture](missing.png) then\n";
    Page(page);
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(browser.LayoutsMade(), 1);
    EXPECT_GT(Frame().runs.size(), 60000u);
    EXPECT_EQ(pictures.DecodesTried(), 1) << "a picture that cannot be read is tried once";

    Frame(300);
    EXPECT_EQ(browser.LayoutsMade(), 2) << "another width";
    browser.page += "more";
    browser.MarkPageChanged();
    Frame(300);
    EXPECT_EQ(browser.LayoutsMade(), 3) << "an edit";
    EXPECT_EQ(pictures.DecodesTried(), 1);
}

TEST_F(HelpPageAttackTest, PicturesAreBoundedPerPageAndInPixels)
{
    const struct {
        const char* attack;
        int pictures;
        int side;
        bool real;
        int decodes;
        const char* logged;
    } cases[] = {
        {"many small pictures", 40, 4, true, HelpPictures::MAX_PAGE_PICTURES, "the page shows more than 32 pictures"},
        {"pictures that claim 8192 a side", 24, 8192, false, 0, "past 16777216 pixels"},
        {"pictures that stop after their header", 5, 4, false, 5, "cannot be read; a placeholder is shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attack);
        pictures.Clear();
        std::string page;
        for (int i = 0; i < c.pictures; ++i) {
            const std::string name = std::string(c.attack).substr(0, 4) + std::to_string(i) + ".png";
            if (c.real)
                WritePicture(name, c.side, c.side);
            else
                WriteClaimedPicture(name, uint32_t(c.side));
            page += "![" + name + "](" + name + ")\n";
        }
        const int before = pictures.DecodesTried();
        Page(page);
        for (int width = 400; width < 410; ++width)
            Frame(float(width));
        EXPECT_EQ(pictures.DecodesTried() - before, c.decodes) << "each picture is read at most once";
        EXPECT_LE(pictures.PixelsInUse(), HelpPictures::PIXEL_ALLOWANCE);
        size_t placeholders = 0;
        for (const HelpRun& run : Frame(400).runs)
            if (run.kind == HelpRun::Picture && run.picture < 0) {
                ++placeholders;
                EXPECT_EQ(run.width, HelpPictures::PLACEHOLDER_SIZE);
            }
        EXPECT_EQ(placeholders, size_t(c.pictures - (c.real ? c.decodes : 0)));
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
}

TEST_F(HelpPageAttackTest, TheWindowLaysAHugePageOutOnceAndDrawsItFrameAfterFrame)
{
    std::string page = "# Links\n";
    while (page.size() + 64 < HelpBrowser::MAX_FILE_BYTES)
        page += "  * [link](Attack) ![picture](missing.png) [another](http://127.0.0.1/)\n";
    Page(page);
    HelpBrowser& shown = getHelpBrowser();
    shown.LoadContents(folders.Data("help/contents.xml"));
    shown.OpenPageByName("Attack");
    shown.searchText = "another";
    ImGuiFrame frames;
    bool open = true;
    const auto body = [&open] { zoomHelpDBToolCallback(&open); };
    const int before = shown.LayoutsMade();
    // The first frames find the page's width (the scroll bar comes with the second).
    for (int frame = 0; frame < 3; ++frame)
        frames.Frame(body);
    const int settled = shown.LayoutsMade();
    EXPECT_LE(settled - before, 2);
    for (int frame = 0; frame < 20; ++frame)
        frames.Frame(body);
    EXPECT_EQ(shown.LayoutsMade(), settled);
    EXPECT_GT(shown.matches.size(), 10000u);
    for (int step = 0; step < 5000; step += 1000) {
        shown.matchIndex = step;
        frames.Key(CP_KEY_F1 + 2, 0, body); // to a match far down the page
    }
    EXPECT_EQ(shown.LayoutsMade(), settled);
    shown.Clear();
}

} // namespace
