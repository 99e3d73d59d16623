// The shared player: music on an audio output the test renders itself, and the switches in
// front of the sound-effect engine.
#include "SoundTestSupport.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/audio/VorbisDecoder.h"
#include "support/RecordingSfxEngine.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

namespace {

// The music fixture as the decoder gives it: one second of a 500 Hz tone, two channels.
const std::vector<float>& musicFrames()
{
    // The lambda runs once, on the first call, so the file is decoded a single time and the tests
    // share the returned reference.
    static const std::vector<float> frames = [] {
        const std::vector<uint8_t> bytes = readBytes(soundFixture("music_loop.ogg"));
        const std::vector<char> file(bytes.begin(), bytes.end());
        VorbisDecoder v;
        std::string why;
        EXPECT_TRUE(v.Open(file, &why)) << why;
        // Frames() counts frames of two samples each, hence a buffer twice that size, while Read
        // takes its count in frames.
        std::vector<int16_t> decoded(size_t(v.Frames()) * 2);
        EXPECT_EQ(v.Read(decoded.data(), int(v.Frames())), int(v.Frames()));
        std::vector<float> out(decoded.size());
        // Dividing by 32768, a power of two, is exact in float, which lets isTrack compare samples
        // with plain inequality instead of a tolerance.
        for (size_t i = 0; i < decoded.size(); ++i)
            out[i] = float(decoded[i]) / 32768.0f;
        return out;
    }();
    return frames;
}

size_t musicLength()
{
    return musicFrames().size() / 2;
}

class MusicPlayback : public ::testing::Test {
protected:
    TempFolders folders;
    // Declared before the player that is constructed from it, so it is built first and destroyed
    // last.
    AudioOutput output;
    AudioPlayback player{output};
    // Not owned: the player receives the engine through a unique_ptr, and this pointer only lets a
    // test look at what was recorded.
    RecordingSfxEngine* engine = nullptr;

    void SetUp() override
    {
        auto recording = std::make_unique<RecordingSfxEngine>();
        engine = recording.get();
        player.setSfxEngine(std::move(recording));
        // The positions used in the tests count on this length. A fatal failure here keeps the
        // test body from running.
        ASSERT_EQ(musicLength(), 44100u);
    }

    // Renders in pieces of an odd size, so that the track's end falls inside a piece.
    std::vector<float> render(size_t frames)
    {
        std::vector<float> out(2 * frames);
        // The last piece is shorter: 3000 frames are rendered as three pieces of 997 and one of 9.
        for (size_t done = 0; done < frames; done += 997)
            output.Render(out.data() + 2 * done, int(std::min<size_t>(997, frames - done)));
        return out;
    }

    // Whether the frames are the track's frames from the position on (wrapping), times a gain.
    static ::testing::AssertionResult isTrack(const std::vector<float>& out, size_t from, float gain = 1.0f)
    {
        const std::vector<float>& track = musicFrames();
        for (size_t i = 0; i < out.size(); ++i) {
            // The position is in frames and i in samples, so only the position is doubled. From
            // position 0, sample 88200 wraps round to sample 0 of the track.
            const float expected = track[(2 * from + i) % track.size()] * gain;
            if (out[i] != expected)
                return ::testing::AssertionFailure() << "sample " << i << " is " << out[i] << ", not " << expected;
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST_F(MusicPlayback, TheTrackLoopsWithoutAGap)
{
    ASSERT_TRUE(player.loadMusic(soundFixture("music_loop.ogg").c_str()));
    ASSERT_TRUE(player.playMusic());
    // These 93200 frames cross the end of the track twice. The first crossing, at frame 44100,
    // falls 232 frames into the 45th piece (44 * 997 = 43868), so one call to Render has to
    // deliver both sides of the seam.
    EXPECT_TRUE(isTrack(render(musicLength() * 2 + 5000), 0));
}

TEST_F(MusicPlayback, PauseAndResumeContinueWhereTheTrackStopped)
{
    player.loadMusic(soundFixture("music_loop.ogg").c_str());
    player.playMusic();
    render(3000);
    player.pauseSound();
    // The 2000 silent frames must not move the track on: after resuming, playback is expected at
    // frame 3000, not 5000.
    EXPECT_EQ(peak(render(2000)), 0.0f);
    player.resumeSound();
    EXPECT_TRUE(isTrack(render(2000), 3000));
}

TEST_F(MusicPlayback, SwitchingMusicOffRewindsTheTrack)
{
    EXPECT_FALSE(player.playMusic()) << "nothing loaded";
    player.loadMusic(soundFixture("music_loop.ogg").c_str());
    player.setMusicFlag(false);
    EXPECT_FALSE(player.playMusic()) << "music is off";
    EXPECT_EQ(peak(render(1000)), 0.0f);
    player.setMusicFlag(true);
    // No further playMusic call is made: setting the flag is enough to make the track sound.
    EXPECT_TRUE(isTrack(render(3000), 0));
    player.setMusicFlag(false);
    EXPECT_EQ(peak(render(1000)), 0.0f);
    player.setMusicFlag(true);
    // The 3000 frames heard before switching off are forgotten, so the track is at frame 0 and not
    // at 3000.
    EXPECT_TRUE(isTrack(render(1000), 0)) << "from the beginning again";
}

TEST_F(MusicPlayback, ATrackRewoundByTheGameStartsOverWhenTheApplicationComesBack)
{
    player.loadMusic(soundFixture("music_loop.ogg").c_str());
    player.playMusic();
    render(3000);
    player.stopMusic();
    EXPECT_EQ(peak(render(1000)), 0.0f);
    // Leaving and returning makes the track sound again even after stopMusic, unlike an
    // interruption, which leaves stopped music silent.
    player.applicationWillResignActive();
    player.applicationDidBecomeActive();
    EXPECT_TRUE(isTrack(render(1000), 0));
}

TEST_F(MusicPlayback, TheEndOfAnInterruptionRestartsOnlyMusicThatWasPlaying)
{
    player.loadMusic(soundFixture("music_loop.ogg").c_str());
    player.playMusic();
    render(3000);
    player.audioInterruption(AUDIO_INTERRUPTION_BEGAN);
    player.audioInterruption(AUDIO_INTERRUPTION_ENDED);
    // An interruption loses the position: playback restarts at frame 0, where pauseSound and
    // resumeSound would have gone on from 3000.
    EXPECT_TRUE(isTrack(render(1000), 0)) << "a fresh player from the beginning";

    player.stopMusic();
    player.audioInterruption(AUDIO_INTERRUPTION_BEGAN);
    player.audioInterruption(AUDIO_INTERRUPTION_ENDED);
    EXPECT_EQ(peak(render(1000)), 0.0f) << "prepared, silent";
    // The track is still loaded after the interruption, so playMusic works without another
    // loadMusic.
    player.playMusic();
    EXPECT_TRUE(isTrack(render(1000), 0));
}

TEST_F(MusicPlayback, VolumeAndTheOggFileBehindAnM4aName)
{
    // Only the .ogg file exists in the folder. Loading the .m4a name has to find it by its changed
    // extension.
    copyFile(soundFixture("music_loop.ogg"), folders.Data("music/title2.ogg"));
    player.setMusicVolume(50);
    ASSERT_TRUE(player.loadMusic(folders.Data("music/title2.m4a").c_str()));
    ASSERT_TRUE(player.playMusic());
    // Volume 50 is a gain of 0.5, and halving these samples is exact, so the strict comparison
    // still holds.
    EXPECT_TRUE(isTrack(render(2000), 0, 0.5f));
    player.setMusicVolume(100);
    // The new volume applies to the running track, which goes on from frame 2000 without a
    // restart.
    EXPECT_TRUE(isTrack(render(2000), 2000));
}

TEST_F(MusicPlayback, AFileThatCannotBeOpenedLeavesTheMusicSilent)
{
    writeTextFile(folders.Data("music/broken.ogg"), "not a stream");
    // A true result does not mean that the file could be decoded. The volume and stop calls that
    // follow must cope with a track that has no stream.
    EXPECT_TRUE(player.loadMusic(folders.Data("music/broken.ogg").c_str()));
    EXPECT_TRUE(player.playMusic()) << "the path is known";
    player.setMusicVolume(30);
    player.stopMusic();
    EXPECT_EQ(peak(render(1000)), 0.0f);
    player.freeMusic();
    // Freeing forgets the path too, so playMusic now reports failure.
    EXPECT_FALSE(player.playMusic());
}

TEST_F(MusicPlayback, EffectsAreHeldBackWhileOffOrInactiveAndPathsMadeNative)
{
    const int handle = player.loadWave("sfx\\common\\button.wav");
    // The backslashes are turned into slashes before the path reaches the engine.
    EXPECT_EQ(engine->loads, std::vector<std::string>{"sfx/common/button.wav"});
    player.setWaveFlag(false);
    EXPECT_TRUE(player.playWave(handle));
    player.setWaveFlag(true);
    player.applicationWillResignActive();
    EXPECT_TRUE(player.playWave(handle));
    EXPECT_TRUE(engine->plays.empty());
    player.applicationDidBecomeActive();
    EXPECT_TRUE(player.playWave(handle));
    // One entry for three playWave calls: the two held back were dropped, not queued for later.
    EXPECT_EQ(engine->plays, std::vector<int>{handle});
}
