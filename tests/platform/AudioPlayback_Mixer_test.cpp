#include "SfxEngineRig.h"
#include "SoundTestSupport.h"

#include "platform/audio/mixer/PcmBuffer.h"
#include "support/TempFolders.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

class MixerEngine : public ::testing::Test {
protected:
    TempFolders folders;
    SfxEngineRig rig{SfxEngineKind::Mixer};

    int load(const std::string& path) { return rig.player.loadWave(path.c_str()); }
};

} // namespace

TEST(PcmBuffer, ConvertsToTwoChannelsAtTheOutputRate)
{
    const float mono[] = {0.0f, 1.0f, 0.5f};
    const PcmBuffer doubled = makePcmBuffer(mono, 3, 1, 22050);
    ASSERT_EQ(doubled.Frames(), 6u) << "ceil(44100 / 22050 x 3)";
    const std::vector<float> expected = {0.0f, 0.5f, 1.0f, 0.75f, 0.5f, 0.5f};
    EXPECT_EQ(doubled.left, expected) << "linear steps between the source frames";
    EXPECT_EQ(doubled.right, expected) << "one channel feeds both";

    const float stereo[] = {0.25f, -0.25f, 0.5f, -0.5f};
    const PcmBuffer same = makePcmBuffer(stereo, 2, 2, 44100);
    EXPECT_EQ(same.left, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(same.right, (std::vector<float>{-0.25f, -0.5f}));

    const std::vector<float> ten(10, 0.0f);
    EXPECT_EQ(makePcmBuffer(ten.data(), 10, 1, 48000).Frames(), 10u) << "ceil(9.1875)";
    EXPECT_EQ(makePcmBuffer(ten.data(), 3, 1, 11025).Frames(), 12u);
    EXPECT_EQ(makePcmBuffer(ten.data(), 0, 1, 22050).Frames(), 0u);
}

TEST_F(MixerEngine, AMonoEffectAtHalfTheRatePlaysAtItsPitchOnBothSides)
{
    const int handle = load(soundFixture("tone440_mono22k.ogg"));
    ASSERT_NE(handle, -1);
    ASSERT_TRUE(rig.player.playWave(handle));
    const std::vector<float> out = rig.Render(2205 + 4410);
    EXPECT_NEAR(toneAmplitude(out, 0, 440, 2205, 4410), 0.5, 0.03);
    EXPECT_NEAR(toneAmplitude(out, 1, 440, 2205, 4410), 0.5, 0.03);
}

TEST_F(MixerEngine, TheTwentyFifthEffectCutsOffTheFirstAndStopSilencesAllAtOnce)
{
    const int low = load(soundFixture("tone1k_stereo16.wav"));
    const int high = load(soundFixture("tone2k_stereo16.wav"));
    ASSERT_TRUE(rig.player.playWave(low));
    for (int i = 0; i < VoiceMixer::kVoices; ++i)
        ASSERT_TRUE(rig.player.playWave(high));
    const std::vector<float> out = rig.Render(4410);
    EXPECT_LT(toneAmplitude(out, 0, 1000, 0, 4410), 0.001) << "the first effect's voice was taken";
    EXPECT_NEAR(toneAmplitude(out, 0, 2000, 0, 4410), 24 * 0.5, 0.05);

    EXPECT_TRUE(rig.player.stopAllWaves());
    EXPECT_EQ(peak(rig.Render(4410)), 0.0f);
}

TEST_F(MixerEngine, HandlesCountFromZeroAndAreNeverReused)
{
    const std::string tone = soundFixture("tone1k_stereo16.wav");
    EXPECT_EQ(load(tone), 0);
    EXPECT_EQ(load(tone), 1);
    EXPECT_TRUE(rig.player.freeWave(0));
    EXPECT_EQ(load(tone), 2);
    EXPECT_EQ(load(soundFixture("missing.wav")), -1);
    EXPECT_EQ(load(tone), 3) << "a failed load takes no handle";
}

TEST_F(MixerEngine, HasNoStreamingDevice)
{
    AudioPlaybackEngine& engine = *rig.player.sfxEngine();
    EXPECT_FALSE(engine.deviceOpenWithFormat(AUDIO_SAMPLE_16BIT, 2, 44100, nullptr, 100, nullptr));
    engine.deviceStartPlayback();
    EXPECT_FALSE(engine.deviceClose());
}

TEST_F(MixerEngine, AnInterruptionStopsTheMixerUntilTheNextPlay)
{
    const int handle = load(soundFixture("tone1k_stereo16.wav"));
    ASSERT_TRUE(rig.player.playWave(handle));
    rig.player.audioInterruption(AUDIO_INTERRUPTION_BEGAN);
    EXPECT_EQ(peak(rig.Render(4410)), 0.0f);
    rig.player.audioInterruption(AUDIO_INTERRUPTION_ENDED);
    ASSERT_TRUE(rig.player.playWave(handle));
    EXPECT_GT(peak(rig.Render(4410)), 0.4f);
}

// The whole way out: an SDL audio device (the disk driver, which writes what it is given to a
// file at the pace of real time) pulling the mixer.
TEST(MixerOnAnAudioDevice, AWaveAndAnOggEffectReachTheDevice)
{
    TempFolders folders;
    const std::string file = folders.Temp("device.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    SfxEngineRig rig(SfxEngineKind::Mixer);
    std::string error;
    ASSERT_TRUE(rig.output.Open(nullptr, &error)) << error;
    unsetenv("SDL_AUDIODRIVER");

    // Each effect is played once the device has written a stretch of silence, and looked for
    // in what the device wrote after that point. The device writes at the pace of real time,
    // so the test waits for the frames it needs: by the file's size, which costs nothing
    // however long the file grows, with the wall clock only guarding a device that stopped.
    const auto framesWritten = [&] {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(file, error);
        return error ? size_t(0) : size_t(size / 8);
    };
    const auto waitFor = [&](size_t frames) {
        const auto hung = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (framesWritten() < frames && std::chrono::steady_clock::now() < hung)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    for (const char* name : {"tone1k_stereo16.wav", "tone1k_stereo.ogg"}) {
        SCOPED_TRACE(name);
        const int handle = rig.player.loadWave(soundFixture(name).c_str());
        ASSERT_NE(handle, -1);
        waitFor(framesWritten() + 2048);
        const size_t start = framesWritten();
        ASSERT_TRUE(rig.player.playWave(handle));
        // The device may have taken a few buffers before the play reached the mixer, more when
        // the machine kept this thread waiting: the effect is looked for from where the first
        // sound after the play begins.
        std::vector<float> out;
        const auto readDevice = [&](size_t frames) {
            waitFor(frames);
            const std::vector<uint8_t> raw = readBytes(file);
            out.resize(raw.size() / 4);
            std::memcpy(out.data(), raw.data(), out.size() * 4);
        };
        readDevice(start + 4096 + 2048 + 4410);
        size_t onset = start;
        while (onset < out.size() / 2 && std::fabs(out[2 * onset]) < 0.01f)
            ++onset;
        ASSERT_LT(onset, out.size() / 2) << "no sound after the play";
        if (out.size() / 2 < onset + 1024 + 4410)
            readDevice(onset + 1024 + 4410);
        ASSERT_GE(out.size() / 2, onset + 1024 + 4410);
        EXPECT_NEAR(toneAmplitude(out, 0, 1000, onset + 1024, 4410), 0.5, 0.03);
        rig.player.stopAllWaves();
    }
    rig.output.Close();
}
