// The round terrains an Internet match keeps for its catch-up replays belong to that match: a
// player with two matches going finds in each only its own rounds, and ids that are not the
// backend's never make a file name; a stored round reads back as the terrain it was saved from.
#include "InternetMatchFixture.h"

#include "core/StateHash.h"
#include "platform/display/PixelFormat.h"
#include "platform/display/cp_screen.h"

#include <filesystem>

namespace {

class RoundTerrainFilesTest : public InternetMatchTest {
protected:
    PixelFormat screenBefore;

    // The terrain's colour image takes the screen's format, which a run's drawing back end
    // sets and a test process has none of: without it no image file is written.
    void SetUp() override
    {
        screenBefore = *cp_getPixelFormat();
        screenFormat() = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
        InternetMatchTest::SetUp();
    }
    void TearDown() override
    {
        InternetMatchTest::TearDown();
        screenFormat() = screenBefore;
    }
    static PixelFormat& screenFormat() { return const_cast<PixelFormat&>(*cp_getPixelFormat()); }

    // The dirt mask as a snapshot stores it.
    static Bytes TerrainMask()
    {
        Terrain& terrain = getTerrain();
        Bytes bytes(size_t(terrain.Width()) * size_t(terrain.Height()));
        bytes.resize(size_t(std::max(terrain.SaveSnapshot(bytes.data(), int32_t(bytes.size())), 0)));
        return bytes;
    }

    size_t RoundFiles() const
    {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folders.Temp("terrain")))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(RoundTerrainFilesTest, TwoInternetMatchesOfOnePlayerKeepTheirOwnRounds)
{
    Start();
    UseBackend("u1");
    ASSERT_TRUE(EnterMatch("m1"));
    getGame().SaveRoundTerrain();
    const Bytes firstMatch = TerrainMask();
    EXPECT_TRUE(fileExists(folders.Temp("terrain/masku1_m1_1")));
    EXPECT_TRUE(fileExists(folders.Temp("terrain/terrainu1_m1_1")));

    // The other match has no round 1 of its own: its replay would start from its beginning.
    ASSERT_TRUE(EnterMatch("m2"));
    EXPECT_FALSE(getGame().LoadRoundTerrain(1));
    getTerrain().MarkSquareA(400, 300, 40);
    const Bytes secondMatch = TerrainMask();
    ASSERT_NE(secondMatch, firstMatch);
    getGame().SaveRoundTerrain();

    ASSERT_TRUE(EnterMatch("m1"));
    ASSERT_TRUE(getGame().LoadRoundTerrain(1));
    EXPECT_EQ(TerrainMask(), firstMatch);
    ASSERT_TRUE(EnterMatch("m2"));
    ASSERT_TRUE(getGame().LoadRoundTerrain(1));
    EXPECT_EQ(TerrainMask(), secondMatch);
}

TEST_F(RoundTerrainFilesTest, IdsNotOfTheBackendsFormMakeNoFileName)
{
    Start();
    const struct {
        const char* user;
        const char* match;
    } cases[] = {
        {"u1", "../m1"}, {"u1", "m1/2"}, {"u1", "m_1"}, {"u1", "m123456789012345678901234567890123"}, {"../u1", "m1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.match);
        UseBackend(c.user);
        ASSERT_TRUE(EnterMatch(c.match));
        const size_t before = RoundFiles();
        getGame().SaveRoundTerrain();
        EXPECT_EQ(RoundFiles(), before);
        EXPECT_FALSE(getGame().LoadRoundTerrain(1));
        EXPECT_NE(MainLog().find("Game: no round terrain files for this match"), std::string::npos);
    }
    EXPECT_EQ(RoundFiles(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folders.Temp("m1")));
}

// A replay that starts from a stored round must stand on the terrain the round ended on: the
// mask, and the colour image in the screen's format, byte for byte.
TEST_F(RoundTerrainFilesTest, AStoredRoundReadsBackAsTheTerrainItWasSavedFrom)
{
    Start();
    UseBackend("u1");
    ASSERT_TRUE(EnterMatch("m1"));
    Terrain& terrain = getTerrain();
    terrain.MarkSquareA(300, 350, 30);
    const auto hashOf = [&] {
        StateHash hash;
        terrain.Hash(hash);
        return hash.Value();
    };
    const uint64_t saved = hashOf();
    getGame().SaveRoundTerrain();
    terrain.MarkSquareB(500, 350, 40);
    ASSERT_NE(hashOf(), saved);
    ASSERT_TRUE(getGame().LoadRoundTerrain(1));
    EXPECT_EQ(hashOf(), saved);

    // A mask file of the form before the alpha plane, or with a plane cut short, still loads.
    const std::string maskFile = folders.Temp("terrain/masku1_m1_1");
    std::string bytes = readTextFile(maskFile);
    const uint32_t length = uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 |
                            uint32_t(uint8_t(bytes[2])) << 16 | uint32_t(uint8_t(bytes[3])) << 24;
    ASSERT_GT(bytes.size(), 4 + length + 4);
    for (const size_t cut : {size_t(4 + length), bytes.size() - 1}) {
        writeTextFile(maskFile, bytes.substr(0, cut));
        terrain.MarkSquareB(500, 350, 40);
        EXPECT_TRUE(getGame().LoadRoundTerrain(1)) << cut;
    }
    EXPECT_NE(MainLog().find("Game: round terrain 1 has an alpha plane that does not fit its image; not used"),
              std::string::npos);
}
