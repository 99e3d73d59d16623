// Downloads made to cost as much as a bulletin or a catalogue can, as a player meets them in
// runs of the real game: installed in the save folder as a download leaves them, opened from
// the title or started in. Whatever they repeat, the screen comes up, shows what fits and
// leaves out the rest with a line in the log, and the run's processor time and memory stay
// within one allowance for the whole screen; a quit asked while the screen is slow ends the
// run within it too. A document past what one may be is refused whole, and the screen shows
// what the game ships.
#include "gameRuns.h"
#include "hostileBulletins.h"

#include "support/GrowingFile.h"
#include "support/ProcessorLimit.h"
#include "support/RunProgram.h"
#include "support/Sanitized.h"
#include "support/TempFolders.h"
#include "../zoom/pictureFiles.h"

#include "graphics/svg/SvgRasterizer.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

constexpr int kGamesButtonX = 195, kNewsButtonX = 605, kTitleButtonsY = 289;
constexpr long kScreenMemoryKiB = 1024 * 1024;

// `count` spellings of one picture's name: "./" repeated, so that each is another text.
std::string spelling(int index, const std::string& name)
{
    std::string dots;
    for (int i = 0; i < index; ++i)
        dots += "./";
    return dots + name;
}

// A run that starts in its screen: at the size of a common laptop screen, every frame drawn,
// its whole run (start-up included) within 1 GiB of memory, held there by a limit on the game's
// process, and within a second of processor time more than the same run of the screen with what
// the game ships, measured in the same test (half as much again beside, for a busy machine).
constexpr double kExtraCpuSeconds = 1;
constexpr double kBusyMachineRoom = 1.5;
constexpr uint64_t kStartedInMemoryBytes = uint64_t(1) << 30;
// A run past this many times its allowance is stopped: it hung.
constexpr double kHangFactor = 4;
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
    // Its work is near its document's share of processor time: the machine's speed decides
    // whether it shows (exit 0, the log holding `refusal`) or is refused whole for its share.
    bool nearItsShare = false;
};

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
// The lines a document refused whole for what its work costs writes: in its load or its frames,
// and in its frames.
constexpr const char* kShareSpent = "is refused: its";
constexpr const char* kPastShare = "is refused: its frames took more than their share";

// 200 scroll bars of their default size, their borders as given.
std::string scrollBars(const std::string& attributes)
{
    return repeated("<SCROLLBAR" + attributes + "/>", 200);
}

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
         nullptr, nullptr, 0, true},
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
         "would take its document's pictures past", nullptr, 0, true},
        {"a bulletin of 3,000 small pictures, each a file of its own", 0, "BULLETIN",
         [](const TempFolders& folders) {
             writeTextFile(folders.Save("bulletin/content.xml"), bulletin(smallPictures(folders, 3000)));
         },
         nullptr, nullptr, 0, true},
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
        // Nearly as many texts as a document may hold, each drawn: about a download's share of
        // work a frame.
        {"a bulletin of 4,000 texts", 0, "BULLETIN", news(smallTexts(4000)), nullptr, nullptr, 0, true},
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
        // Work a value multiplies or repeats each frame: held to the document's share.
        {"a password field of 16 KiB of text masked by 16 KiB characters", 0, "BULLETIN", news(passwordFields(1, "*")),
         "would take its document's geometry past"},
        {"seven such password fields", 0, "BULLETIN", news(passwordFields(7, "*")), nullptr},
        // The slowest of them unbounded, a single element's work: the quit ends it too.
        {"a mask of wide characters and a maximum length of 2^31-1, quit while it loads", 0, "BULLETIN",
         [](const TempFolders& folders) { writeTextFile(folders.Save("bulletin/content.xml"), wideMaskBulletin()); },
         nullptr,
         "bulletin/content.xml"},
        {"200 scroll bars of no width", 0, "BULLETIN", news(scrollBars("")), kPastShare, nullptr, 3},
        {"200 scroll bars of borders 4 wide", 0, "BULLETIN",
         news(scrollBars(" backgroundBorderWidth=\"4\" barBorderWidth=\"4\" barGripBorderWidth=\"4\" "
                         "scrollArrowsButtonBorderWidth=\"4\" scrollArrowsIconBorderWidth=\"4\"")),
         kPastShare, nullptr, 3},
        {"a text of 16 KiB followed by others", 0, "BULLETIN",
         news("<TEXT width=\"700\" height=\"300\" wordWrapFlag=\"TRUE\" text=\"" + repeated("news ", kTextBytes / 5) +
              "\"/>" + smallTexts(20)),
         "it shows the letters that fit"},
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

    struct Run {
        int status = 0;
        double seconds = 0; // the processor time of the game and what it started
    };

    // A run of the download's screen with the download installed (none: what the game ships),
    // stopped as hung past `hangSeconds` of processor time.
    Run RunScreen(const HostileDownload& download, bool installed, int hangSeconds)
    {
        fs::remove_all(folders.Save("bulletin"));
        fs::remove_all(folders.Save("moregames"));
        fs::create_directories(folders.Save("bulletin"));
        fs::create_directories(folders.Save("moregames"));
        if (installed)
            download.install(folders);
        writeTextFile(folders.Save("log.txt"), "");
        fs::remove(folders.Save("zoomlog.txt"));
        const std::string events = folders.Temp("events.txt");
        writeTextFile(events, tapEvents(20, download.buttonX, kTitleButtonsY));

        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        Run run;
        if (download.buttonX == 0) {
            // Every frame is drawn: what a frame costs counts as a window's does.
            GrowingFile zoomLog(folders.Save("zoomlog.txt"));
            const auto signalNow = [&] { return installed && download.signalAt && zoomLog.Holds(download.signalAt); };
            run.status = runProgram(KELVADOR_EXE,
                                    gameArguments(std::string("--headless --size 1280x720 --scene ") + download.scene +
                                                  " --frames 40 --draw-from 0 --screenshot " + Screenshot()),
                                    hangSeconds, signalNow, SIGTERM, kSanitized ? 0 : kStartedInMemoryBytes);
        } else {
            run.status = runProgram(KELVADOR_EXE,
                                    gameArguments("--headless --size 800x480 --scene TITLE --frames 90 --events " +
                                                  events + " --screenshot " + Screenshot()),
                                    hangSeconds);
        }
        getrusage(RUSAGE_CHILDREN, &after);
        run.seconds = childSecondsBetween(before, after);
        return run;
    }

    // What the same run costs with what the game ships, measured once a test for each way in.
    double ShippedSeconds(const HostileDownload& download)
    {
        const std::string way = std::string(download.scene) + " " + std::to_string(download.buttonX);
        const auto known = shipped.find(way);
        if (known != shipped.end())
            return known->second;
        const Run run = RunScreen(download, false, kRunTimeoutSeconds);
        EXPECT_EQ(run.status, 0) << "the shipped screen";
        shipped[way] = run.seconds;
        return run.seconds;
    }

    std::string Screenshot() const { return folders.Temp("screen.png"); }
    std::string Log() const
    {
        // The game's log and the interface's, where a document's faults go.
        return readTextFile(folders.Save("log.txt")) + readTextFile(folders.Save("zoomlog.txt"));
    }

    TempFolders folders;
    std::map<std::string, double> shipped;
};

TEST_F(HostileDownloads, EachScreenComesUpWithinOneAllowanceWhateverItsDownloadRepeats)
{
    for (const HostileDownload& download : downloads()) {
        SCOPED_TRACE(download.shape);
        const bool startedIn = download.buttonX == 0;
        const double slowdown = kSanitized ? 10 : 1;
        const double allowance = (ShippedSeconds(download) * kBusyMachineRoom + kExtraCpuSeconds) * slowdown;
        const Run run = RunScreen(download, true, int(std::ceil(allowance * kHangFactor)));
        const bool refusedForItsShare = download.nearItsShare && run.status == 3;
        EXPECT_EQ(run.status, refusedForItsShare ? 3 : download.exitStatus);
        EXPECT_LT(run.seconds, allowance) << "with what ships, the screen took " << ShippedSeconds(download) << " s";
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        EXPECT_LT(children.ru_maxrss, kScreenMemoryKiB) << "the largest run so far, in KiB";
        const std::string log = Log();
        // The screen came up and stayed: nothing of the download took the game elsewhere.
        const std::string switching = "Switching to scene ";
        const size_t last = log.rfind(switching);
        ASSERT_NE(last, std::string::npos) << log;
        EXPECT_EQ(log.compare(last + switching.size(), std::strlen(download.scene), download.scene), 0) << log;
        if (const char* refusal = refusedForItsShare ? kShareSpent : download.refusal) {
            EXPECT_NE(log.find(refusal), std::string::npos) << log;
        }
        if (startedIn) {
            EXPECT_LE(size_t(std::count(log.begin(), log.end(), '\n')), kLogLines) << log;
            EXPECT_NE(log.find("Game: terminated"), std::string::npos) << "through the game's shutdown";
        }
        EXPECT_EQ(loadPicture(Screenshot()).width, startedIn ? 1280 : 800);
    }
}

// A document that costs its share every frame is refused long before the frames add up: the
// game's memory after 400 frames of 200 scroll bars is what it was after 40.
TEST_F(HostileDownloads, ADocumentShownFrameAfterFrameKeepsTheGamesMemoryFlat)
{
    fs::create_directories(folders.Save("bulletin"));
    writeTextFile(folders.Save("bulletin/content.xml"), bulletin(scrollBars("")));
    constexpr long kGrowthKiB = 64 * 1024;
    long peakKiB[2] = {};
    const int frames[2] = {40, 400};
    for (int i = 0; i < 2; ++i) {
        runProgram(KELVADOR_EXE,
                   gameArguments("--headless --size 1280x720 --scene BULLETIN --frames " + std::to_string(frames[i]) +
                                 " --draw-from 0"),
                   kRunTimeoutSeconds);
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        // The largest of the runs so far: the longer run comes second.
        peakKiB[i] = children.ru_maxrss;
    }
    EXPECT_LT(peakKiB[1], peakKiB[0] + kGrowthKiB) << "KiB after 40 frames, then after 400";
}

} // namespace
