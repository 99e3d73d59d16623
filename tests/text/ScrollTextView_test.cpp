#include "GlTestScreen.h"
#include "InputRig.h"
#include "support/TempFolders.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/input/cp_inputstate.h"
#include "text/views/ScrollTextView.h"
#include "text/fonts/TTFont.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

const PixelFormat kScrollRgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

// A panel with a scroll bar on a 320 x 480 design sheet drawn one to one, in a 13-point font.
class ScrollTextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sheet.Create(320, 480, 512));
        ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 13, 72, nullptr, nullptr));
        font.AttachSpriteSheet(&sheet, false);
        font.SetTopAligned(true);
        font.ResetDrawState();
        view.Init(&sheet, &font, 200, '1', true, 10, 40, 310, 300);
    }

    std::string writeFile(const char* name, const std::string& content)
    {
        const std::string path = folders.Temp(name);
        writeTextFile(path, content);
        return path;
    }

    void frame()
    {
        rig.Pump();
        view.Update(0, 1 / 60.0);
    }
    // A press at (x, y) released at (x2, y2).
    void press(int x, int y, int x2, int y2)
    {
        rig.Down(0, x, y);
        frame();
        rig.Move(0, x2, y2);
        frame();
        rig.Up(0);
        frame();
    }

    TempFolders folders;
    InputRig rig;
    SpriteSheet sheet;
    TTFont font;
    ScrollTextView view;
};

} // namespace

TEST_F(ScrollTextViewTest, EachLineStartsInTheColourThePreviousOneEndedIn)
{
    view.AddLine("^2red", 5);
    view.AddLine("still red", 9);
    view.AddLine("turns ^5green", 13);
    view.AddLine("green", 5);
    EXPECT_EQ(view.GetLine(0), "^5green");
    EXPECT_EQ(view.GetLine(1), "^2turns ^5green");
    EXPECT_EQ(view.GetLine(2), "^2still red");
    EXPECT_EQ(view.GetLine(3), "^1^2red");
    // At most `length` bytes of the text, and at most 1023 bytes in all.
    view.AddLine("abcdef", 3);
    EXPECT_EQ(view.GetLine(0), "^5abc");
    const std::string longLine(5000, 'x');
    view.AddLine(longLine.c_str(), 5000);
    EXPECT_EQ(view.GetLine(0).size(), 1023u);
}

// The colour a line ended in is carried as its whole code character: every line is valid UTF-8
// and starts with the code the previous line's drawing ended on.
TEST_F(ScrollTextViewTest, ALineGoesOnInTheWholeCodeCharacterThePreviousOneEndedIn)
{
    for (const char* code : {"5", "^", "\xC3\xB1", "\xC4\xB2", "\xC4\x80", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        view.AddLine((std::string("a^") + code + "b").c_str(), 100);
        view.AddLine("next", 4);
        EXPECT_EQ(view.GetLine(0), std::string("^") + code + "next") << code;
    }
    // Wrapped by the panel: the second part starts in the colour the first ended in.
    view.Printf("^\xC3\xB1%s", std::string(400, 'x').c_str());
    ASSERT_GE(view.GetCount(), 2);
    EXPECT_EQ(view.GetLine(0).substr(0, 3), "^\xC3\xB1");
}

TEST_F(ScrollTextViewTest, AFullPanelDropsItsOldestLines)
{
    view.Init(&sheet, &font, 3, '1', true, 10, 40, 310, 300);
    for (const char* line : {"one", "two", "three", "four", "five"})
        view.AddLine(line, 10);
    ASSERT_EQ(view.GetCount(), 3);
    EXPECT_EQ(view.GetLine(0), "^1five");
    EXPECT_EQ(view.GetLine(2), "^1three");
}

TEST_F(ScrollTextViewTest, PrintfWrapsToThePanelWidth)
{
    view.Printf("%s %d", "The quick brown fox jumps over the lazy dog, and then it does it again, and again:", 42);
    ASSERT_GE(view.GetCount(), 2);
    EXPECT_FALSE(font.GetColorCodes()) << "the font's colour-code setting is restored";
    const ScrollTextView::Rect text = view.GetTextRect();
    std::string joined;
    font.SetColorCodes(true);
    for (int i = view.GetCount() - 1; i >= 0; --i) {
        EXPECT_LE(font.StringWidth(view.GetLine(i).c_str()), text.x2 - text.x1) << view.GetLine(i);
        joined += view.GetLine(i).substr(2) + (i ? " " : "");
    }
    EXPECT_EQ(joined, "The quick brown fox jumps over the lazy dog, and then it does it again, and again: 42");
}

TEST_F(ScrollTextViewTest, LoadingFiles)
{
    EXPECT_FALSE(view.LoadFile(folders.Temp("missing.txt").c_str()));
    EXPECT_FALSE(view.LoadFile(writeFile("empty.txt", "").c_str()));
    EXPECT_EQ(view.GetCount(), 0);

    // A file without a final line feed adds its last line too; an empty line stays a line.
    ASSERT_TRUE(view.LoadFile(writeFile("three.txt", "first\n\nlast").c_str()));
    ASSERT_EQ(view.GetCount(), 3);
    EXPECT_EQ(view.GetLine(0), "^1last");
    EXPECT_EQ(view.GetLine(1), "^1");
    EXPECT_EQ(view.GetLine(2), "^1first");

    // A file with more lines than the table holds makes the table larger (the lines held go).
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(view.LoadFile(writeFile("many.txt", many).c_str()));
    EXPECT_EQ(view.GetCapacity(), 3 + 10 * 301);
    EXPECT_EQ(view.GetCount(), 300);
    EXPECT_EQ(view.GetLine(0), "^1line 299");
    EXPECT_EQ(view.GetLine(299), "^1line 0");
}

TEST_F(ScrollTextViewTest, TheScrollBarShowsTheStartAndScrollsByLines)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "row " + std::to_string(i) + "\n";
    ASSERT_TRUE(view.LoadFile(writeFile("rows.txt", text).c_str()));
    const int count = view.GetCount();
    const int page = view.GetLinesPerPage();
    ASSERT_GT(page, 1);
    ASSERT_GT(count, page);
    view.ScrollToStart();
    EXPECT_EQ(view.GetBottomLine(), count - page);
    EXPECT_EQ(view.GetThumbOffset(), view.GetTrackLength()) << "the thumb at the top of its track";

    const ScrollTextView::Rect down = view.GetDownButton();
    const int dx = (down.x1 + down.x2) / 2, dy = (down.y1 + down.y2) / 2;
    press(dx, dy, dx, dy);
    EXPECT_EQ(view.GetBottomLine(), count - page - 1) << "one line towards the end";
    EXPECT_EQ(view.GetDownState(), ScrollTextView::hovered);
    // A press released outside the button does not scroll.
    press(dx, dy, dx - 100, dy);
    EXPECT_EQ(view.GetBottomLine(), count - page - 1);
    const ScrollTextView::Rect up = view.GetUpButton();
    press((up.x1 + up.x2) / 2, up.y1 + 5, (up.x1 + up.x2) / 2, up.y1 + 5);
    EXPECT_EQ(view.GetBottomLine(), count - page);
    press((up.x1 + up.x2) / 2, up.y1 + 5, (up.x1 + up.x2) / 2, up.y1 + 5);
    EXPECT_EQ(view.GetBottomLine(), count - page) << "no further than the oldest line";

    // Dragging the thumb to the bottom of the track shows the newest lines, to the top the oldest.
    ScrollTextView::Rect thumb = view.GetThumbRect();
    press((thumb.x1 + thumb.x2) / 2, (thumb.y1 + thumb.y2) / 2, (thumb.x1 + thumb.x2) / 2, 479);
    EXPECT_EQ(view.GetBottomLine(), 0);
    thumb = view.GetThumbRect();
    press((thumb.x1 + thumb.x2) / 2, (thumb.y1 + thumb.y2) / 2, (thumb.x1 + thumb.x2) / 2, 0);
    EXPECT_EQ(view.GetBottomLine(), count - page);
}

// A place in the text taken from a narrow panel shows the same words first in a wider one, which
// wraps the text into fewer lines: the line that holds the place, or the last full page when the
// place lies on it. Taken back to the narrow panel, the place shows the line it was taken from.
TEST_F(ScrollTextViewTest, APlaceInTheTextShowsTheSameWordsFirstAtAnotherWidth)
{
    std::string text;
    for (int paragraph = 0; paragraph < 8; ++paragraph) {
        for (int word = 0; word < 14; ++word)
            text += "p" + std::to_string(paragraph) + "w" + std::to_string(word) + " ";
        text += "\n\n";
    }
    const std::string path = writeFile("words.txt", text);
    auto load = [&](int right) {
        view.Init(&sheet, &font, 200, '1', true, 10, 40, right, 300);
        ASSERT_TRUE(view.LoadFile(path.c_str()));
        view.ScrollToStart();
    };
    auto topLine = [&] {
        const int fromStart = view.GetCount() - view.GetLinesPerPage() - view.GetBottomLine();
        return view.GetLine(view.GetCount() - 1 - fromStart);
    };
    load(200);
    const int narrowCount = view.GetCount(), page = view.GetLinesPerPage();
    load(310);
    ASSERT_LT(view.GetCount(), narrowCount) << "the wider panel wraps into fewer lines";
    const int widerLast = view.GetCount() - page;

    for (int scrolled = 0; scrolled <= narrowCount - page; ++scrolled) {
        SCOPED_TRACE(scrolled);
        load(200);
        const ScrollTextView::Rect down = view.GetDownButton();
        for (int i = 0; i < scrolled; ++i)
            press((down.x1 + down.x2) / 2, (down.y1 + down.y2) / 2, (down.x1 + down.x2) / 2, (down.y1 + down.y2) / 2);
        const int bottom = view.GetBottomLine();
        const std::string narrowTop = topLine();
        const int64_t place = view.GetTopPlace();
        ASSERT_EQ(narrowTop.substr(2), text.substr(size_t(place), narrowTop.size() - 2)) << "the place is the line's start";
        const std::string firstWord = narrowTop.substr(2, narrowTop.find(' ') - 2);

        load(310);
        view.ScrollToPlace(place);
        if (view.GetBottomLine() > 0) {
            EXPECT_NE(topLine().find(firstWord), std::string::npos) << topLine() << " holds " << firstWord;
        } else {
            EXPECT_LE(view.GetTopPlace(), place) << "the last full page shows the place";
            EXPECT_GE(place, text.find(topLine().substr(2)));
        }
        EXPECT_GE(view.GetBottomLine(), 0);
        EXPECT_LE(view.GetBottomLine(), widerLast);

        load(200);
        view.ScrollToPlace(place);
        EXPECT_EQ(view.GetBottomLine(), bottom);
    }
}

TEST_F(ScrollTextViewTest, ARowHeightOfZeroOrNoScrollBarNeverHangs)
{
    view.Init(&sheet, &font, 10, 'f', false, 80, 176, 304, 308);
    view.SetRowHeight(0);
    EXPECT_EQ(view.GetLinesPerPage(), 0);
    view.Printf("status");
    view.ScrollToStart();
    EXPECT_EQ(view.GetBottomLine(), 0);
    view.Update(0, 0.1);
    view.Draw();
}

class ScrollTextViewDrawTest : public GlScreenTest {};

// The game's "readme.txt" in the panel of the about screen: the first lines at the top, the
// thumb at the top of its track, nothing drawn outside the panel.
TEST_F(ScrollTextViewDrawTest, ReadmeShowsFromItsFirstLine)
{
    TempFolders folders;
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Create(kWidth, kHeight, 512));
    TTFont font;
    ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 13, 72, nullptr, nullptr));
    font.SetTopAligned(true);
    font.AttachSpriteSheet(&sheet, false);
    ASSERT_TRUE(sheet.RecreateTextures(true));
    font.ResetDrawState();
    cp_3d_setBlendMode(1);
    cp_3d_clear(0, 0, 0, 1);

    ScrollTextView view;
    view.Init(&sheet, &font, 200, '1', true, 10, 100, 310, 314);
    view.SetFrameColor(255, 255, 255, 255);
    view.SetBackgroundColor(127, 127, 127, 127);
    view.ClearLines();
    ASSERT_TRUE(view.LoadFile((std::string(BUILT_DATA) + "/readme.txt").c_str()));
    view.SetRowHeight(int(font.MaxCharacterHeight(false) * 1.25));
    view.ScrollToStart();
    ASSERT_GT(view.GetCount(), view.GetLinesPerPage());
    // The oldest line is the readme's title, in yellow.
    EXPECT_EQ(view.GetLine(view.GetCount() - 1), "^1^4Kelvador^1");
    view.Draw();

    CP_SNAPSHOT s = {};
    ASSERT_TRUE(cp_3d_getSnapshot(&s));
    if (const char* shots = std::getenv("KELVADOR_TEST_SHOTS")) {
        Image shot;
        ASSERT_TRUE(shot.CreateFromPixels(s.pixels, s.pitch, kWidth, kHeight, kScrollRgba));
        ASSERT_TRUE(shot.SavePNG((std::string(shots) + "/readme_panel.png").c_str()));
    }
    // Yellow title pixels in the first row of the text area.
    const ScrollTextView::Rect text = view.GetTextRect();
    int yellow = 0;
    for (int y = text.y1; y < text.y1 + view.GetRowHeight(); ++y)
        for (int x = text.x1; x < text.x1 + 80; ++x) {
            const Rgba p = pixelAt(s, x, y);
            yellow += p[0] > 180 && p[1] > 180 && p[2] < 90;
        }
    EXPECT_GT(yellow, 20);
    // Outside the panel the screen is untouched.
    for (int x = 0; x < kWidth; x += 7) {
        EXPECT_TRUE(nearRgba(pixelAt(s, x, 98), {0, 0, 0, 255}));
        EXPECT_TRUE(nearRgba(pixelAt(s, x, 316), {0, 0, 0, 255}));
    }
    // The thumb sits at the top of the track; its top edge is drawn in the frame colour.
    const ScrollTextView::Rect thumb = view.GetThumbRect();
    EXPECT_EQ(thumb.y1, 100 + 59 - 24 + 1);
    const int edge = int(std::floor(sheet.ToScreenY(thumb.y1) + 0.5));
    EXPECT_TRUE(nearRgba(pixelAt(s, (thumb.x1 + thumb.x2) / 2, edge), {255, 255, 255, 255}));
}
