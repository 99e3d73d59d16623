/*
 * Checks music naming and playback, the transition sound, volume limits and the spinner's clock.
 * The music tests look at the name the service remembers; the sound tests look at the calls the
 * sfx object recorded, such as stops and plays. The spinner runs without images, so its frame
 * number and position are what can be observed.
 */
#include "CommonFixture.h"

#include "common/sound/commonSound.h"
#include "common/art/commonSpinner.h"

TEST(CommonMusic, FileNamesKeepTheDirectoryAndTakeTheFixedExtension)
{
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"music/title2.ogg", "music\\title2.m4a"},
        {"title", "title.m4a"},
        {"a\\b\\c.mp3", "a\\b\\c.m4a"},
        {"", ".m4a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getCommonMusicFile(c.name), c.file) << c.name;
}

TEST_F(CommonFixture, MusicRestartsOnlyForAnotherName)
{
    EXPECT_TRUE(playCommonMusic("music/Title2.ogg"));
    EXPECT_EQ(getCommonMusicName(), "music/Title2.ogg");
    // Names are compared without regard to case. The call still returns true, and the remembered
    // name keeps its first spelling.
    EXPECT_TRUE(playCommonMusic("MUSIC/title2.OGG")); // the same music: nothing happens
    EXPECT_EQ(getCommonMusicName(), "music/Title2.ogg");
    playCommonMusic("music/game.ogg");
    EXPECT_EQ(getCommonMusicName(), "music/game.ogg");
    stopCommonMusic();
    EXPECT_EQ(getCommonMusicName(), "");
}

TEST_F(CommonFixture, TheTransitionSoundOutlivesTheNextScenesStop)
{
    // Starting it stops the other sounds first. Until it is cleared, stopCommonSounds does
    // nothing, so a new scene's routine stop cannot cut it off.
    playCommonTransitionSound(3);
    EXPECT_EQ(sfx->stops, 1);
    EXPECT_EQ(sfx->plays, std::vector<int>{3});
    stopCommonSounds();
    EXPECT_EQ(sfx->stops, 1);
    clearCommonTransitionSound();
    stopCommonSounds();
    EXPECT_EQ(sfx->stops, 2);
    playCommonTransitionSound(-1); // none: only the stop
    EXPECT_EQ(sfx->plays, std::vector<int>{3});
    clearCommonTransitionSound();
}

TEST_F(CommonFixture, VolumesClampAndReachThePlatform)
{
    setCommonWaveVolume(150);
    setCommonMusicVolume(-3);
    EXPECT_EQ(getCommonWaveVolume(), 100);
    EXPECT_EQ(getCommonMusicVolume(), 0);
    // Only the wave volume goes to the sound effects, already clamped; the music volume does not
    // appear in this list.
    EXPECT_EQ(sfx->volumes, std::vector<int>{100});
}

// Without art the spinner has no frames to draw, but it still keeps its time.
TEST(CommonSpinner, AdvancesWholeFramesAndKeepsTheRest)
{
    setCommonSpinner(0, "nothing", 12, 4);
    initCommonSpinner();
    updateCommonSpinner(1.0);
    EXPECT_EQ(getCommonSpinnerFrame(), 0) << "hidden: no animation";
    showCommonSpinner(10, 20);
    // At 4 frames a second a frame lasts 0.25 seconds: 1.1 seconds give four frames and leave 0.1
    // over.
    updateCommonSpinner(1.1);
    EXPECT_EQ(getCommonSpinnerFrame(), 4);
    updateCommonSpinner(0.15); // 0.1 kept + 0.15
    EXPECT_EQ(getCommonSpinnerFrame(), 5);
    // Eight more frames make 5 + 8 = 13, which wraps at 12 to frame 1.
    updateCommonSpinner(2.1); // eight frames
    EXPECT_EQ(getCommonSpinnerFrame(), 1) << "wraps at the frame count";
    hideCommonSpinner();
    showCommonSpinner(-1, -1);
    EXPECT_EQ(getCommonSpinnerFrame(), 1) << "showing does not rewind";
    int x, y;
    getCommonSpinnerPosition(&x, &y);
    EXPECT_EQ(x, -1) << "no first image: no automatic place";
    EXPECT_EQ(y, -1);
}
