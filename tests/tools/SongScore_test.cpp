/*
 * Checks songs written as text: the pitch of note names, the messages for bad songs, the length of
 * the loop and where in it there is sound. A song is parsed first and then rendered to samples,
 * which the last two tests scan for their loudest value in chosen stretches.
 */
#include "SongScore.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A4 is 440 Hz and each semitone is a factor of 2^(1/12), so C4, nine semitones lower, is 440 *
// 2^(-9/12) = 261.6256. A name that is refused, such as one without an octave or in lower case,
// gives 0.
TEST(SongScore, NoteNamesGiveEqualTemperedPitches)
{
    struct Case {
        const char* name;
        double hz;
    } cases[] = {
        {"A4", 440},      {"A3", 220},      {"C4", 261.6256}, {"C#4", 277.1826}, {"Db4", 277.1826},
        {"Bb2", 116.5409}, {"B1", 61.7354}, {"E0", 20.6017},  {"H4", 0},         {"C", 0},
        {"C10", 0},       {"c4", 0},        {"C#", 0},        {"x", 0},          {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(noteFrequency(c.name), c.hz, 1e-3) << c.name;
}

TEST(SongScore, BadSongsNameTheirLineAndReason)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"length 16\npattern lead C4\n", "line 2: no instrument \"lead\""},
        {"length 16\ninstrument lead sine\npattern lead C4 Q4\n", "line 3: bad step \"Q4\""},
        {"length 16\ninstrument lead\n", "line 2: an instrument needs a name and a wave"},
        {"length 16\ninstrument lead sine\npattern lead |\n", "the pattern has no steps"},
        {"tempo 0\n", "bad value \"0\" for \"tempo\""},
        {"tempo 120\n", "the song has no length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SongScore song;
        std::string error;
        EXPECT_FALSE(song.Parse(c.text, error));
        // The expected text may be any part of the message, so a case can leave out the line
        // number.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SongScore, TheLoopIsExactAndWhatRingsOnSoundsAgainAtItsStart)
{
    // 8 steps at 120 beats a minute and 2 steps a beat: 2 seconds. The last step's note rings
    // for a second after the end, so the loop's first second holds its tail.
    SongScore song;
    std::string error;
    ASSERT_TRUE(song.Parse("rate 8000\ntempo 120\nsteps 2\nlength 8\n"
                           "instrument lead sine release 1 level 0.5\n"
                           "pattern lead . . . . . . . A4\n",
                           error))
        << error;
    EXPECT_DOUBLE_EQ(song.LoopSeconds(), 2.0);
    const std::vector<float> loop = song.Render();
    ASSERT_EQ(loop.size(), 16000u);
    float head = 0, middle = 0;
    for (size_t i = 0; i < 4000; ++i)
        head = std::max(head, std::fabs(loop[i]));
    // The last step starts at 1.75 s, sample 14000, and its tail is over by sample 8000. What lies
    // between must be exact silence.
    for (size_t i = 8000; i < 14000; ++i)
        middle = std::max(middle, std::fabs(loop[i]));
    EXPECT_GT(head, 0.2f);
    EXPECT_EQ(middle, 0.0f);
}

TEST(SongScore, HeldStepsLengthenTheirNoteAndPatternsRepeat)
{
    // One held note over four steps, then a rest: the pattern of eight steps repeats twice.
    SongScore song;
    std::string error;
    ASSERT_TRUE(song.Parse("rate 8000\ntempo 60\nsteps 1\nlength 16\n"
                           "instrument organ square level 0.5\n"
                           "pattern organ C4 - - - . . . .\n",
                           error))
        << error;
    const std::vector<float> loop = song.Render();
    ASSERT_EQ(loop.size(), 16u * 8000u);
    // A step is one second here, 8000 samples. Ten samples at both ends are left out, so the edge
    // of a note cannot count for the second beside it.
    auto sounding = [&](int second) {
        float p = 0;
        for (size_t i = size_t(second) * 8000 + 10; i < size_t(second + 1) * 8000 - 10; ++i)
            p = std::max(p, std::fabs(loop[i]));
        return p > 0.1f;
    };
    for (int second = 0; second < 16; ++second)
        EXPECT_EQ(sounding(second), second % 8 < 4) << second;
}
