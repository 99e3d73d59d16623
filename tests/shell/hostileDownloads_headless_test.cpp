// Downloads made to cost as much as a bulletin or a catalogue can, as a player meets them in
// runs of the real game: installed in the save folder as a download leaves them, opened from
// the title or started in. Whatever they repeat, the screen comes up, shows what fits and
// leaves out the rest with a line in the log, and the run's processor time and memory stay
// within one allowance for the whole screen; a quit asked while the screen is slow ends the
// run within it too. A document past what one may be is refused whole, and the screen shows
// what the game ships.
#include "gameRuns.h"

#include "support/GrowingFile.h"
#include "support/ProcessorLimit.h"
#include "support/RunProgram.h"
#include "support/Sanitized.h"
#include "support/TempFolders.h"
#include "../zoom/pictureFiles.h"

#include "graphics/svg/SvgRasterizer.h"

#include <algorithm>
#include <csignal>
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

// A run that starts in its screen: at the size of a common laptop screen, every frame drawn,
// its whole run (start-up included) within seconds of processor time and 1 GiB of memory, held
// there by limits on the game's process.
constexpr double kStartedInCpuSeconds = 3;
constexpr uint64_t kStartedInMemoryBytes = uint64_t(1) << 30;
// The lines its logs hold: start-up's, the interface's and a document's minute of lines.
constexpr size_t kLogLines = 200;

struct HostileDownload {
    const char* shape;
    int buttonX; // the title's button that opens the screen; 0: the run starts in it
    const char* scene;
    // Writes the download into the save folder.
    std::function<void(const TempFolders&)> install;
    const char* refusal; // a line the log holds for what was left out
    // A quit signal (SIGTERM) sent once the interface's log holds this line: the run ends
    // through the game's shutdown within its allowance, said by `refusal`.
    const char* signalAt = nullptr;
    // 3: a document refused whole is broken content, which a test run ends with.
    int exitStatus = 0;
};

std::string repeated(const std::string& text, size_t count)
{
    std::string all;
    all.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

// A bulletin of the body.
std::function<void(const TempFolders&)> news(const std::string& body)
{
    return [body](const TempFolders& folders) { writeTextFile(folders.Save("bulletin/content.xml"), bulletin(body)); };
}

// A gradient of `count` stops.
std::string gradient(int count)
{
    return "<GRADIENT width=\"700\" height=\"300\" gradient=\"" + repeated("[position:0.5; color:'red']", size_t(count)) +
           "\"/>";
}

std::string catalogueGame(int i, const std::string& description, const std::string& picture)
{
    const std::string at = std::to_string(i);
    return "<GAME id=\"G" + at + "\" name=\"Game " + at + "\" description=\"" + description + "\" vignette=\"" +
           picture + "\" icon=\"" + picture + "\"><OS type=\"(default)\" name=\"Phones\" badge=\"" + picture +
           "\" url=\"https://example.org/" + at + "\"/></GAME>";
}

// `count` small texts in rows of ten, eighteen rows deep.
std::string smallTexts(int count)
{
    std::string body;
    for (int i = 0; i < count; ++i)
        body += "<TEXT x=\"" + std::to_string(i % 10 * 70) + "\" y=\"" + std::to_string(i / 10 % 18 * 20) +
                "\" width=\"60\" height=\"20\" text=\"T" + std::to_string(i) + "\"/>";
    return body;
}

// The line a document refused whole for its size writes.
constexpr const char* kTooLarge = "is larger than 262144 bytes";

// `count` small pictures, each a file of its own, and an IMAGE that shows each.
std::string smallPictures(const TempFolders& folders, int count)
{
    const std::string first = folders.Save("bulletin/p0.png");
    writeGreyPng(first, 8, 8);
    std::string body;
    for (int i = 0; i < count; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        if (i > 0)
            fs::copy_file(first, folders.Save("bulletin/" + name));
        body += "<IMAGE x=\"" + std::to_string(i % 80 * 8) + "\" y=\"" + std::to_string(i / 80 * 8) +
                "\" width=\"8\" height=\"8\" source=\"" + name + "\"/>";
    }
    return body;
}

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
        {"a bulletin of 3,000 small pictures, each a file of its own", 0, "BULLETIN",
         [](const TempFolders& folders) {
             writeTextFile(folders.Save("bulletin/content.xml"), bulletin(smallPictures(folders, 3000)));
         },
         nullptr},
        {"a bulletin of six texts of 10 MiB each (a download of 61 kB)", 0, "BULLETIN",
         [](const TempFolders& folders) {
             const std::string text(size_t(10) << 20, 'K');
             std::string body;
             for (int i = 0; i < 6; ++i)
                 body += "<TEXT y=\"" + std::to_string(i * 40) + "\" width=\"700\" height=\"300\" pointSize=\"12\" "
                         "style=\"outline\" wordWrapFlag=\"TRUE\" text=\"" + text + "\"/>";
             writeTextFile(folders.Save("bulletin/content.xml"), bulletin(body));
         },
         kTooLarge, nullptr, 3},
        {"a bulletin of 80,000 texts", 0, "BULLETIN", news(smallTexts(80000)), kTooLarge, nullptr, 3},
        // Nearly as many texts as a document may hold, each drawn.
        {"a bulletin of 4,000 texts", 0, "BULLETIN", news(smallTexts(4000)), nullptr},
        // Its pictures take as long as their allowance lets them, far longer than a signal takes;
        // as many as fit a document.
        {"a bulletin of 3,800 small pictures, quit while it loads", 0, "BULLETIN",
         [](const TempFolders& folders) {
             writeTextFile(folders.Save("bulletin/content.xml"), bulletin(smallPictures(folders, 3800)));
         },
         "A quit was asked: the interface leaves out the rest of the work in progress", "bulletin/content.xml"},

        // The downloads of the issue, each refused whole or held to its bounds.
        {"16 MiB of unknown elements (a 16.7 kB download)", 0, "BULLETIN", news(repeated("<UNKNOWN/>", 1677722)),
         kTooLarge, nullptr, 3},
        {"60 MiB of unknown elements (a 61 kB download)", 0, "BULLETIN", news(repeated("<UNKNOWN/>", 6291456)),
         kTooLarge, nullptr, 3},
        {"a TEXT of 1 MiB", 0, "BULLETIN",
         news("<TEXT width=\"660\" height=\"300\" wordWrapFlag=\"TRUE\" text=\"" + repeated("news ", 209716) + "\"/>"),
         kTooLarge, nullptr, 3},
        {"a game description of 1 MB", 0, "MOREGAMES",
         [](const TempFolders& folders) {
             writeTextFile(folders.Save("moregames/catalog.xml"),
                           "<CATALOG>" + catalogueGame(1, repeated("a game ", 142858), "x.svg") + "</CATALOG>\n");
         },
         "is longer than a catalogue may be"},
        {"a game description of 200 kB in a catalogue within its size", 0, "MOREGAMES",
         [](const TempFolders& folders) {
             writeTextFile(folders.Save("moregames/catalog.xml"),
                           "<CATALOG>" + catalogueGame(1, repeated("a game ", 28572), "x.svg") + "</CATALOG>\n");
         },
         "TEXT text - longer than 16384 bytes: 200004 bytes (cut there)"},
        {"one GRADIENT of 100,000 stops", 0, "BULLETIN", news(gradient(100000)), kTooLarge, nullptr, 3},
        {"40 GRADIENTs of 20,000 stops", 0, "BULLETIN", news(repeated(gradient(20000), 40)), kTooLarge, nullptr, 3},
        {"SCROLLBARs with border widths of 2^32 (1.1 kB)", 0, "BULLETIN",
         news(repeated("<SCROLLBAR width=\"60\" height=\"372\" backgroundBorderWidth=\"4294967296\" "
                       "barBorderWidth=\"4294967296\" barGripBorderWidth=\"4294967296\" "
                       "scrollArrowsButtonBorderWidth=\"4294967296\" scrollArrowsIconBorderWidth=\"4294967296\"/>",
                       5)),
         "SCROLLBAR barBorderWidth - larger than 4: 4294967296 (switching to 4)"},
        // More games names each picture out of its folder, three a game: the lines it writes
        // count in its document's bound.
        {"a catalogue of 200 games whose pictures leave its folder", 0, "MOREGAMES",
         [](const TempFolders& folders) {
             std::string games;
             for (int i = 0; i < 200; ++i)
                 games += catalogueGame(i, "A game.", "../../outside" + std::to_string(i) + ".svg");
             writeTextFile(folders.Save("moregames/catalog.xml"), "<CATALOG>" + games + "</CATALOG>\n");
         },
         "leaves its folder and is refused"},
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
        const bool startedIn = download.buttonX == 0;
        if (startedIn) {
            // Every frame is drawn: what a frame costs counts as a window's does.
            const double slowdown = kSanitized ? 10 : 1;
            GrowingFile zoomLog(folders.Save("zoomlog.txt"));
            const auto signalNow = [&] { return download.signalAt && zoomLog.Holds(download.signalAt); };
            EXPECT_EQ(runProgram(KELVADOR_EXE,
                                 gameArguments(std::string("--headless --size 1280x720 --scene ") + download.scene +
                                               " --frames 40 --draw-from 0 --screenshot " + screen),
                                 int(kStartedInCpuSeconds * slowdown), signalNow, SIGTERM,
                                 kSanitized ? 0 : kStartedInMemoryBytes),
                      download.exitStatus);
        } else {
            EXPECT_EQ(runGame("--headless --size 800x480 --scene TITLE --frames 90 --events " + events +
                              " --screenshot " + screen),
                      0);
        }
        getrusage(RUSAGE_CHILDREN, &after);
        const double seconds = childSecondsBetween(before, after);
        EXPECT_LT(seconds, startedIn ? kStartedInCpuSeconds * (kSanitized ? 10 : 1) : kScreenCpuSeconds);
        EXPECT_LT(after.ru_maxrss, kScreenMemoryKiB) << "the largest run so far, in KiB";
        // The game's log and the interface's, where a document's faults go.
        const std::string log = readTextFile(folders.Save("log.txt")) + readTextFile(folders.Save("zoomlog.txt"));
        EXPECT_NE(log.find(std::string("Switching to scene ") + download.scene), std::string::npos) << log;
        if (download.refusal) {
            EXPECT_NE(log.find(download.refusal), std::string::npos) << log;
        }
        if (startedIn) {
            EXPECT_LE(size_t(std::count(log.begin(), log.end(), '\n')), kLogLines) << log;
            EXPECT_NE(log.find("Game: terminated"), std::string::npos) << "through the game's shutdown";
        }
        EXPECT_EQ(loadPicture(screen).width, startedIn ? 1280 : 800);
    }
}

} // namespace
