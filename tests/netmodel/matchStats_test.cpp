// The statistics an Internet match keeps of the opponent's best shot, per user in the
// temporary folder, and the month-old cleaning of the match's temporary files: names from ids
// never leave their folder, a foreign or oversized file is made afresh, and figures are rebuilt
// from the rounds the model stores.
#include "game/match/matchStats.h"
#include "game/match/tempFiles.h"
#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/MatchModelRecord.h"

#include "core/formats/Preferences.h"
#include "platform/files/cp_file.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class MatchStatsTest : public testing::Test {
protected:
    TempFolders folders;
    KelvadorNetworkModel model;

    std::string StatsFile(const std::string& name) const { return folders.Temp("dat/" + name + ".stat"); }
    std::string Log() const { return readTextFile(folders.Save("log.txt")); }

    // The opponent (the model's second player) scored 30 in round 2 with its first weapon and
    // 50 more in round 4 with the second of what was left; the first player's rounds score
    // more, and are not the opponent's.
    void PlayFiveRounds()
    {
        model.edit([](MatchModelRecord& record) {
            record.round = 6;
            ModelPlayer& start = record.players[1];
            start.weaponCount = 4;
            std::fill(std::begin(start.weapons), std::end(start.weapons), -1);
            for (int k = 0; k < 4; ++k)
                start.weapons[k] = 11 + k;
            const int32_t scores[6][2] = {{0, 0}, {500, 0}, {500, 30}, {900, 30}, {900, 80}, {1400, 80}};
            for (int round = 0; round < 6; ++round)
                for (int p = 0; p < 2; ++p)
                    record.roundShots[round][p].score = scores[round][p];
            record.roundShots[2][1].weaponSlot = 0;
            record.roundShots[4][1].weaponSlot = 1;
        });
    }

    static void Store(const std::string& path, const std::string& user, int hit, int used)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        auto store = Preferences::Create(path.c_str(), 0, 0);
        store->SetString("Username", user.c_str(), false);
        store->SetInt("HighestWeaponHit", hit, false);
        store->SetInt("HighestWeaponUsed", used, true);
    }
};

TEST(TempFiles, IdsNameFilesOnlyWithSafeCharacters)
{
    for (const char* id : {"a", "Ab9_-", "lan"})
        EXPECT_EQ(fileId(id), id);
    const std::string longest(64, 'x');
    EXPECT_EQ(fileId(longest), longest);
    std::vector<std::string> hashed;
    const std::vector<std::string> ids = {"", "../up", "a/b", "a\\b", "a:b", "dot.", std::string(65, 'x'),
                                          std::string("nul\0x", 5)};
    for (const std::string& id : ids) {
        const std::string name = fileId(id);
        ASSERT_EQ(name.size(), 17u) << id;
        EXPECT_EQ(name[0], 'u');
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 1), std::string::npos) << name;
        hashed.push_back(name);
    }
    std::sort(hashed.begin(), hashed.end());
    EXPECT_EQ(std::unique(hashed.begin(), hashed.end()), hashed.end()) << "two ids never share a file";
}

// A file exactly a month old stays; a millisecond more and it goes, if its name is one of the
// kind cleaned. Folders and other names stay whatever their age.
TEST(TempFiles, FilesAMonthOldAreKeptAndOlderOnesOfTheirKindDeleted)
{
    TempFolders folders;
    const std::string dir = folders.Temp("dat");
    const std::map<std::string, int64_t> ages = {
        {"a.stat", TEMP_FILE_LIFETIME_MS},   {"b.stat", TEMP_FILE_LIFETIME_MS + 1},
        {"c.stat", 1000},                    {"d.other", TEMP_FILE_LIFETIME_MS * 2},
        {"stat", TEMP_FILE_LIFETIME_MS * 2}, {"e.stat.bak", TEMP_FILE_LIFETIME_MS * 2},
    };
    for (const auto& [name, age] : ages)
        writeTextFile(dir + "/" + name, "x");
    ::mkdir((dir + "/old.stat").c_str(), 0700);
    auto ageOf = [&](const char* path) {
        const auto found = ages.find(std::filesystem::path(path).filename().string());
        return found == ages.end() ? TEMP_FILE_LIFETIME_MS * 10 : found->second;
    };
    auto named = [](const std::string& name) { return name.size() > 5 && name.substr(name.size() - 5) == ".stat"; };
    deleteMonthOldFiles(dir, named, ageOf);
    for (const auto& [name, age] : ages)
        EXPECT_EQ(fileExists(dir + "/" + name), name != "b.stat") << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/old.stat"));
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("Deleteing b.stat, it is older than 1 month\n"),
              std::string::npos);
    deleteMonthOldFiles(folders.Temp("none"), named, ageOf);
}

TEST_F(MatchStatsTest, AFirstMatchRebuildsTheOpponentsBestShotFromTheModel)
{
    PlayFiveRounds();
    const auto stats = MatchStats::Open("u1", "ANN");
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->HighestHit(), -1);
    stats->RebuildFromModel(model, 1);
    EXPECT_EQ(stats->HighestHit(), 50);
    EXPECT_EQ(stats->HighestUsed(), 13) << "the second of the weapons left after round 2";
    EXPECT_NE(Log().find("End of game stats init: highest score was 50 using 13 ("), std::string::npos);

    // Known figures are not rebuilt; they last to the next match.
    const auto again = MatchStats::Open("u1", "ANN");
    model.edit([](MatchModelRecord& record) { record.roundShots[4][1].score = 1000; });
    again->RebuildFromModel(model, 1);
    EXPECT_EQ(again->HighestHit(), 50);
}

TEST_F(MatchStatsTest, AnotherUsersFiguresAreDroppedAndRebuilt)
{
    PlayFiveRounds();
    Store(StatsFile("u1"), "BOB", 70, 3);
    const auto stats = MatchStats::Open("u1", "ANN");
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->HighestHit(), -1);
    stats->RebuildFromModel(model, 1);
    EXPECT_EQ(stats->HighestHit(), 50);
    EXPECT_EQ(stats->HighestUsed(), 13);

    // The name was taken: the next match keeps what this one found.
    const auto next = MatchStats::Open("u1", "ANN");
    EXPECT_EQ(next->HighestHit(), 50);
}

TEST_F(MatchStatsTest, OnlyMorePointsThanTheBestAndAboveZeroBecomeTheBest)
{
    struct Case {
        int32_t storedHit, points, hit, used;
    } cases[] = {
        {-1, 0, -1, -1}, {-1, -5, -1, -1}, {-1, 5, 5, 9}, {70, 70, 70, 2}, {70, 71, 71, 9},
    };
    for (const Case& c : cases) {
        Store(StatsFile("u2"), "ANN", c.storedHit, c.storedHit < 0 ? -1 : 2);
        MatchStats::Open("u2", "ANN")->Update(c.points, 9);
        const auto reread = MatchStats::Open("u2", "ANN");
        EXPECT_EQ(reread->HighestHit(), c.hit) << c.storedHit << " then " << c.points;
        EXPECT_EQ(reread->HighestUsed(), c.used) << c.storedHit << " then " << c.points;
    }
    MatchStats::Open("u2", "ANN")->Update(80, 1000);
    EXPECT_NE(Log().find("Game: stats: 80 points with weapon 1000"), std::string::npos)
        << "a weapon number past the list is logged, not looked up";
}

TEST_F(MatchStatsTest, AHostileIdOrAnOversizedFileStaysInsideAndIsMadeAfresh)
{
    const auto stats = MatchStats::Open("../../escape", "ANN");
    ASSERT_TRUE(stats);
    EXPECT_FALSE(fileExists(folders.Temp("escape.stat")));
    EXPECT_FALSE(fileExists(folders.Root() + "/escape.stat"));
    EXPECT_TRUE(fileExists(StatsFile(fileId("../../escape"))));

    Store(StatsFile("u3"), "ANN", 70, 3);
    writeTextFile(StatsFile("u3"), "{\"Username\":\"ANN\",\"HighestWeaponHit\":\"70\",\"pad\":\"" +
                                       std::string(size_t(MATCH_STATS_FILE_LIMIT), 'p') + "\"}");
    const auto fresh = MatchStats::Open("u3", "ANN");
    EXPECT_EQ(fresh->HighestHit(), -1);
    EXPECT_LE(std::filesystem::file_size(StatsFile("u3")), uintmax_t(MATCH_STATS_FILE_LIMIT));
    EXPECT_NE(Log().find("it is made afresh"), std::string::npos);
}

} // namespace
