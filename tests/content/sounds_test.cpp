// Every sound effect and music loop the game opens exists and decodes, and sounds.
#include "platform/audio/WavFile.h"
#include "platform/audio/openal/oggToWav.h"
#include "support/TempFolders.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string built(const std::string& name)
{
    // BUILT_DATA is wrapped in a std::string first, because two plain character pointers cannot be
    // added.
    return std::string(BUILT_DATA) + "/" + name;
}

// The peak and the root mean square of a decoded file's samples.
struct Loudness {
    float peak = 0;
    double rms = 0;
    double seconds = 0;
};

// Reads a WAV file and fills in its loudness; returns false and leaves out untouched if the file
// cannot be read. The peak is raised from the value already in out, so callers pass a fresh
// Loudness for each file.
bool measure(const std::string& path, Loudness& out)
{
    WavFile wav;
    if (readWavFile(path.c_str(), wav) != WavError::None)
        return false;
    const std::vector<float> samples = wavSamplesToFloat(wav);
    double sum = 0;
    for (float v : samples) {
        out.peak = std::max(out.peak, std::fabs(v));
        sum += double(v) * v;
    }
    // An empty file gets an rms of 0 here, where the division would otherwise be 0 / 0.
    out.rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
    // The conversion to double comes before the division, so sounds shorter than a second keep
    // their fraction.
    out.seconds = double(wav.Frames()) / wav.format.sampleRate;
    return true;
}

} // namespace

TEST(BuiltSounds, TheEffectsTheGameLoadsDecodeAndAreHeard)
{
    std::vector<std::string> names = {"sfx/common/button.wav", "sfx/common/warn.wav", "sfx/common/tick.wav",
                                      "sfx/notification.wav", "sfx/bigpop.wav", "sfx/pop.wav", "sfx/wooshpop.wav",
                                      "sfx/cannonpop.wav", "sfx/camerasnap.wav", "sfx/previous.wav", "sfx/next.wav",
                                      "sfx/pickweap.wav", "sfx/weapondelete.wav", "sfx/rubberbullet.wav",
                                      "sfx/ballbounce.wav", "sfx/logobounce.wav", "sfx/intro_sting.wav",
                                      "sfx/titlestart.wav"};
    for (int i = 1; i <= 6; ++i)
        names.push_back("sfx/rocks_" + std::to_string(i) + ".wav");
    // Weapon sounds are taken from the folder itself, so a newly added one is checked without a
    // change here. Subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(built("weapdata")))
        if (entry.path().extension() == ".wav")
            names.push_back("weapdata/" + entry.path().filename().string());
    // The fixed list has 18 names and the rocks add 6, which makes 24; more than 30 therefore
    // needs at least 7 weapon sounds, and an empty folder cannot pass unnoticed.
    ASSERT_GT(names.size(), 30u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Loudness sound;
        ASSERT_TRUE(measure(built(name), sound));
        EXPECT_GT(sound.seconds, 0.01);
        EXPECT_LT(sound.seconds, 3);
        EXPECT_LE(sound.peak, 1.0f);
        EXPECT_GT(sound.peak, 0.1f); // loud enough to hear
        EXPECT_GT(sound.rms, 0.005);
    }
    Loudness silence;
    ASSERT_TRUE(measure(built("sfx/common/silence.wav"), silence));
    EXPECT_GT(silence.seconds, 0.05);
    // An exact comparison is right here: the peak stays 0 only if every sample is 0.
    EXPECT_EQ(silence.peak, 0.0f);
}

TEST(BuiltSounds, EveryMusicLoopDecodesWhole)
{
    TempFolders folders;
    for (const char* name : {"title", "kelvador", "ingame"}) {
        SCOPED_TRACE(name);
        const std::string wav = folders.Temp(std::string(name) + ".wav");
        // Music is stored as Ogg, so it is first decoded to a temporary WAV file that measure can
        // read.
        ASSERT_TRUE(convertOggToWav(built(std::string("music/") + name + ".ogg").c_str(), wav.c_str()));
        Loudness music;
        ASSERT_TRUE(measure(wav, music));
        EXPECT_GT(music.seconds, 10);
        EXPECT_LT(music.seconds, 40);
        EXPECT_LE(music.peak, 1.0f);
        EXPECT_GT(music.rms, 0.05);
    }
}
