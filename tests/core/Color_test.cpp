/*
 * Checks how colours are read from text, written in the numbered text forms and packed into 32
 * bits. Components are doubles in which 1 stands for 255, and they may lie outside 0 to 1. Most
 * tests go through parsed, which reports a text that fails to parse, and then compare components,
 * texts or packed values.
 */
#include "core/Color.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

Color parsed(const std::string& text)
{
    Color c;
    // EXPECT and not ASSERT, since ASSERT can only be used in functions that return void. After a
    // failure the caller still gets a colour.
    EXPECT_TRUE(c.Parse(text)) << text;
    return c;
}

void expectColor(const Color& c, double r, double g, double b, double a, const std::string& what)
{
    EXPECT_DOUBLE_EQ(c.r, r) << what;
    EXPECT_DOUBLE_EQ(c.g, g) << what;
    EXPECT_DOUBLE_EQ(c.b, b) << what;
    EXPECT_DOUBLE_EQ(c.a, a) << what;
}

} // namespace

TEST(Color, ParsesEveryForm)
{
    const struct {
        const char* text;
        double r, g, b, a;
    } cases[] = {
        {"#FF8000", 1, 128 / 255.0, 0, 1},
        {"#F80", 1, 136 / 255.0, 0, 1},
        {"#ff800080", 1, 128 / 255.0, 0, 128 / 255.0},
        {"#f80A", 1, 136 / 255.0, 0, 170 / 255.0},
        {"rgba(255, 0, 51, 102)", 1, 0, 0.2, 0.4},
        {"rgb (  0,255 , 0 )", 0, 1, 0, 1},
        {"rgb(300, 0, 0)", 300 / 255.0, 0, 0, 1},
        {"rgb(100%, 50%, 0%)", 1, 0.5, 0, 1},
        {"rgba(10%, 20%, 30%, 40%)", 0.1, 0.2, 0.3, 0.4},
        {"Red", 1, 0, 0, 1},
        {"RED", 1, 0, 0, 1},
        {"lightgoldenrodyellow", 250 / 255.0, 250 / 255.0, 210 / 255.0, 1},
    };
    // A single hex digit is doubled, so 8 becomes 0x88 = 136 and A becomes 0xAA = 170. Alpha in
    // rgba uses the same 0 to 255 scale as the colours, so 102 gives 0.4. Values above 255 are
    // kept, not cut: 300 gives 300 / 255.
    for (const auto& c : cases)
        expectColor(parsed(c.text), c.r, c.g, c.b, c.a, c.text);
    EXPECT_EQ(parsed("#F80").ToPacked(), parsed("#FF8800").ToPacked());
}

TEST(Color, BadTextsChangeNothing)
{
    const char* bad[] = {"RGB(1, 2, 3)", " #FFF", "#FFF ", "rgb(-1, 0, 0)", "rgb(1.5, 0, 0)", "rgb(+1, 0, 0)",
                         "light blue",   "red1", "",      "#GGG",          "#FFFFF",        "notacolour",
                         "rgb(1, 2)",    "rgb(99999999999999999999999, 0, 0", "rgb(100%, 50, 0%)",
                         "rgba(1, 2, 3)", "rgb(1, 2, 3, 4)", "rgb(1 %, 2%, 3%)", "rgb(1, 2, 3) ", "rgb(1, 2, 3))",
                         "rgb(1,, 2, 3)"};
    for (const char* text : bad) {
        // Four distinct starting values reveal a partial write, for instance from a text whose
        // first component is good and whose second is not.
        Color c = {0.1, 0.2, 0.3, 0.4};
        EXPECT_FALSE(c.Parse(text)) << text;
        expectColor(c, 0.1, 0.2, 0.3, 0.4, text);
    }
    // Huge numbers are read, not thrown at.
    Color big;
    EXPECT_TRUE(big.Parse("rgb(99999999999999999999999, 0, 0)"));
    EXPECT_GT(big.r, 1e20);
}

TEST(Color, TextForms)
{
    // 0.5 x 255 = 127.5 is truncated to 127, hence 7F and not 80; the short forms keep one digit
    // of it, 7.
    const Color orange = {1, 0.5, 0, 1};
    EXPECT_EQ(orange.ToString(1), "#FF7F00FF");
    EXPECT_EQ(orange.ToString(2), "#FF7F00");
    EXPECT_EQ(orange.ToString(3), "#F70F");
    EXPECT_EQ(orange.ToString(4), "#F70");
    EXPECT_EQ(orange.ToString(5), "rgba(255, 127, 0, 255)");
    EXPECT_EQ(orange.ToString(6), "rgb(255, 127, 0)");
    EXPECT_EQ((Color{1, 0.5, 0.25, 1}).ToString(7), "rgba(100%, 50%, 25%, 100%)");
    EXPECT_EQ(orange.ToString(8), "rgb(100%, 50%, 0%)");
    // Forms run from 1 to 9; a number on either side gives an empty text.
    EXPECT_EQ(orange.ToString(0), "");
    EXPECT_EQ(orange.ToString(10), "");
    EXPECT_EQ(orange.GetGreen(), 127);
}

TEST(Color, TextFormsRoundTrip)
{
    // Colours whose components are whole steps of 1/255 (or 1/17, or 1/100) come back exactly.
    const Color exact = parsed("#12AB7F80");
    for (int form : {1, 5}) {
        const Color back = parsed(exact.ToString(form));
        EXPECT_EQ(back.ToPacked(), exact.ToPacked()) << form;
    }
    // Forms 2 and 6 leave alpha out and parsing then sets it to 1, so only an opaque colour can
    // come back unchanged.
    const Color opaque = parsed("#12AB7F");
    for (int form : {2, 6})
        EXPECT_EQ(parsed(opaque.ToString(form)).ToPacked(), opaque.ToPacked()) << form;
    // Each digit stands for a doubled pair, so writing one digit per component loses nothing here.
    const Color shortForm = parsed("#1A7F");
    EXPECT_EQ(parsed(shortForm.ToString(3)).ToPacked(), shortForm.ToPacked());
    const Color percent = parsed("rgba(10%, 20%, 30%, 40%)");
    EXPECT_EQ(percent.ToString(7), "rgba(10%, 20%, 30%, 40%)");
    // Where two keywords share a colour only one of them is ever written, so this list has to use
    // cyan and fuchsia, not aqua and magenta.
    for (const char* name : {"cyan", "gray", "fuchsia", "black", "white", "darkslategray"})
        EXPECT_EQ(parsed(name).ToString(9), name);
    Color unknown;
    EXPECT_FALSE(unknown.Parse("rebeccapurple")); // a later addition to the keywords
}

TEST(Color, LongTextsAndUnboundedComponents)
{
    // Texts of a megabyte are read without running out of stack.
    const std::string spaces(1 << 20, ' ');
    Color c;
    EXPECT_FALSE(c.Parse(std::string(1 << 20, 'a')));
    EXPECT_FALSE(c.Parse("#" + std::string(1 << 20, 'F')));
    EXPECT_FALSE(c.Parse("rgb(" + spaces));
    // Spaces are allowed after the bracket, around the numbers and before the closing bracket, in
    // any amount.
    EXPECT_TRUE(c.Parse("rgb(" + spaces + "255," + spaces + "0, 0" + spaces + ")"));
    expectColor(c, 1, 0, 0, 1, "long rgb");
    EXPECT_TRUE(c.Parse("rgb(" + std::string(1 << 20, '9') + ", 0, 0)"));

    // A NaN or an infinite component has no integer form: held to 0 and to the integer range.
    const double nan = std::nan(""), inf = 1e300;
    const Color odd = {nan, inf, -inf, nan};
    EXPECT_EQ(odd.GetRed(), 0);
    EXPECT_EQ(odd.GetGreen(), INT_MAX);
    EXPECT_EQ(odd.GetBlue(), INT_MIN);
    // Two hex digits are a minimum, not a fixed width: the parts are 00, 7FFFFFFF, 80000000 and
    // 00.
    EXPECT_EQ(odd.ToString(1), "#007FFFFFFF8000000000");
    EXPECT_EQ(odd.ToString(9), "lime");
    EXPECT_EQ(odd.ToPacked(), 0x0000FF00u);
}

TEST(Color, NearestNames)
{
    EXPECT_EQ((Color{0, 1, 1, 1}).ToString(9), "cyan");
    EXPECT_EQ(parsed("rgb(128, 128, 128)").ToString(9), "gray");
    // No keyword has exactly these values, so the closest one is chosen.
    EXPECT_EQ(parsed("rgb(1, 2, 3)").ToString(9), "black");
    EXPECT_EQ(parsed("rgb(250, 5, 3)").ToString(9), "red");
    EXPECT_EQ(parsed("aqua").ToString(9), "cyan");
    EXPECT_EQ(parsed("magenta").ToString(9), "fuchsia");
}

TEST(Color, PackedForm)
{
    for (uint32_t packed : {0u, 0xFFFFFFFFu, 0x80FF7F00u, 0x12345678u}) {
        Color c;
        c.FromPacked(packed);
        EXPECT_EQ(c.ToPacked(), packed);
    }
    // Red is the lowest byte: 1 x 255 = 0xFF with the other three at zero.
    EXPECT_EQ((Color{1, 0, 0, 0}).ToPacked(), 0xFFu);
    // A red above 1 spills into the other bytes.
    EXPECT_EQ((Color{2, 0, 0, 0}).ToPacked(), 510u);
}
