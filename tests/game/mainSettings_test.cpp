#include "game/settings/mainSettings.h"

#include "game/tanks/Player.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class MainSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { setConfigDefaults(); }

    std::string File() const { return folders.Save("kv.cfg"); }
    std::string Log() const { return readTextFile(folders.Save("log.txt")); }

    TempFolders folders;
};

TEST_F(MainSettingsTest, MissingFileIsWrittenWithTheDefaults)
{
    loadConfig();
    EXPECT_EQ(readTextFile(File()), "<KV_CONFIG\n"
                                    "    networkExeCRC=\"0\"\n"
                                    "    networkForceToWindow=\"1\"\n"
                                    "    networkIPSupport=\"0\"\n"
                                    "    networkIP2IPAddress=\"\"\n"
                                    "    player1Name=\"PLAYER 1\"\n"
                                    "    player1Color=\"2\"\n"
                                    "    player2Name=\"PLAYER 2\"\n"
                                    "    player2Color=\"3\"\n"
                                    "    cpuDifficulty=\"4\"\n"
                                    "    netPlayerName=\"Player\"\n"
                                    "    startupCheckUpdates=\"0\"\n"
                                    "    musicVolume=\"90\"\n"
                                    "    soundVolume=\"80\"\n"
                                    "    fullscreen=\"0\"\n"
                                    "    musicEnabled=\"1\"\n"
                                    "    soundEnabled=\"1\"\n"
                                    "    versionNumber=\"v2.7.3\"\n"
                                    "    silenceButtonSfx=\"0\"\n"
                                    "/>\n");
}

// The game leaves the switches that are off out of the file it writes; reading that file back,
// on this start or the next, is no reason for a line in the log.
TEST_F(MainSettingsTest, TheFileTheGameWroteReadsBackWithoutALine)
{
    loadConfig(); // a first start writes the defaults
    loadConfig();
    mainSettings().syncLogTxt = true;
    saveConfig();
    loadConfig();
    EXPECT_TRUE(mainSettings().syncLogTxt);
    EXPECT_FALSE(mainSettings().logTxt);
    EXPECT_EQ(Log().find("Settings:"), std::string::npos) << Log();
}

TEST_F(MainSettingsTest, ChangedSettingsRoundTrip)
{
    MainSettings& s = mainSettings();
    s.logTxt = true;
    s.autoPlay = 1;
    s.player1Name = "Ada";
    s.player1Color = 7;
    s.player2Name = "Grace Hopper";
    s.player2Color = 9;
    s.cpuDifficulty = 0;
    s.musicVolume = 0;
    s.soundVolume = 100;
    s.musicEnabled = false;
    s.silenceButtonSfx = true;
    s.networkIP2IPAddress = "10.0.0.2";
    saveConfig();
    const std::string written = readTextFile(File());
    EXPECT_NE(written.find("    logTxt=\"1\"\n"), std::string::npos);
    EXPECT_NE(written.find("    autoPlay=\"1\"\n"), std::string::npos);

    setConfigDefaults();
    loadConfig();
    const MainSettings& r = mainSettings();
    EXPECT_TRUE(r.logTxt);
    EXPECT_EQ(r.autoPlay, 0); // written for the record, never read back
    // The run's own autoplay outlasts a reading of the file (the main menu reads it each time).
    mainSettings().autoPlay = 1;
    loadConfig();
    EXPECT_EQ(mainSettings().autoPlay, 1);
    EXPECT_EQ(mainSettings().player1Name, "Ada");
    EXPECT_EQ(r.player1Name, "Ada");
    EXPECT_EQ(r.player1Color, 7);
    EXPECT_EQ(r.player2Name, "Grace Hopper");
    EXPECT_EQ(r.player2Color, 9);
    EXPECT_EQ(r.cpuDifficulty, 0);
    EXPECT_EQ(r.musicVolume, 0);
    EXPECT_EQ(r.soundVolume, 100);
    EXPECT_FALSE(r.musicEnabled);
    EXPECT_TRUE(r.soundEnabled);
    EXPECT_TRUE(r.silenceButtonSfx);
    EXPECT_EQ(r.networkIP2IPAddress, "10.0.0.2");

    // The players of the next match take their names and colours from here.
    resetPlayers();
    EXPECT_STREQ(playerRecord(0).name, "Ada");
    EXPECT_EQ(playerRecord(1).color, 9);
}

// A number is read from the value's leading sign and digits and limited per key; a value that
// starts with none reads as 0.
TEST_F(MainSettingsTest, NumbersAreReadFromTheirLeadingDigitsAndLimitedPerKey)
{
    struct Case {
        const char* attribute;
        int32_t MainSettings::*field;
        int32_t expected;
    };
    const Case cases[] = {
        {"player1Color=\"15\"", &MainSettings::player1Color, 9},
        {"player2Color=\"-1\"", &MainSettings::player2Color, 0},
        {"cpuDifficulty=\"-3\"", &MainSettings::cpuDifficulty, 0},
        {"musicVolume=\"250\"", &MainSettings::musicVolume, 100},
        {"soundVolume=\"99999999999999\"", &MainSettings::soundVolume, 100},
        {"networkExeCRC=\"-7\"", &MainSettings::networkExeCRC, 0},
        {"networkExeCRC=\"2147483648\"", &MainSettings::networkExeCRC, 2147483647},
        {"player1Color=\"red\"", &MainSettings::player1Color, 0},
        {"player2Color=\"7th\"", &MainSettings::player2Color, 7},
        {"cpuDifficulty=\"+3\"", &MainSettings::cpuDifficulty, 3},
        {"cpuDifficulty=\"- 3\"", &MainSettings::cpuDifficulty, 0},
        {"musicVolume=\"12abc\"", &MainSettings::musicVolume, 12},
        {"soundVolume=\"\"", &MainSettings::soundVolume, 0},
        {"musicVolume=\"loud\"", &MainSettings::musicVolume, 0},
    };
    for (const Case& c : cases) {
        writeTextFile(File(), std::string("<KV_CONFIG ") + c.attribute + " />\n");
        loadConfig();
        EXPECT_EQ(mainSettings().*c.field, c.expected) << c.attribute;
    }
    writeTextFile(File(), "<KV_CONFIG fullscreen=\"1x\" musicEnabled=\"0\" soundEnabled=\"on\" logTxt=\"yes\" />");
    loadConfig();
    EXPECT_TRUE(mainSettings().fullscreen);
    EXPECT_FALSE(mainSettings().musicEnabled);
    EXPECT_FALSE(mainSettings().soundEnabled);
    EXPECT_FALSE(mainSettings().logTxt);
    EXPECT_NE(Log().find("Settings: kv.cfg has logTxt=\"yes\", not a number; reading it as 0"), std::string::npos);
    // The file that was read is left as it was until the settings are saved.
    EXPECT_NE(readTextFile(File()).find("yes"), std::string::npos);
}

// A setting the file lacks reads as 0, false or empty, not as its default; so does every
// setting of a tag without attributes.
TEST_F(MainSettingsTest, MissingSettingsReadAsZeroFalseOrEmpty)
{
    for (const char* text : {"<KV_CONFIG\n/>\n", "<KV_CONFIG logTxt=\"0\" />"}) {
        SCOPED_TRACE(text);
        writeTextFile(File(), text);
        loadConfig();
        const MainSettings& s = mainSettings();
        EXPECT_EQ(s.player1Name, "");
        EXPECT_EQ(s.player2Name, "");
        EXPECT_EQ(s.netPlayerName, "");
        EXPECT_EQ(s.versionNumber, "");
        EXPECT_EQ(s.player1Color, 0);
        EXPECT_EQ(s.player2Color, 0);
        EXPECT_EQ(s.cpuDifficulty, 0);
        EXPECT_FALSE(s.networkForceToWindow);
        EXPECT_EQ(s.musicVolume, 0);
        EXPECT_EQ(s.soundVolume, 0);
        EXPECT_FALSE(s.musicEnabled);
        EXPECT_FALSE(s.soundEnabled);
    }
    EXPECT_NE(Log().find("Settings: kv.cfg has no player1Name, reading it as empty"), std::string::npos);
    EXPECT_NE(Log().find("Settings: kv.cfg has no networkForceToWindow, reading it as 0"), std::string::npos);
}

TEST_F(MainSettingsTest, TextsAreCutAndQuotesCannotEndAValueEarly)
{
    writeTextFile(File(), "<KV_CONFIG player1Name=\"" + std::string(300, 'x') + "\" versionNumber=\"v1.0\" />");
    loadConfig();
    EXPECT_EQ(mainSettings().player1Name.size(), 254u);
    EXPECT_EQ(mainSettings().versionNumber, "v1.0");

    mainSettings().player2Name = "Say \"hi\"";
    mainSettings().player2Color = 5;
    saveConfig();
    loadConfig();
    EXPECT_EQ(mainSettings().player2Name, "Say 'hi'");
    EXPECT_EQ(mainSettings().player2Color, 5);
    EXPECT_EQ(mainSettings().versionNumber, kMainSettingsVersion);
}

} // namespace
