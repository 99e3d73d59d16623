// Downloads made to cost as much as a bulletin or a catalogue can, as a player meets them in
// runs of the real game: installed in the save folder as a download leaves them, opened from
// the title. Whatever they repeat, the screen comes up, shows what fits and leaves out the
// rest with a line in the log, and the run's processor time and memory stay within one
// allowance for the whole screen.
#include "gameRuns.h"

#include "support/TempFolders.h"
#include "../zoom/pictureFiles.h"

#include "graphics/svg/SvgRasterizer.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

constexpr int kGamesButtonX = 195, kNewsButtonX = 605, kTitleButtonsY = 289;
// The whole run of a screen, start-up included: far above an honest screen, far below what
// the shapes below took unbounded (a minute and more, gigabytes).
constexpr double kScreenCpuSeconds = 30;
constexpr long kScreenMemoryKiB = 1024 * 1024;

// `count` spellings of one picture's name: "./" repeated, so that each is another text.
std::string spelling(int index, const std::string& name)
{
    std::string dots;
    for (int i = 0; i < index; ++i)
        dots += "./";
    return dots + name;
}

std::string bulletin(const std::string& body)
{
    return "<ZOOM version=\"1\"><OBJECT id=\"bulletin_import\" x=\"0\" y=\"0\" width=\"700\" height=\"372\">" + body +
           "</OBJECT></ZOOM>\n";
}

struct HostileDownload {
    const char* shape;
    int buttonX;
    const char* scene;
    // Writes the download into the save folder.
    std::function<void(const TempFolders&)> install;
    const char* refusal; // a line the log holds for what was left out
};

std::vector<HostileDownload> downloads()
{
    return {
        {"a bulletin of sixty texts at point sizes 1241 to 1300", kNewsButtonX, "BULLETIN",
         [](const TempFolders& folders) {
             std::string body;
             for (int size = 1241; size <= 1300; ++size)
                 body += "<TEXT pointSize=\"" + std::to_string(size) + "\" text=\"Kelvador WWW\"/>";
             writeTextFile(folders.Save("bulletin/content.xml"), bulletin(body));
         },
         "TEXT pointSize - larger than 200"},
        {"a bulletin naming one costly picture 200 ways", kNewsButtonX, "BULLETIN",
         [](const TempFolders& folders) {
             writeTextFile(folders.Save("bulletin/zz.svg"), costlySvg(kMaxSvgDrawSteps * 7 / 8));
             std::string body;
             for (int i = 0; i < 200; ++i)
                 body += "<IMAGE x=\"" + std::to_string(i * 3) + "\" y=\"0\" width=\"64\" height=\"64\" source=\"" +
                         spelling(i, "zz.svg") + "\"/>";
             writeTextFile(folders.Save("bulletin/content.xml"), bulletin(body));
         },
         nullptr},
        {"a bulletin of 200 different costly pictures", kNewsButtonX, "BULLETIN",
         [](const TempFolders& folders) {
             const std::string svg = costlySvg(kMaxSvgDrawSteps * 7 / 8);
             std::string body;
             for (int i = 0; i < 200; ++i) {
                 writeTextFile(folders.Save("bulletin/c" + std::to_string(i) + ".svg"), svg + std::string(size_t(i), ' '));
                 body += "<IMAGE x=\"" + std::to_string(i * 3) + "\" y=\"0\" width=\"64\" height=\"64\" source=\"c" +
                         std::to_string(i) + ".svg\"/>";
             }
             writeTextFile(folders.Save("bulletin/content.xml"), bulletin(body));
         },
         "would take its document's pictures past"},
        {"a catalogue of 200 games whose vignettes name one costly picture 200 ways", kGamesButtonX, "MOREGAMES",
         [](const TempFolders& folders) {
             writeTextFile(folders.Save("moregames/zz.svg"), costlySvg(kMaxSvgDrawSteps * 7 / 8));
             std::string games;
             for (int i = 0; i < 200; ++i)
                 games += "<GAME id=\"G" + std::to_string(i) + "\" name=\"Game " + std::to_string(i) +
                          "\" description=\"A game.\" vignette=\"" + spelling(i, "zz.svg") + "\" icon=\"" +
                          spelling(i + 1, "zz.svg") + "\"><OS type=\"(default)\" name=\"Phones\" badge=\"" +
                          spelling(i + 2, "zz.svg") + "\" url=\"https://example.org/" + std::to_string(i) +
                          "\"/></GAME>";
             writeTextFile(folders.Save("moregames/catalog.xml"), "<CATALOG>" + games + "</CATALOG>\n");
         },
         nullptr},
    };
}

class HostileDownloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("KELVADOR_DATA");
        // Nothing is fetched: the screens show what the save folder holds.
        unsetenv("KELVADOR_BULLETIN_SERVER");
        unsetenv("KELVADOR_MOREGAMES_SERVER");
    }
    TempFolders folders;
};

TEST_F(HostileDownloads, EachScreenComesUpWithinOneAllowanceWhateverItsDownloadRepeats)
{
    for (const HostileDownload& download : downloads()) {
        SCOPED_TRACE(download.shape);
        fs::remove_all(folders.Save("bulletin"));
        fs::remove_all(folders.Save("moregames"));
        fs::create_directories(folders.Save("bulletin"));
        fs::create_directories(folders.Save("moregames"));
        download.install(folders);
        writeTextFile(folders.Save("log.txt"), "");
        fs::remove(folders.Save("zoomlog.txt"));
        const std::string events = folders.Temp("events.txt");
        writeTextFile(events, tapEvents(20, download.buttonX, kTitleButtonsY));

        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        const std::string screen = folders.Temp("screen.png");
        EXPECT_EQ(runGame("--headless --size 800x480 --scene TITLE --frames 90 --events " + events + " --screenshot " +
                          screen),
                  0);
        getrusage(RUSAGE_CHILDREN, &after);
        const double seconds = double(after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec -
                                      before.ru_stime.tv_sec) +
                               double(after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec -
                                      before.ru_stime.tv_usec) /
                                   1e6;
        EXPECT_LT(seconds, kScreenCpuSeconds);
        EXPECT_LT(after.ru_maxrss, kScreenMemoryKiB) << "the largest run so far, in KiB";
        // The game's log and the interface's, where a document's faults go.
        const std::string log = readTextFile(folders.Save("log.txt")) + readTextFile(folders.Save("zoomlog.txt"));
        EXPECT_NE(log.find(std::string("Switching to scene ") + download.scene), std::string::npos) << log;
        if (download.refusal) {
            EXPECT_NE(log.find(download.refusal), std::string::npos) << log;
        }
        EXPECT_EQ(loadPicture(screen).width, 800);
    }
}

} // namespace
