#include "text/fonts/TTFont.h"
#include "text/views/TextTicker.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class TextTickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(font.Load(FONT_LATO_BOLD, 20, 72, nullptr, nullptr));
        font.ResetDrawState();
        font.SetVirtualCoordinates(0);
    }

    TTFont font;
    TextTicker ticker;
};

} // namespace

// At a fixed frame time the band moves speed x time, characters entering whole at the right.
TEST_F(TextTickerTest, ScrollsAtItsSpeed)
{
    ticker.Setup(&font, "Kelvador news ticker", 0, 200, 50);
    for (int frame = 1; frame <= 100; ++frame) {
        ticker.Update(0.02);
        EXPECT_NEAR(ticker.GetPosition(), 50 * 0.02 * frame, 1e-9);
        // What is shown has fully entered: it ends at or left of the band's right edge.
        EXPECT_LE(font.StringWidth(ticker.GetWindow().c_str()), ticker.GetPosition() + 1e-9);
    }
    // Two seconds at 50 show the start of the text, less than all of it.
    EXPECT_EQ(std::string("Kelvador news ticker").rfind(ticker.GetWindow(), 0), 0u);
    EXPECT_GT(ticker.GetWindow().size(), 2u);
    EXPECT_LT(ticker.GetWindow().size(), std::string("Kelvador news ticker").size());
}

TEST_F(TextTickerTest, CharactersDropOffTheLeftAndTheTextStartsAgain)
{
    const std::string text = "ABCDEFGHIJ";
    ticker.Setup(&font, text.c_str(), 0, 60, 100);
    bool dropped = false, restarted = false;
    for (int frame = 0; frame < 1000 && !restarted; ++frame) {
        ticker.Update(0.004);
        const std::string& window = ticker.GetWindow();
        if (!window.empty() && window[0] != 'A')
            dropped = true;
        EXPECT_LE(ticker.GetPosition(), 60);
        if (dropped && ticker.GetPosition() == 0)
            restarted = true;
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(restarted);
}

TEST_F(TextTickerTest, AColourCodeStaysInEffectAfterScrollingOff)
{
    font.SetColorCodes(true);
    ticker.Setup(&font, "^2AB^5CDEFGHIJKLMNOP", 0, 40, 100);
    for (int frame = 0; frame < 20; ++frame)
        ticker.Update(0.01);
    // The code travels with its character: it is never measured.
    ASSERT_EQ(ticker.GetWindow().rfind("^2A", 0), 0u);
    EXPECT_DOUBLE_EQ(font.StringWidth(ticker.GetWindow().c_str()),
                     font.StringWidth(("A" + ticker.GetWindow().substr(3)).c_str()));
    while (ticker.GetColorCode() == TextTicker::kNoColorCode)
        ticker.Update(0.01);
    EXPECT_EQ(ticker.GetColorCode(), '2');
    EXPECT_NE(ticker.GetWindow()[0], '^');
    ticker.Draw(0, 0);
    EXPECT_EQ(font.GetRed(), 1);
    EXPECT_EQ(font.GetGreen(), 0);
    while (ticker.GetColorCode() == '2')
        ticker.Update(0.01);
    EXPECT_EQ(ticker.GetColorCode(), '5');
}

// A code character of more than one byte scrolls off as the code the font draws it as: the low
// byte of its code point (U+00F1 selects 0xF1), not the first byte of its form.
TEST_F(TextTickerTest, AWideCodeScrollsOffAsTheCodeTheFontDrawsItAs)
{
    font.SetColorCodes(true);
    ticker.Setup(&font, "^\xC3\xB1" "ABCDEFGHIJKLMNOP", 0, 40, 100);
    while (ticker.GetColorCode() == TextTicker::kNoColorCode)
        ticker.Update(0.01);
    EXPECT_EQ(ticker.GetColorCode(), 0xF1);
}

TEST_F(TextTickerTest, SpeedZeroStandsAndAnEmptyTextStaysEmpty)
{
    ticker.Setup(&font, "Standing", 0, 100, 0);
    for (int frame = 0; frame < 50; ++frame)
        ticker.Update(0.02);
    EXPECT_EQ(ticker.GetPosition(), 0);
    EXPECT_EQ(ticker.GetWindow(), "");
    ticker.SetSpeed(10);
    ticker.Update(0.5);
    EXPECT_DOUBLE_EQ(ticker.GetPosition(), 5);

    ticker.SetText("");
    for (int frame = 0; frame < 5; ++frame) {
        ticker.Update(1);
        EXPECT_EQ(ticker.GetWindow(), "");
        EXPECT_EQ(ticker.GetPosition(), 0);
    }
}

// Malformed UTF-8 scrolls as replacement characters; a frame of any length ends.
TEST_F(TextTickerTest, AHugeFrameAndBrokenTextKeepScrolling)
{
    ticker.Setup(&font, "a\xff\xfe broken \xe2\x82 utf-8 and a long tail of text", 0, 120, 80);
    ticker.Update(1e12);
    EXPECT_LE(ticker.GetPosition(), 120);
    for (int frame = 0; frame < 2000; ++frame) {
        ticker.Update(0.016);
        ASSERT_LE(ticker.GetPosition(), 120);
    }
}
