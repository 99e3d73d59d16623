#include "SfxEngineRig.h"
#include "SoundTestSupport.h"

#include "support/TempFolders.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

class OpenALEngine : public ::testing::Test {
protected:
    TempFolders folders;
    SfxEngineRig rig{SfxEngineKind::OpenAL};

    int load(const std::string& path) { return rig.player.loadWave(path.c_str()); }
    std::string log() const { return readTextFile(folders.Save("log.txt")); }
};

// The fade's clock: each step renders a little of the loopback output and keeps its level.
std::vector<double> g_fadeLevels;
std::vector<int> g_fadeSleeps;
AudioPlayback_OpenAL* g_faded = nullptr;

void recordFadeStep(int microseconds)
{
    // OpenAL ramps a new gain in over its next update; the level is taken after that.
    std::vector<float> out(2 * 2205);
    g_faded->renderLoopback(out.data(), 2205);
    g_fadeLevels.push_back(toneAmplitude(out, 0, 1000, 1764, 441));
    g_fadeSleeps.push_back(microseconds);
}

} // namespace

TEST_F(OpenALEngine, TheTwentyFifthEffectIsDroppedAndAFreedSourceIsReusedAtFullGain)
{
    const int tone = load(soundFixture("tone1k_stereo16.wav")); // one second
    for (int i = 0; i < AudioPlayback_OpenAL::kSources; ++i)
        ASSERT_TRUE(rig.player.playWave(tone)) << i;
    EXPECT_FALSE(rig.player.playWave(tone)) << "all 24 sources play";
    EXPECT_NEAR(toneAmplitude(rig.Render(4410), 0, 1000, 0, 4410), 24 * 0.5, 0.1);

    // Stopping fades all 24 down to a gain of 1/4096 and stops them; a source taken again
    // plays at the current volume, not at the faded gain it was left with.
    rig.player.stopAllWaves();
    rig.Render(441);
    EXPECT_EQ(peak(rig.Render(4410)), 0.0f);
    ASSERT_TRUE(rig.player.playWave(tone));
    EXPECT_NEAR(toneAmplitude(rig.Render(int(2205 + 4410)), 0, 1000, 2205, 4410), 0.5, 0.01);

    // Once one effect ends, the next takes its source.
    const int shortTone = load(soundFixture("tone1k_mono8.wav")); // half a second
    rig.player.stopAllWaves();
    rig.openal->waitForFades();
    for (int i = 0; i < AudioPlayback_OpenAL::kSources - 1; ++i)
        ASSERT_TRUE(rig.player.playWave(tone));
    ASSERT_TRUE(rig.player.playWave(shortTone));
    EXPECT_FALSE(rig.player.playWave(shortTone));
    rig.Render(44100 * 6 / 10);
    EXPECT_TRUE(rig.player.playWave(shortTone));
    EXPECT_FALSE(rig.player.playWave(shortTone));
}

TEST_F(OpenALEngine, AFadeHalvesTheGainEveryFiftyMicrosecondsAndStopsTheSources)
{
    g_fadeLevels.clear();
    g_fadeSleeps.clear();
    g_faded = rig.openal;
    rig.openal->setFadeSleep(recordFadeStep);
    const int tone = load(soundFixture("tone1k_stereo16.wav"));
    ASSERT_TRUE(rig.player.playWave(tone));
    rig.Render(441);
    rig.player.stopAllWaves();
    rig.openal->waitForFades();

    // From a volume of 100: 13 steps, 1 down to 1/4096, 650 microseconds of fade.
    ASSERT_EQ(g_fadeSleeps, std::vector<int>(13, 50));
    // (OpenAL takes a new gain in over a little more than a step's render, so the levels lag
    // the gains by a few percent; each is still half the one before.)
    EXPECT_NEAR(g_fadeLevels[0], 0.5, 0.01);
    EXPECT_NEAR(g_fadeLevels[1], 0.25, 0.015);
    for (size_t i = 2; i < g_fadeLevels.size(); ++i)
        EXPECT_NEAR(g_fadeLevels[i] / g_fadeLevels[i - 1], 0.5, 0.01) << "step " << i;
    rig.Render(441);
    EXPECT_EQ(peak(rig.Render(4410)), 0.0f);
}

namespace {

// A fade that the test holds: the second step waits until the free is being asked for, and
// every later step waits to be let go (for a while at most, so nothing hangs).
struct HeldFade {
    std::mutex mutex;
    std::condition_variable changed;
    int steps = 0;
    bool freeing = false;
    bool released = false;
};
HeldFade g_held;

void holdFade(int)
{
    std::unique_lock<std::mutex> lock(g_held.mutex);
    ++g_held.steps;
    g_held.changed.notify_all();
    if (g_held.steps == 2) {
        g_held.changed.wait_for(lock, std::chrono::seconds(5), [] { return g_held.freeing; });
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the free marks the slot
    } else if (g_held.steps > 2) {
        // Held until the test has listened: a loaded machine must not let the fade run ahead.
        // Should the free still be waiting for this step, it goes on after the time-out.
        g_held.changed.wait_for(lock, std::chrono::seconds(5), [] { return g_held.released; });
    }
}

} // namespace

TEST_F(OpenALEngine, AnEffectFreedDuringItsFadeStopsWithoutWaitingForTheFade)
{
    {
        std::lock_guard<std::mutex> lock(g_held.mutex);
        g_held.steps = 0;
        g_held.freeing = false;
        g_held.released = false;
    }
    rig.openal->setFadeSleep(holdFade);
    const int freed = load(soundFixture("tone1k_stereo16.wav"));
    const int kept = load(soundFixture("tone2k_stereo16.wav"));
    ASSERT_TRUE(rig.player.playWave(freed));
    ASSERT_TRUE(rig.player.playWave(kept));
    rig.player.stopAllWaves();
    {
        std::unique_lock<std::mutex> lock(g_held.mutex);
        g_held.changed.wait(lock, [] { return g_held.steps >= 2; });
        g_held.freeing = true;
    }
    g_held.changed.notify_all();
    EXPECT_TRUE(rig.player.freeWave(freed));

    // The fade is held: the freed effect is gone, the other one still fades.
    std::vector<float> out(2 * 2205);
    rig.openal->renderLoopback(out.data(), 2205);
    EXPECT_LT(toneAmplitude(out, 0, 1000, 1764, 441), 0.001);
    EXPECT_GT(toneAmplitude(out, 0, 2000, 1764, 441), 0.01);
    {
        std::lock_guard<std::mutex> lock(g_held.mutex);
        EXPECT_LT(g_held.steps, 13);
        g_held.released = true;
    }
    g_held.changed.notify_all();
    rig.openal->waitForFades();
    EXPECT_EQ(g_held.steps, 13) << "the other effect was faded to the end";
    EXPECT_EQ(log().find("OpenAL:"), std::string::npos) << log();
}

TEST_F(OpenALEngine, AnOggFileIsConvertedOnceAndTheCopyServesLaterRuns)
{
    copyFile(soundFixture("tone1k_stereo.ogg"), folders.Data("sfx/boom.ogg"));
    copyFile(soundFixture("tone1k_stereo.ogg"), folders.Data("sfx/bang.ogg"));
    ASSERT_NE(load(folders.Data("sfx/boom.ogg")), -1);
    ASSERT_NE(load(folders.Data("sfx/bang.wav")), -1) << "the missing WAVE file comes from the Ogg file";

    // The copies keep the relative path under the temporary folder; their sizes are the
    // samples decoded.
    const std::string boomCopy = folders.Temp(folders.Data("sfx/boom.wav").substr(1));
    const std::string bangCopy = folders.Temp(folders.Data("sfx/bang.wav").substr(1));
    const std::vector<uint8_t> copy = readBytes(boomCopy);
    ASSERT_GT(copy.size(), 44u);
    EXPECT_EQ(std::string(copy.begin(), copy.begin() + 4), "RIFF");
    const uint32_t dataSize = uint32_t(copy[40]) | uint32_t(copy[41]) << 8 | uint32_t(copy[42]) << 16 |
                              uint32_t(copy[43]) << 24;
    EXPECT_EQ(dataSize, copy.size() - 44);
    EXPECT_EQ(dataSize, 22050u * 2 * 2) << "half a second of 16-bit stereo";
    EXPECT_TRUE(fileExists(bangCopy));

    // A later run finds the copies and no longer reads the Ogg files.
    writeTextFile(folders.Data("sfx/boom.ogg"), "gone");
    std::filesystem::remove(folders.Data("sfx/bang.ogg"));
    SfxEngineRig later(SfxEngineKind::OpenAL);
    const int boom = later.player.loadWave(folders.Data("sfx/boom.ogg").c_str());
    const int bang = later.player.loadWave(folders.Data("sfx/bang.wav").c_str());
    ASSERT_NE(boom, -1);
    ASSERT_NE(bang, -1);
    ASSERT_TRUE(later.player.playWave(boom));
    EXPECT_NEAR(toneAmplitude(later.Render(2205 + 4410), 0, 1000, 2205, 4410), 0.5, 0.03);
}

TEST_F(OpenALEngine, APathLeavingItsFolderIsNeverCopiedOutsideTheTemporaryFolder)
{
    copyFile(soundFixture("tone1k_stereo.ogg"), folders.Data("up.ogg"));
    EXPECT_EQ(load("../../../../../../../../../../up.ogg"), -1);
    EXPECT_NE(log().find("Unable to open sound effect"), std::string::npos);
}

namespace {

// The streaming callback: a 1 kHz tone at half level, as floats, with its phase running on.
struct ToneSource {
    int64_t frame = 0;
    int channels = 2;
};

void fillTone(void* user, void* buffer, uint32_t bytes)
{
    auto* tone = static_cast<ToneSource*>(user);
    auto* out = static_cast<float*>(buffer);
    for (uint32_t i = 0; i < bytes / 4 / uint32_t(tone->channels); ++i, ++tone->frame)
        for (int c = 0; c < tone->channels; ++c)
            out[i * uint32_t(tone->channels) + uint32_t(c)] = float(0.5 * std::sin(2 * M_PI * 1000.0 * double(tone->frame) / 44100.0));
}

} // namespace

TEST_F(OpenALEngine, TheStreamingDevicePlaysWhatItsCallbackFills)
{
    AudioPlaybackEngine& engine = *rig.player.sfxEngine();
    ToneSource tone;
    EXPECT_FALSE(engine.deviceOpenWithFormat(AUDIO_SAMPLE_16BIT, 3, 44100, fillTone, 100, &tone));
    EXPECT_NE(log().find("AudioPlayback deviceOpen: Unsupported format"), std::string::npos);
    EXPECT_FALSE(engine.deviceClose()) << "nothing is open";

    ASSERT_TRUE(engine.deviceOpenWithFormat(AUDIO_SAMPLE_FLOAT, 2, 44100, fillTone, 100, &tone));
    EXPECT_FALSE(engine.deviceOpenWithFormat(AUDIO_SAMPLE_FLOAT, 2, 44100, fillTone, 100, &tone)) << "one stream";
    engine.deviceStartPlayback();
    // Four buffers of 50 ms were queued; the thread refills them as they are played. The
    // test takes the sound a little slower than real time, so the stream never runs dry.
    std::vector<float> out;
    for (int pass = 0; pass < 20; ++pass) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::vector<float> piece(2 * 1000);
        rig.openal->renderLoopback(piece.data(), 1000);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    size_t start = 0;
    while (start < out.size() / 2 && out[2 * start] == 0.0f && out[2 * start + 1] == 0.0f)
        ++start;
    ASSERT_LT(start + 100 + 8820, out.size() / 2) << "the stream sounds once started";
    EXPECT_NEAR(toneAmplitude(out, 0, 1000, start + 100, 8820), 0.5, 0.01);
    EXPECT_GT(tone.frame, 4 * 2205) << "the callback refilled the played buffers";
    engine.deviceStopPlayback();
    engine.deviceFlushBuffer();
    EXPECT_TRUE(engine.deviceClose());
    EXPECT_FALSE(engine.deviceClose());
    EXPECT_EQ(log().find("Fatal error"), std::string::npos);
}

TEST(OpenALEngineWithoutDevice, RunsSilentAndSaysSoOnce)
{
    TempFolders folders;
    AudioPlayback_OpenAL engine(OpenALOutput{"no such device"});
    engine.startSoundSystem();
    EXPECT_EQ(engine.loadWave(soundFixture("tone1k_stereo16.wav").c_str()), -1);
    EXPECT_FALSE(engine.playWave(1));
    EXPECT_TRUE(engine.stopAllWaves());
    EXPECT_FALSE(engine.freeWave(1));
    engine.setWaveVolume(50);
    const std::string log = readTextFile(folders.Save("log.txt"));
    size_t lines = 0;
    for (char c : log)
        lines += c == '\n';
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("no audio device"), std::string::npos);
}
