// Downloads of content against a real server of our own (contentTestServer.py) on 127.0.0.1
// and a port the system picks: a good archive is installed and its date kept; every archive
// that is damaged, cut short, hostile or too big, and every download that fails or is cut
// off, leaves the live folder exactly as it was.
#include "menus/downloads/ContentDownload.h"
#include "menus/downloads/installArchive.h"

#include "core/formats/Preferences.h"
#include "platform/cp_time.h"
#include "platform/net/cp_http.h"
#include "support/BackgroundProgram.h"
#include "support/TempFolders.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr ContentDownloadKind kKind = {"MoreGames", "/moregames.tar.gz", "moreGames.lastModified", "moregames"};
constexpr const char* kDate = "Last-Modified: Wed, 01 Jul 2026 10:00:00 GMT";

std::string python()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Every file under the folder with its bytes, by relative path.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        files[fs::relative(it->path(), folder).string()] =
            it->is_regular_file() ? readTextFile(it->path().string()) : std::string("<dir>");
    return files;
}

class ContentDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        server = new BackgroundProgram(python(), {CONTENT_TEST_SERVER});
        port = server->FirstLine(60000);
    }
    static void TearDownTestSuite()
    {
        cp_httpShutdown();
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(port.empty()) << "the test server did not start";
        store = Preferences::Create(folders.Save("save.dat").c_str(), 1, 0);
        live = folders.Save("moregames");
        fs::create_directories(live + "/pictures");
        writeTextFile(live + "/catalog.xml", "<CATALOG/>");
        writeTextFile(live + "/pictures/kept.svg", "<svg/>");
    }

    // One whole run of the scenario.
    void Run(const std::string& scenario)
    {
        download.Start("http://127.0.0.1:" + port + "/" + scenario, live, *store);
        download.Join();
        EXPECT_FALSE(download.IsInProgress());
    }
    std::string Log() const { return readTextFile(folders.Save("log.txt")); }

    TempFolders folders;
    std::unique_ptr<Preferences> store;
    std::string live;
    ContentDownload download{kKind};
    static BackgroundProgram* server;
    static std::string port;
};

BackgroundProgram* ContentDownloadTest::server = nullptr;
std::string ContentDownloadTest::port;

TEST_F(ContentDownloadTest, AGoodArchiveIsInstalledOnceAndItsDateKept)
{
    Run("good");
    EXPECT_TRUE(download.TakeUpdated());
    EXPECT_FALSE(download.TakeUpdated()) << "a one-shot flag";
    EXPECT_NE(readTextFile(live + "/catalog.xml").find("Downloaded"), std::string::npos);
    EXPECT_EQ(readTextFile(live + "/pictures/b.svg"), "<svg/>");
    EXPECT_EQ(readTextFile(live + "/pictures/kept.svg"), "<svg/>") << "files the archive does not bring stay";
    EXPECT_EQ(store->GetString(kKind.lastModifiedKey), kDate);
    EXPECT_FALSE(fs::exists(live + ".staging"));
    EXPECT_FALSE(fs::exists(live + ".old"));
    EXPECT_NE(Log().find("MoreGames download http success status code 200"), std::string::npos);

    // The stored date goes back as If-Modified-Since: the server answers 304 and nothing moves.
    const auto before = snapshot(live);
    Run("good");
    EXPECT_FALSE(download.TakeUpdated());
    EXPECT_EQ(snapshot(live), before);
    EXPECT_NE(Log().find("MoreGames download http success status code 304"), std::string::npos);

    // A newer archive replaces what it brings and keeps the rest.
    Run("newer");
    EXPECT_TRUE(download.TakeUpdated());
    EXPECT_NE(readTextFile(live + "/catalog.xml").find("Second"), std::string::npos);
    EXPECT_EQ(readTextFile(live + "/new.txt"), "new");
    EXPECT_EQ(readTextFile(live + "/pictures/b.svg"), "<svg/>");
}

TEST_F(ContentDownloadTest, FailedAndHostileDownloadsLeaveTheFolderAsItWas)
{
    const struct {
        const char* scenario;
        const char* logLine;
    } cases[] = {
        {"damaged", "Tar: invalid checksum"},
        {"truncated", "Tar: tar"},
        {"traversal", "leaves its folder"},
        {"absolute", "leaves its folder"},
        {"link", "Tar: link out is not unpacked"},
        {"huge", "huge.bin is larger than the archive may unpack"},
        {"bomb", "zeros.bin is larger than the archive may unpack"},
        {"xmlbomb", "content.xml is larger than a file of its kind may be"},
        {"notgzip", "Tar: tar header is truncated"},
        {"cutoff", "MoreGames download: http error status code 200"},
        {"missing", "MoreGames download http success status code 404"},
    };
    const auto before = snapshot(live);
    for (const auto& c : cases) {
        Run(c.scenario);
        EXPECT_FALSE(download.TakeUpdated()) << c.scenario;
        EXPECT_EQ(snapshot(live), before) << c.scenario;
        EXPECT_FALSE(fs::exists(live + ".staging")) << c.scenario;
        EXPECT_FALSE(store->Exists(kKind.lastModifiedKey)) << c.scenario << ": a failed archive is fetched again";
        EXPECT_NE(Log().find(c.logLine), std::string::npos) << c.scenario << "\n" << Log();
    }
    EXPECT_FALSE(fs::exists(folders.Save("escaped.txt")));
    EXPECT_FALSE(fs::exists("/tmp/kelvador-absolute-escape.txt"));
    // A failed run leaves the kind able to start again.
    Run("good");
    EXPECT_TRUE(download.TakeUpdated());
}

TEST_F(ContentDownloadTest, QuittingDuringADownloadEndsItAtOnceAndInstallsNothing)
{
    const auto before = snapshot(live);
    download.Start("http://127.0.0.1:" + port + "/stall", live, *store);
    EXPECT_TRUE(download.IsInProgress());
    download.Start("http://127.0.0.1:" + port + "/good", live, *store); // in progress: nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    download.Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the server stalls for a minute";
    EXPECT_FALSE(download.IsInProgress());
    EXPECT_FALSE(download.TakeUpdated());
    EXPECT_EQ(snapshot(live), before);
    EXPECT_FALSE(fs::exists(live + ".staging"));
}

// A run with no display holds game time while a request or other awaited work runs, so that
// what a download brings lands between the same two frames on any machine: once neither runs,
// the archive is installed, not only answered; and a run that ends either way, installed or
// refused, holds the time no longer.
TEST_F(ContentDownloadTest, GameTimeGoesOnOnlyOnceTheArchiveIsInstalled)
{
    const struct {
        const char* scenario;
        bool installed;
    } cases[] = {{"good", true}, {"damaged", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        download.Start("http://127.0.0.1:" + port + "/" + c.scenario, live, *store);
        const auto hung = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((cp_httpRunningRequests() > 0 || cp_awaitedWork() > 0) && std::chrono::steady_clock::now() < hung)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(download.IsInProgress());
        EXPECT_EQ(download.TakeUpdated(), c.installed);
        download.Join();
        EXPECT_EQ(cp_awaitedWork(), 0);
    }
    EXPECT_NE(readTextFile(live + "/catalog.xml").find("Downloaded"), std::string::npos);
}

TEST(InstallContentArchive, AnInstallInterruptedBetweenItsStepsIsPutRight)
{
    TempFolders folders;
    const std::string live = folders.Save("bulletin");
    // Moved aside, the new folder not yet in place: the old one comes back.
    fs::create_directories(live + ".old");
    writeTextFile(live + ".old/content.xml", "old");
    fs::create_directories(live + ".staging");
    writeTextFile(live + ".staging/content.xml", "half");
    recoverContentFolder(live);
    EXPECT_EQ(readTextFile(live + "/content.xml"), "old");
    EXPECT_FALSE(fs::exists(live + ".old"));
    EXPECT_FALSE(fs::exists(live + ".staging"));
    // Both there: the live one holds, the one aside goes.
    fs::create_directories(live + ".old");
    recoverContentFolder(live);
    EXPECT_EQ(readTextFile(live + "/content.xml"), "old");
    EXPECT_FALSE(fs::exists(live + ".old"));
}

} // namespace
