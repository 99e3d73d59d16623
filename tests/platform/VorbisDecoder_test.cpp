// The Ogg Vorbis decoder on the synthesised fixtures: their format and length, the tone they
// hold, seeking, and streams it refuses.
#include "SoundTestSupport.h"

#include "platform/audio/VorbisDecoder.h"

#include <gtest/gtest.h>

namespace {

std::vector<char> fixture(const std::string& name)
{
    // Converted because the decoder takes its input as char, while readBytes returns unsigned
    // bytes.
    const std::vector<uint8_t> bytes = readBytes(soundFixture(name));
    return std::vector<char>(bytes.begin(), bytes.end());
}

// Every frame from the decoder's position on, as two channels of floats (mono doubled).
std::vector<float> decodeRest(VorbisDecoder& v)
{
    std::vector<float> stereo;
    // Room for 333 frames: 333 samples for mono, 666 for stereo.
    std::vector<int16_t> piece(size_t(333) * size_t(v.Channels()));
    int n;
    // The last count outlives the loop, because zero and negative results both end it and only
    // zero means a regular end.
    while ((n = v.Read(piece.data(), 333)) > 0) {
        for (int i = 0; i < n; ++i) {
            const int16_t* f = &piece[size_t(i) * size_t(v.Channels())];
            stereo.push_back(float(f[0]) / 32768.0f);
            stereo.push_back(float(f[v.Channels() > 1 ? 1 : 0]) / 32768.0f);
        }
    }
    EXPECT_EQ(n, 0) << "the stream ends without damage";
    return stereo;
}

} // namespace

TEST(VorbisDecoder, DecodesTheFixturesWholeWithTheirFormatLengthAndTone)
{
    struct Case {
        const char* name;
        int channels;
        uint32_t rate;
        uint64_t frames;
        double hz;
    };
    // The lengths are in frames at each file's own rate, so 6615 frames at 22050 Hz last 0.3
    // seconds.
    const Case cases[] = {
        {"tone1k_stereo.ogg", 2, 44100, 22050, 1000},
        {"tone440_mono22k.ogg", 1, 22050, 6615, 440},
        {"music_loop.ogg", 2, 44100, 44100, 500},
    };
    for (const Case& c : cases) {
        const std::vector<char> file = fixture(c.name);
        VorbisDecoder v;
        std::string why;
        ASSERT_TRUE(v.Open(file, &why)) << c.name << ": " << why;
        EXPECT_EQ(v.Channels(), c.channels) << c.name;
        EXPECT_EQ(v.Rate(), c.rate) << c.name;
        EXPECT_EQ(v.Frames(), c.frames) << c.name;
        const std::vector<float> stereo = decodeRest(v);
        EXPECT_EQ(stereo.size() / 2, c.frames) << c.name;
        // The tone's amplitude is measured at the rate the fixture was made with.
        const double scale = 44100.0 / double(c.rate);
        // toneAmplitude assumes 44100 Hz, so the 440 Hz tone stored at 22050 Hz has to be looked
        // for at 880 Hz. Frames 1000 to 4999 lie inside even the shortest fixture.
        EXPECT_GT(toneAmplitude(stereo, 0, c.hz * scale, 1000, 4000), 0.2) << c.name;
        // Half as high again there must be almost nothing, which a noisy or distorted decode would
        // not pass.
        EXPECT_LT(toneAmplitude(stereo, 0, c.hz * scale * 1.5, 1000, 4000), 0.02) << c.name;
    }
}

TEST(VorbisDecoder, SeekingGivesTheFramesFromThere)
{
    const std::vector<char> file = fixture("tone1k_stereo.ogg");
    VorbisDecoder v;
    std::string why;
    ASSERT_TRUE(v.Open(file, &why)) << why;
    // Reading everything leaves the decoder at its end, so the first seek also proves that it can
    // go back.
    const std::vector<float> whole = decodeRest(v);
    // The last target equals the length of the stream: seeking there succeeds and leaves nothing
    // to read.
    for (uint64_t to : {uint64_t(0), uint64_t(1), uint64_t(12345), uint64_t(22050)}) {
        ASSERT_TRUE(v.Seek(to)) << to;
        const std::vector<float> rest = decodeRest(v);
        // Two samples per frame: from frame 12345, 44100 - 24690 = 19410 samples remain.
        ASSERT_EQ(rest.size(), whole.size() - 2 * to) << to;
        // Compared exactly, so a seek that lands a frame off or decodes differently after the jump
        // fails.
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole.begin() + std::ptrdiff_t(2 * to))) << to;
    }
}

TEST(VorbisDecoder, RefusesWhatIsNotAWholeVorbisStream)
{
    std::vector<char> cut = fixture("tone1k_stereo.ogg");
    // Only the end of the stream is damaged, yet Open itself has to refuse it, before anything is
    // read.
    cut.resize(cut.size() - 10);
    std::vector<char> wav;
    for (uint8_t b : readBytes(soundFixture("tone1k_mono8.wav")))
        wav.push_back(char(b));
    for (const std::vector<char>& bytes : {cut, wav, std::vector<char>()}) {
        VorbisDecoder v;
        std::string why;
        EXPECT_FALSE(v.Open(bytes, &why));
        EXPECT_FALSE(why.empty());
    }
}
