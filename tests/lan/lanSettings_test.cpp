#include "lanlobby/lanSettings.h"
#include "game/netmodel/MatchModelRecord.h"
#include "game/netmodel/lanVersion.h"

#include "common/commonServices.h"
#include "core/formats/Preferences.h"
#include "support/TempFolders.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <memory>

TEST(LanSettings, TheStoredColourIsAlwaysATankColour)
{
    TempFolders folders;
    writeTextFile(folders.Save("engine.cfg"), "{}\n");
    openCommonPreferences("engine.cfg", 32);
    EXPECT_EQ(lanColour(), 2); // missing
    const std::pair<int, int> cases[] = {{0, 2}, {2, 2}, {3, 3}, {5, 5}, {8, 8}, {9, 9}, {12, 9}, {-7, 2}};
    for (const auto& [stored, colour] : cases) {
        getCommonEngineStore().SetInt(kLanColourKey, stored, false);
        EXPECT_EQ(lanColour(), colour) << stored;
    }
}

TEST(LanSettings, APeerOfAnotherVersionIsTold)
{
    boost::property_tree::ptree same, newer, partial;
    for (auto* tree : {&same, &newer, &partial}) {
        tree->put("appVersionMajor", 2);
        tree->put("appVersionMinor", 7);
    }
    same.put("appVersionPatch", 3);
    newer.put("appVersionPatch", 4);
    EXPECT_TRUE(lanPeerVersionMatches(&same));
    EXPECT_FALSE(lanPeerVersionMatches(&newer));
    EXPECT_EQ(lanPeerVersion(&newer), "2.7.4");
    EXPECT_FALSE(lanPeerVersionMatches(&partial));
    EXPECT_EQ(lanPeerVersion(&partial), "2.7.?");
    EXPECT_FALSE(lanPeerVersionMatches(nullptr));
}

// A joined player's metadata comes from the other device: whatever it holds, the name reaches
// the model cut to 16 bytes and the colour is a tank colour.
TEST(LanSettings, AJoinedPlayersMetadataIsTakenWithinWhatTheMatchHolds)
{
    struct Case {
        const char* name;      // none: no "name" member
        const char* colour;    // none: no "color" member
        int expectedColour;
        const char* modelName;
    };
    const Case cases[] = {
        {"ANN", "4", 4, "ANN"},
        {"ABCDEFGHIJKLMNOPQRST", "12", 9, "ABCDEFGHIJKLMNOP"},
        {nullptr, nullptr, 2, ""},    // a missing colour is 1, which is no tank colour
        {"B", "-7", 2, "B"},
        {"C", "blue", 2, "C"},        // not a number: as missing
        {"D", "99999999999", 2, "D"}, // beyond an int: as missing
    };
    for (const Case& c : cases) {
        boost::property_tree::ptree tree;
        tree.put("appVersionMajor", 2);
        tree.put("appVersionMinor", 7);
        tree.put("appVersionPatch", 3);
        if (c.name)
            tree.put("name", c.name);
        if (c.colour)
            tree.put("color", c.colour);
        const JoinedPlayer joined = readJoinedPlayer(&tree);
        EXPECT_TRUE(joined.sameVersion);
        EXPECT_EQ(joined.colour, c.expectedColour) << (c.colour ? c.colour : "(none)");
        auto record = std::make_unique<MatchModelRecord>();
        setLanModelPlayer(*record, 3, joined.name, joined.colour);
        EXPECT_STREQ(record->players[3].name, c.modelName);
        EXPECT_EQ(record->players[3].color, c.expectedColour);
    }
    const JoinedPlayer none = readJoinedPlayer(nullptr);
    EXPECT_FALSE(none.sameVersion);
    EXPECT_EQ(none.version, "?.?.?");
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.colour, 2);
}

// The version a game of another version is started with, for the tests that play one.
TEST(LanSettings, OnlyAWholeVersionOfThreeNumbersIsTaken)
{
    const std::pair<const char*, bool> cases[] = {
        {"2.7.4", true},   {"0.0.0", true},  {"9999.12.0", true}, {"2.7", false},   {"2.7.3.0", false},
        {"2..3", false},   {"2.7.a", false}, {" 2.7.3", false},   {"2.7.3 ", false}, {"-2.7.3", false},
        {"10000.0.0", false}, {"2.7.99999999999", false}, {"", false},
    };
    for (const auto& [text, taken] : cases) {
        LanVersion version{-1, -1, -1};
        EXPECT_EQ(parseLanVersion(text, version), taken) << text;
    }
    LanVersion version{};
    ASSERT_TRUE(parseLanVersion("12.0.7", version));
    EXPECT_EQ(version.major, 12);
    EXPECT_EQ(version.minor, 0);
    EXPECT_EQ(version.patch, 7);
    // The tests run as this program's own version.
    EXPECT_EQ(lanVersionText(), "2.7.3");
}
