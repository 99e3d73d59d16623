/*
 * Checks SoundCache against a recording engine installed in the shared AudioPlayback, so that
 * loads, plays and frees can be compared as lists. Entries are addressed by their index in the
 * cache, while the recorded plays and frees carry the number the engine gave to a loaded sound,
 * which changes with each new load. Time passes only through CacheExpire, and failures are read
 * back from log.txt in a temporary save folder.
 */
#include "common/sound/SoundCache.h"
#include "platform/audio/AudioPlayback.h"
#include "support/RecordingSfxEngine.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

namespace {

// A fresh cache whose sounds go to an engine that records the loads, plays and frees.
class SoundCacheTest : public ::testing::Test {
protected:
    TempFolders folders;
    SoundCache cache;
    // Not owned: the player holds the engine, and the pointer is invalid once TearDown has
    // replaced it.
    RecordingSfxEngine* sfx = nullptr;

    void SetUp() override
    {
        auto engine = std::make_unique<RecordingSfxEngine>();
        // Taken before the move below, which leaves the local pointer empty.
        sfx = engine.get();
        AudioPlayback& player = AudioPlayback::sharedInstance();
        player.setSfxEngine(std::move(engine));
        player.setWaveFlag(true); // as in a fresh process: an earlier test may have switched it off
    }
    void TearDown() override { AudioPlayback::sharedInstance().setSfxEngine(nullptr); }

    std::string log() const { return readTextFile(folders.Save("log.txt")); }
};

} // namespace

TEST_F(SoundCacheTest, NamesAreAddedOnceAndFoundExactlyOrByTheirEnd)
{
    EXPECT_EQ(cache.CacheAdd("a.wav"), 0);
    EXPECT_EQ(cache.CacheAdd("sfx/b.wav"), 1);
    EXPECT_EQ(cache.CacheAdd("a.wav"), 0);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.CacheAdd(""), -1);
    EXPECT_EQ(cache.CacheAdd(std::string(256, 'x').c_str()), -1);
    // 255 characters is the longest name accepted. Index 2 also shows that the two refused names
    // took no place.
    EXPECT_EQ(cache.CacheAdd(std::string(255, 'x').c_str()), 2);

    EXPECT_EQ(cache.CacheFind("a.wav"), 0);
    EXPECT_EQ(cache.CacheFind("A.wav"), -1) << "case matters";
    EXPECT_EQ(cache.CacheFind("b.wav"), -1) << "the whole name";
    EXPECT_EQ(cache.CacheFindSuffix("b.wav"), 1);
    EXPECT_EQ(cache.CacheFindSuffix("/b.wav"), 1);
    EXPECT_EQ(cache.CacheFindSuffix("x/sfx/b.wav"), -1) << "longer than the name";
    // Every name ends in the empty text, so the search stops at entry 0.
    EXPECT_EQ(cache.CacheFindSuffix(""), 0) << "the first entry";
    EXPECT_TRUE(sfx->loads.empty()) << "nothing is loaded before it is played";
}

TEST_F(SoundCacheTest, APlayedSoundIsFreedWhenItsTimeRunsOutAndLoadedAgainOnItsNextPlay)
{
    cache.CacheAdd("a.wav");
    cache.CacheAdd("b.wav");
    cache.CachePlay(1, 60);
    EXPECT_EQ(sfx->loads, std::vector<std::string>{"b.wav"});
    EXPECT_EQ(sfx->plays, std::vector<int>{1});

    cache.CacheExpire(59.5);
    EXPECT_TRUE(sfx->frees.empty());
    // Only 0.5 of the first 60 was left here. The replay sets it back to 60, so another 59.5 frees
    // nothing and the last 0.5 brings it to exactly 0.
    cache.CachePlay(1, 60); // a play restarts the time, without a second load
    cache.CacheExpire(59.5);
    EXPECT_TRUE(sfx->frees.empty());
    cache.CacheExpire(0.5);
    EXPECT_EQ(sfx->frees, std::vector<int>{1}) << "the time reached 0";
    cache.CacheExpire(100);
    EXPECT_EQ(sfx->frees, std::vector<int>{1}) << "freed once";

    cache.CachePlay(1, 60);
    EXPECT_EQ(sfx->loads, (std::vector<std::string>{"b.wav", "b.wav"}));
    // The first two plays shared sound 1; the reload after the free got number 2.
    EXPECT_EQ(sfx->plays, (std::vector<int>{1, 1, 2}));

    cache.CachePlay(0, -1);
    cache.CacheExpire(1e9);
    EXPECT_EQ(sfx->frees, (std::vector<int>{1, 2})) << "b ran out; a, played with -1, never does";
    // Frees whatever is still loaded, even a sound without a time limit; here that is a.wav, the
    // third load. The second call finds nothing left to free.
    cache.CacheFreeAll();
    EXPECT_EQ(sfx->frees, (std::vector<int>{1, 2, 3}));
    cache.CacheFreeAll();
    EXPECT_EQ(sfx->frees, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(cache.Count(), 2) << "the entries stay";
}

TEST_F(SoundCacheTest, AnIndexOutsideTheListPlaysTheFirstEntryAndAnEmptyCacheNothing)
{
    cache.CachePlay(0, 60);
    cache.CacheLoad(3);
    EXPECT_TRUE(sfx->loads.empty());

    cache.CacheAdd("a.wav");
    cache.CacheAdd("b.wav");
    // Both 7 and -1 fall back to entry 0, so a.wav is loaded once and played twice.
    cache.CachePlay(7, 60);
    cache.CachePlay(-1, 60);
    EXPECT_EQ(sfx->loads, std::vector<std::string>{"a.wav"});
    EXPECT_EQ(sfx->plays, (std::vector<int>{1, 1}));
}

TEST_F(SoundCacheTest, ASoundThatCannotBeLoadedIsReportedOnEveryPlayAndRetried)
{
    // Makes the engine fail this load; the attempt is still recorded in loads.
    sfx->missing.insert("gone.wav");
    cache.CacheAdd("gone.wav");
    cache.CachePlay(0, 60);
    cache.CachePlay(0, 60);
    EXPECT_EQ(sfx->loads.size(), 2u) << "a failed load is tried again";
    EXPECT_TRUE(sfx->plays.empty());
    const std::string text = log();
    const size_t first = text.find("Can't CachePlay() gone.wav");
    ASSERT_NE(first, std::string::npos);
    // Searching from just past the first match proves that the second play wrote a report of its
    // own.
    EXPECT_NE(text.find("Can't CachePlay() gone.wav", first + 1), std::string::npos);
    cache.CacheExpire(100);
    EXPECT_TRUE(sfx->frees.empty());

    // Loaded ahead of play, the failure stays until its time runs out.
    cache.CacheLoad(0);
    EXPECT_EQ(sfx->loads.size(), 3u);
    // Unlike the plays above, this one makes no new attempt, since CacheLoad has already recorded
    // the failure. It does set the time to 5, so the expiry below reaches 0 and logs that there is
    // no sound to free.
    cache.CachePlay(0, 5);
    EXPECT_EQ(sfx->loads.size(), 3u);
    cache.CacheExpire(5);
    EXPECT_NE(log().find("Can't CacheExpire gone.wav"), std::string::npos);
    EXPECT_TRUE(sfx->frees.empty());
}
