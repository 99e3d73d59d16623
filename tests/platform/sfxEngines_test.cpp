// What both sound-effect engines answer alike, checked on each.
#include "SfxEngineRig.h"
#include "SoundTestSupport.h"

#include "support/TempFolders.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Ten periods of a 1 kHz tone, a little after the start.
constexpr size_t kFrom = 2205;
// Measurements cover kFrom up to kFrom + kSpan, so the tests that measure a tone render 2205 +
// 4410 = 6615 to have the whole window in hand.
constexpr size_t kSpan = 4410;

// Both members are built anew for each test. The folders are declared before the rig, so they
// exist when the player is created and are destroyed only after it.
class SfxEngines : public ::testing::TestWithParam<SfxEngineKind> {
protected:
    TempFolders folders;
    SfxEngineRig rig{GetParam()};

    // Reads the file again on each call, so a test can compare the log before and after a step.
    std::string log() const { return readTextFile(folders.Save("log.txt")); }
};

} // namespace

// Each TEST_P here runs once per listed kind, and the printed kind becomes the suffix of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Both, SfxEngines, ::testing::Values(SfxEngineKind::Mixer, SfxEngineKind::OpenAL),
                         ::testing::PrintToStringParamName());

TEST_P(SfxEngines, EveryKindOfFilePlaysItsTone)
{
    // A ".wav" name whose file is missing is served from the ".ogg" file of the same name.
    copyFile(soundFixture("tone1k_stereo.ogg"), folders.Data("sfx/only.ogg"));
    // The mono case leaves its tolerance at 0 because only the stereo branch reads it.
    struct Case {
        std::string path;
        bool stereo;
        double tolerance;
    } cases[] = {
        {soundFixture("tone1k_stereo16.wav"), true, 0.01},   {soundFixture("tone1k_mono8.wav"), false, 0},
        {soundFixture("tone1k_stereo24.wav"), true, 0.01},   {soundFixture("tone1k_stereo32.wav"), true, 0.01},
        {soundFixture("tone1k_stereofloat.wav"), true, 0.01}, {soundFixture("tone1k_stereo.ogg"), true, 0.03},
        {folders.Data("sfx/only.wav"), true, 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const int handle = rig.player.loadWave(c.path.c_str());
        ASSERT_NE(handle, -1) << log();
        ASSERT_TRUE(rig.player.playWave(handle));
        const std::vector<float> out = rig.Render(int(kFrom + kSpan));
        // These amplitudes count only the 1 kHz part. A pure sine of amplitude 0.5 has an RMS of
        // 0.5 / sqrt(2), about 0.354, so noise or distortion would show up as a larger RMS in the
        // comparison below.
        const double left = toneAmplitude(out, 0, 1000, kFrom, kSpan);
        const double right = toneAmplitude(out, 1, 1000, kFrom, kSpan);
        if (c.stereo) {
            EXPECT_NEAR(left, 0.5, c.tolerance);
            EXPECT_NEAR(right, 0.5, c.tolerance);
        } else {
            // A single channel reaches both sides at the same level (OpenAL pans it).
            EXPECT_GT(left, 0.2);
            EXPECT_NEAR(left, right, 0.01);
        }
        // Nothing but the tone: its power is all of the signal's.
        EXPECT_NEAR(channelRms(out, 0, kFrom, kSpan), left / std::sqrt(2.0), 0.01);
        // Stopped and freed before the next file, or this tone would add to the next measurement.
        EXPECT_TRUE(rig.player.stopAllWaves());
        EXPECT_TRUE(rig.player.freeWave(handle));
    }
}

TEST_P(SfxEngines, GiveTheSameAnswersToThePlaybackCalls)
{
    const std::string tone = soundFixture("tone1k_stereo16.wav");
    const int handle = rig.player.loadWave(tone.c_str());
    ASSERT_NE(handle, -1);

    EXPECT_TRUE(rig.player.playWave(handle));
    EXPECT_TRUE(rig.player.stopAllWaves());
    EXPECT_FALSE(rig.player.playWave(handle + 1000)) << "a handle that was never loaded";
    EXPECT_FALSE(rig.player.freeWave(handle + 1000));

    // Effects off, or the application inactive: true, and nothing sounds.
    rig.Render(4410);
    // The flag and the pause are tried one after the other, with the first undone before the
    // second, so each is shown to silence an effect by itself.
    rig.player.setWaveFlag(false);
    EXPECT_TRUE(rig.player.playWave(handle));
    rig.player.setWaveFlag(true);
    rig.player.pauseSound();
    EXPECT_TRUE(rig.player.playWave(handle));
    rig.player.resumeSound();
    // Rendered only once effects are on and sound has resumed: a play that had merely been held
    // back would be heard now.
    EXPECT_EQ(peak(rig.Render(4410)), 0.0f);

    // A sound is freed once; its handle plays nothing afterwards.
    EXPECT_TRUE(rig.player.freeWave(handle));
    EXPECT_FALSE(rig.player.freeWave(handle));
    EXPECT_FALSE(rig.player.playWave(handle));
    EXPECT_EQ(peak(rig.Render(4410)), 0.0f);
    // Covers all the calls above, including the second free and the plays on unknown or freed
    // handles: they may fail, but without an OpenAL line in the log.
    EXPECT_EQ(log().find("OpenAL:"), std::string::npos) << log();

    // Another sound loaded after the free is untouched by the second free.
    const int other = rig.player.loadWave(tone.c_str());
    ASSERT_NE(other, -1);
    EXPECT_TRUE(rig.player.playWave(other));
    EXPECT_NEAR(toneAmplitude(rig.Render(int(kFrom + kSpan)), 0, 1000, kFrom, kSpan), 0.5, 0.01);
}

TEST_P(SfxEngines, VolumeScalesEveryEffect)
{
    const int handle = rig.player.loadWave(soundFixture("tone1k_stereo16.wav").c_str());
    // Set after loading and before playing, so the volume must act on a sound that is already
    // loaded: half of 0.5 is the 0.25 expected on both sides.
    rig.player.setWaveVolume(50);
    ASSERT_TRUE(rig.player.playWave(handle));
    const std::vector<float> out = rig.Render(int(kFrom + kSpan));
    EXPECT_NEAR(toneAmplitude(out, 0, 1000, kFrom, kSpan), 0.25, 0.01);
    EXPECT_NEAR(toneAmplitude(out, 1, 1000, kFrom, kSpan), 0.25, 0.01);
}

TEST_P(SfxEngines, StoppingAllEffectsSilencesThem)
{
    const int handle = rig.player.loadWave(soundFixture("tone1k_stereo16.wav").c_str());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(rig.player.playWave(handle));
    // One copy peaks near 0.5 and two reach at most about 1.0, so a peak above 1.0 needs at least
    // three of the five sounding together, and an output that is not clipped at 1.
    EXPECT_GT(peak(rig.Render(441)), 1.0f);
    EXPECT_TRUE(rig.player.stopAllWaves());
    rig.Render(441); // OpenAL ramps a changed gain over a few frames
    EXPECT_EQ(peak(rig.Render(4410)), 0.0f);
}

TEST_P(SfxEngines, BadFilesAreRefusedWithALineAndLeaveNothingBehind)
{
    const std::vector<uint8_t> ogg = readBytes(soundFixture("tone1k_stereo.ogg"));
    const std::vector<uint8_t> wav = readBytes(soundFixture("tone1k_stereo16.wav"));
    std::vector<uint8_t> damaged = ogg;
    // Flips a single bit halfway through the file, leaving its length as it was.
    damaged[damaged.size() / 2] ^= 0x40;
    std::vector<uint8_t> lying = wav;
    // With the plain 44-byte WAV header, these four bytes are the little-endian size of the sample
    // data. They now read 0x7FFFFFFF, about 2 GB, far beyond what the file holds.
    lying[40] = 0xFF, lying[41] = 0xFF, lying[42] = 0xFF, lying[43] = 0x7F;
    std::vector<uint8_t> compressed = wav;
    // Byte 20 is the low byte of the format tag in that header: 1 means PCM, while 2 names a
    // compressed format.
    compressed[20] = 2;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"missing.wav", {}},
        {"text.ogg", {'n', 'o', 't', ' ', 'o', 'g', 'g'}},
        {"cut.ogg", {ogg.begin(), ogg.begin() + long(ogg.size() / 2)}},
        {"damaged.ogg", damaged},
        {"lying.wav", lying},
        {"compressed.wav", compressed},
        {"short.wav", {wav.begin(), wav.begin() + 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folders.Data(std::string("sfx/") + c.name);
        // A case without bytes writes no file, which is how "missing.wav" comes to be missing.
        if (!c.bytes.empty())
            writeBytes(path, c.bytes);
        // Taken anew for each case, so a line logged for an earlier file does not count for this
        // one.
        const size_t before = log().size();
        EXPECT_EQ(rig.player.loadWave(path.c_str()), -1);
        EXPECT_GT(log().size(), before) << "a line says why";
    }
    copyFile(soundFixture("three_channels.ogg"), folders.Data("sfx/three.ogg"));
    copyFile(soundFixture("three_channels.wav"), folders.Data("sfx/three.wav"));
    EXPECT_EQ(rig.player.loadWave(folders.Data("sfx/three.ogg").c_str()), -1);
    EXPECT_EQ(rig.player.loadWave(folders.Data("sfx/three.wav").c_str()), -1);

    // No half-converted copy of a broken stream is left in the temporary folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.Temp())) {
        // Folders may stay, and so may a file called three.wav. Anything else, such as a cut.wav
        // made from cut.ogg, fails the test.
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(entry.is_directory() || name == "three.wav") << entry.path();
    }
}
