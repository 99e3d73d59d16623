#include "SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<float> render(const std::string& text)
{
    SoundRecipe recipe;
    std::string error;
    EXPECT_TRUE(recipe.Parse(text, error)) << error;
    return recipe.Render();
}

// Upward zero crossings in [from, to): the number of cycles of a clean tone.
int cycles(const std::vector<float>& s, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = std::max<size_t>(from, 1); i < to && i < s.size(); ++i)
        n += s[i - 1] < 0 && s[i] >= 0;
    return n;
}

float peakOf(const std::vector<float>& s, size_t from, size_t to)
{
    float p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

} // namespace

TEST(SoundRecipe, BadRecipesNameTheirLineAndReason)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"seconds 1\nlayer\n", "line 2: a layer needs a wave"},
        {"layer organ tone 440\n", "line 1: a layer needs a wave"},
        {"layer sine tone\n", "line 1: \"tone\" has no value"},
        {"layer sine decay -2\n", "line 1: bad value \"-2\" for \"decay\""},
        {"layer square duty 1.5\n", "bad value \"1.5\" for \"duty\""},
        {"layer sine tone 440..\n", "bad value \"440..\" for \"tone\""},
        {"layer sine tone 0\n", "bad value \"0\" for \"tone\""},
        {"layer sine loudness 3\n", "unknown setting \"loudness\""},
        {"layer sine vibrato 5\n", "\"vibrato\" has no value"},
        {"# fine\n\nbits 12\n", "line 3: bad value \"12\" for \"bits\""},
        {"seconds -1\n", "bad length \"-1\""},
        {"seconds 1 2\n", "\"seconds\" takes one value"},
        {"volume 3\n", "unknown statement \"volume\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SoundRecipe recipe;
        std::string error;
        EXPECT_FALSE(recipe.Parse(c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SoundRecipe, LayersSoundAtTheirPitchWhereTheyArePlaced)
{
    // 1000 Hz from 0.1 s for 0.2 s, then nothing; a glide from 200 to 800 Hz over the whole
    // second of another recipe ends at its target pitch.
    const std::vector<float> placed = render("rate 8000\nseconds 0.5\nlayer sine tone 1000 start 0.1 length 0.2\n");
    ASSERT_EQ(placed.size(), 4000u);
    EXPECT_EQ(peakOf(placed, 0, 800), 0.0f);
    EXPECT_NEAR(cycles(placed, 800, 2400), 200, 1);
    EXPECT_EQ(peakOf(placed, 2401, 4000), 0.0f);
    EXPECT_NEAR(peakOf(placed, 800, 2400), 0.5, 0.01);

    const std::vector<float> glide = render("rate 8000\nseconds 1\nlayer sine tone 200..800\n");
    EXPECT_NEAR(cycles(glide, 0, 400), 0.05 * 200 * 1.07, 2);  // about 214 Hz early on
    EXPECT_NEAR(cycles(glide, 7600, 8000), 0.05 * 800 * 0.97, 2); // about 776 Hz at the end

    // A list of tones plays them in equal parts, as the tone form of the tool does.
    const std::vector<float> steps = render("rate 8000\nseconds 1\nlayer sine tone 300,600\n");
    EXPECT_NEAR(cycles(steps, 0, 4000), 150, 1);
    EXPECT_NEAR(cycles(steps, 4000, 8000), 300, 1);
}

TEST(SoundRecipe, EnvelopesShapeTheLayer)
{
    // Attack rises linearly, decay falls exponentially, release fades out after the length.
    const std::vector<float> s =
        render("rate 10000\nseconds 1\nlayer square tone 100 level 1 attack 0.1 length 0.5 release 0.2\n");
    EXPECT_NEAR(peakOf(s, 0, 500), 0.5, 0.02);
    EXPECT_NEAR(peakOf(s, 1000, 5000), 1.0, 0.01);
    EXPECT_NEAR(peakOf(s, 6000, 6100), 0.5, 0.02);
    EXPECT_EQ(peakOf(s, 7001, 10000), 0.0f);
    const std::vector<float> d = render("rate 10000\nseconds 1\nlayer square tone 100 level 1 decay 2\n");
    EXPECT_NEAR(peakOf(d, 4950, 5050), std::exp(-1.0), 0.02);
}

TEST(SoundRecipe, WavesAreCentredAndTheMixIsKeptUnderItsPeak)
{
    for (const char* wave : {"square duty 0.25", "square", "saw", "triangle", "sine"}) {
        SCOPED_TRACE(wave);
        const std::vector<float> s = render(std::string("rate 8000\nseconds 1\nlayer ") + wave + " tone 100\n");
        double sum = 0;
        for (float v : s)
            sum += v;
        EXPECT_NEAR(sum / double(s.size()), 0.0, 0.01);
        EXPECT_NEAR(peakOf(s, 0, s.size()), 0.5, 0.01);
    }
    // Two full-level layers would reach 2: the mix is scaled down to the peak, never up.
    const std::vector<float> loud = render("rate 8000\nseconds 0.1\npeak 0.8\nlayer sine tone 100 level 1\n"
                                           "layer sine tone 100 level 1\n");
    EXPECT_NEAR(peakOf(loud, 0, loud.size()), 0.8, 1e-4);
    const std::vector<float> quiet = render("rate 8000\nseconds 0.1\npeak 0.8\nlayer sine tone 100 level 0.3\n");
    EXPECT_NEAR(peakOf(quiet, 0, quiet.size()), 0.3, 0.01);
}

TEST(SoundRecipe, NoiseRepeatsForItsSeedOnly)
{
    const std::vector<float> a = render("rate 8000\nseconds 0.1\nlayer noise seed 5\n");
    const std::vector<float> b = render("rate 8000\nseconds 0.1\nlayer noise seed 5\n");
    const std::vector<float> c = render("rate 8000\nseconds 0.1\nlayer noise seed 6\n");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Pitched noise holds each value for one period of its tone.
    const std::vector<float> held = render("rate 8000\nseconds 0.1\nlayer noise tone 100\n");
    int changes = 0;
    for (size_t i = 1; i < held.size(); ++i)
        changes += held[i] != held[i - 1];
    EXPECT_NEAR(changes, 10, 1);
}
