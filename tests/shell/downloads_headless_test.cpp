// The downloaded content as a player meets it, in runs of the real game headless on an
// 800 x 480 screen against a download server of our own on 127.0.0.1: the intro fetches the
// bulletin and the catalogue, the title announces them, the news screen shows the downloaded
// page and opens only its http and https links (a stand-in xdg-open on the PATH writes down
// what reaches it), and the more-games screen lists the downloaded games.
#include "gameRuns.h"

#include "support/BackgroundProgram.h"
#include "support/BrowserStub.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The title's MORE GAMES and NEWS buttons beside PLAY, and the bulletin's badge on NEWS; the
// news links, one above the other.
constexpr int kMoreGamesX = 195, kNewsX = 605, kButtonsY = 289;
constexpr int kBadgeLeft = 625, kBadgeTop = 258, kBadgeRight = 700, kBadgeBottom = 276;
constexpr int kLinkX = 220, kFileLinkY = 130, kScriptLinkY = 190, kWebLinkY = 250, kSpaceLinkY = 310,
              kLowerCaseLinkY = 370;

class Downloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("KELVADOR_DATA");
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        server = std::make_unique<BackgroundProgram>(
            access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3",
            std::vector<std::string>{CONTENT_TEST_SERVER});
        const std::string port = server->FirstLine(60000);
        ASSERT_FALSE(port.empty()) << "the test server did not start";
        setenv("KELVADOR_BULLETIN_SERVER", ("http://127.0.0.1:" + port + "/news").c_str(), 1);
        setenv("KELVADOR_MOREGAMES_SERVER", ("http://127.0.0.1:" + port + "/catalog").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KELVADOR_BULLETIN_SERVER");
        unsetenv("KELVADOR_MOREGAMES_SERVER");
    }
    std::string Events(const std::string& name, const std::string& text) const
    {
        const std::string path = folders.Temp(name);
        writeTextFile(path, text);
        return path;
    }

    TempFolders folders;
    BrowserStub browser{folders};
    std::unique_ptr<BackgroundProgram> server;
};

TEST_F(Downloads, TheIntroFetchesTheNewsAndTheGamesAndTheirScreensShowThem)
{
    // The intro starts both downloads; the title, shown long enough, announces what came.
    const std::string title = folders.Temp("title.png");
    ASSERT_EQ(runGame("--headless --size 800x480 --frames 700 --screenshot " + title), 0);
    std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Bulletin download http success status code 200"), std::string::npos) << log;
    EXPECT_NE(log.find("MoreGames download http success status code 200"), std::string::npos) << log;
    EXPECT_NE(readTextFile(folders.Save("bulletin/content.xml")).find("Fresh news"), std::string::npos);
    EXPECT_NE(readTextFile(folders.Save("moregames/catalog.xml")).find("Server game 5"), std::string::npos);
    const Picture titlePicture = loadPicture(title);
    ASSERT_EQ(titlePicture.width, 800);
    EXPECT_GT(countPixels(titlePicture, kBadgeLeft, kBadgeTop, kBadgeRight, kBadgeBottom,
                          [](const uint8_t* p, int, int) { return p[1] > 150 && p[0] < 120 && p[2] < 150; }),
              300)
        << "the green badge of the unread bulletin";

    // The news screen: the downloaded page; of its links only the web address is opened (an
    // address with a space is no link's alarm, a lower-case flag no link).
    const std::string news = folders.Temp("news.png");
    const std::string events = tapEvents(20, kNewsX, kButtonsY) + tapEvents(80, kLinkX, kFileLinkY) +
                               tapEvents(100, kLinkX, kScriptLinkY) + tapEvents(120, kLinkX, kWebLinkY) +
                               tapEvents(140, kLinkX, kSpaceLinkY) + tapEvents(160, kLinkX, kLowerCaseLinkY);
    ASSERT_EQ(runGame("--headless --size 800x480 --scene TITLE --frames 200 --events " + Events("news.txt", events) +
                      " --screenshot " + news),
              0);
    EXPECT_EQ(browser.Take(), "https://example.org/it's?a=1\n");
    log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Switching to scene BULLETIN"), std::string::npos) << log;
    size_t refusals = 0;
    for (size_t at = log.find("only http and https addresses are opened"); at != std::string::npos;
         at = log.find("only http and https addresses are opened", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 2u) << "file: and javascript: reach the platform, which refuses them\n" << log;
    const Picture newsPicture = loadPicture(news);
    EXPECT_GT(countPixels(newsPicture, 70, 110, 370, 290,
                          [](const uint8_t* p, int, int) { return p[1] > 150 && p[0] < 120 && p[2] < 150; }),
              20000)
        << "three green links";

    // Read once, the bulletin is no longer announced; the games are, until their screen is
    // seen. Its first game's badge opens that game's page.
    browser.Take();
    const std::string games = folders.Temp("games.png");
    ASSERT_EQ(runGame("--headless --size 800x480 --scene TITLE --frames 160 --events " +
                      Events("games.txt", tapEvents(20, kMoreGamesX, kButtonsY) + tapEvents(100, 676, 153)) +
                      " --screenshot " + games),
              0);
    EXPECT_EQ(browser.Take(), "https://example.org/game1\n");
    log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("MoreGames: 4 games listed"), std::string::npos) << "the hidden game is left out\n" << log;
    const std::string again = folders.Temp("again.png");
    ASSERT_EQ(runGame("--headless --size 800x480 --scene TITLE --frames 200 --screenshot " + again), 0);
    const Picture againPicture = loadPicture(again);
    EXPECT_LT(countPixels(againPicture, kBadgeLeft, kBadgeTop, kBadgeRight, kBadgeBottom,
                          [](const uint8_t* p, int, int) { return p[1] > 150 && p[0] < 120 && p[2] < 150; }),
              30)
        << "no badge once read";
}

} // namespace
