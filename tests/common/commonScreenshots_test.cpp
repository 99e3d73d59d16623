/*
 * Tests the list of screen sizes to export and the state machine that captures a screenshot for
 * each of them. Lines of a CSV file are parsed into named devices, or a built-in list is used when
 * the file is missing. An export then walks that list one device at a time: ask for the mode, wait
 * for the resize, let a frame settle, capture. The running state and the device list are global,
 * so the tests read the list they need first.
 */
#include "CommonFixture.h"

#include "common/commonScreenshots.h"
#include "platform/files/cp_file.h"

#include <filesystem>
#include <vector>

namespace {

// Flattens the current list to "name=WIDTHxHEIGHT" strings, so one comparison covers order, names
// and sizes.
std::vector<std::string> deviceNames()
{
    std::vector<std::string> names;
    for (const CommonExportDevice& d : getCommonExportDevices())
        names.push_back(d.name + "=" + std::to_string(d.width) + "x" + std::to_string(d.height));
    return names;
}

} // namespace

TEST(CommonExportList, LinesParseOrAreRefused)
{
    struct Case {
        const char* line;
        bool valid;
        const char* name;
        int width;
        int height;
    } cases[] = {
        {"  Tablet ,  1280 , 800  ", true, "Tablet", 1280, 800},
        {"\"Big, phone\",+1080,2400,extra", true, "Big, phone", 1080, 2400},
        {"Esc\\\"aped,1,2", true, "Esc\"aped", 1, 2},
        {"Tablet,1280", false, "", 0, 0},
        {"", false, "", 0, 0},
        {",1,2", false, "", 0, 0},
        {"Tablet,12x,800", false, "", 0, 0},
        {"Tablet,,800", false, "", 0, 0},
        {"\"open,1,2", false, "", 0, 0},
        {"bad\\q,1,2", false, "", 0, 0},
        {"../../escape,1,2", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        CommonExportDevice device;
        EXPECT_EQ(parseCommonExportDevice(c.line, &device), c.valid) << c.line;
        if (c.valid) {
            EXPECT_EQ(device.name, c.name);
            EXPECT_EQ(device.width, c.width);
            EXPECT_EQ(device.height, c.height);
        }
    }
}

TEST_F(CommonFixture, ExportListsComeFromTheFileOrTheDefaults)
{
    readCommonExportScreenshotsList(folders.Data("missing.csv").c_str());
    EXPECT_EQ(deviceNames(), (std::vector<std::string>{"=256x256", "iPad=1024x768", "iPadAir=2048x1536",
                                                       "iPhone4=960x640", "iPhone5=1136x640", "iPhone6=1334x750",
                                                       "iPhone6+=2208x1242", "iPhoneX=2436x1125"}));

    writeTextFile(folders.Data("list.csv"), "Tablet, 1280, 800\nTablet,1280,800\nhalf,12\n\n");
    // The nameless 256x256 entry stays in front of what the file gives. The second Tablet line
    // equals the first once trimmed and is dropped, and the list replaces the earlier one rather
    // than growing it.
    readCommonExportScreenshotsList(folders.Data("list.csv").c_str());
    EXPECT_EQ(deviceNames(), (std::vector<std::string>{"=256x256", "Tablet=1280x800"}));
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Screenshots CSV contains invalid line half,12\n"), std::string::npos) << log;

    writeTextFile(folders.Data("bad.csv"), "x\n");
    // A file that exists but holds no valid line does not bring the defaults back.
    readCommonExportScreenshotsList(folders.Data("bad.csv").c_str());
    EXPECT_EQ(deviceNames(), std::vector<std::string>{"=256x256"});
}

TEST_F(CommonFixture, ExportsGoToTheNextFreeNumberedFolderAndRestoreTheScreen)
{
    readCommonExportScreenshotsList(folders.Data("missing.csv").c_str());
    const std::string base = folders.Save("x");
    std::filesystem::create_directories(base);

    startCommonExportScreenshots("shots", base.c_str());
    EXPECT_FALSE(isCommonExportRunning()) << "off unless enabled";
    EXPECT_FALSE(cp_isDirectory((base + "/shots/0000").c_str()));

    setCommonExportScreenshotsEnabled(true);
    // The name becomes a folder below the base, so one that climbs out of it is refused even when
    // exporting is enabled.
    startCommonExportScreenshots("../escape", base.c_str());
    EXPECT_FALSE(isCommonExportRunning());
    startCommonExportScreenshots("shots", base.c_str());
    ASSERT_TRUE(isCommonExportRunning());
    EXPECT_TRUE(cp_isDirectory((base + "/shots/0000").c_str()));

    // Each device: the mode is asked for, the resize arrives, a frame settles, the capture
    // (which fails without a GL screen) moves on; the last one restores.
    for (size_t i = 0; i < getCommonExportDevices().size(); ++i) {
        EXPECT_EQ(getCommonExportState(), 1);
        doCommonExportScreenshots();
        EXPECT_EQ(getCommonExportState(), 2);
        onCommonExportResized();
        doCommonExportScreenshots();
        EXPECT_EQ(getCommonExportState(), 4);
        captureCommonExportScreenshot();
    }
    EXPECT_EQ(getCommonExportState(), 5);
    doCommonExportScreenshots();
    EXPECT_FALSE(isCommonExportRunning());

    // Folder 0000 exists from the first run, so this one takes 0001 and leaves the earlier export
    // alone.
    startCommonExportScreenshots("shots", base.c_str());
    EXPECT_TRUE(cp_isDirectory((base + "/shots/0001").c_str()));
    // Here the three calls come in a fixed order whatever the state, so some arrive out of turn,
    // such as a capture before the frame has settled; the run must still finish. The limit of 100
    // keeps a stuck export from hanging the test.
    for (int i = 0; i < 100 && isCommonExportRunning(); ++i) {
        doCommonExportScreenshots();
        onCommonExportResized();
        captureCommonExportScreenshot();
    }
    EXPECT_FALSE(isCommonExportRunning());
    setCommonExportScreenshotsEnabled(false);
}
