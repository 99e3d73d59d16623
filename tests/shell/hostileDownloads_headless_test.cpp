// Downloads made to cost as much as a bulletin or a catalogue can, as a player meets them in
// runs of the real game: installed in the save folder as a download leaves them, the screen
// opened. Whatever they repeat, the screen comes up, shows what fits (or, for what is refused
// whole, what the game ships) and leaves out the rest with a line in the log, the log stays
// bounded, and the run's processor time and memory stay within one allowance for the whole
// screen, start-up included. Each run has a limit of processor time and of address space of
// its own, so a download past every bound ends its run rather than taking the machine.
#include "gameRuns.h"

#include "support/TempFolders.h"
#include "../zoom/pictureFiles.h"

#include "graphics/svg/SvgRasterizer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kGamesButtonX = 195, kNewsButtonX = 605, kTitleButtonsY = 289;
// A screen of the downloads: opened at 1280 x 720 for 40 frames, it ends within three
// seconds of processor time and a gigabyte, start-up included (about one second and 150 MB).
constexpr double kScreenCpuSeconds = 3;
// Screens of many costly pictures, opened from the title: far above an honest screen, far
// below what they took unbounded (a minute and more, gigabytes).
constexpr double kPictureScreenCpuSeconds = 30;
constexpr uint64_t kScreenMemoryBytes = uint64_t(1) << 30;
// A run's address space: the game reserves some 1.8 GB of it (its drawing threads, the
// drivers) whatever it holds.
constexpr uint64_t kAddressSpaceBytes = uint64_t(4) << 30;
// What a screen writes to its two logs: a start's own lines, and at most a minute's lines of
// its document.
constexpr size_t kLogLines = 200;

// `count` spellings of one picture's name: "./" repeated, so that each is another text.
std::string spelling(int index, const std::string& name)
{
    std::string dots;
    for (int i = 0; i < index; ++i)
        dots += "./";
    return dots + name;
}

std::string repeated(const std::string& text, size_t count)
{
    std::string all;
    all.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

std::string bulletin(const std::string& body)
{
    return "<ZOOM version=\"1\"><OBJECT id=\"bulletin_import\" x=\"0\" y=\"0\" width=\"700\" height=\"372\">" + body +
           "</OBJECT></ZOOM>\n";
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

struct HostileDownload {
    const char* shape;
    const char* scene;
    // Writes the download into the save folder.
    std::function<void(const TempFolders&)> install;
    const char* refusal; // a line the log holds for what was left out
    // The title's button that opens the screen; 0: the run starts in the screen.
    int buttonX = 0;
    double cpuSeconds = kScreenCpuSeconds;
    // 3: a document refused whole is broken content, which a test run ends with.
    int exitStatus = 0;
};

std::vector<HostileDownload> downloads()
{
    return {
        // The downloads of the issue, each refused whole or held to its bounds.
        {"16 MiB of unknown elements (a 16.7 kB download)", "BULLETIN", news(repeated("<UNKNOWN/>", 1677722)),
         "is larger than 262144 bytes", 0, kScreenCpuSeconds, 3},
        {"60 MiB of unknown elements (a 61 kB download)", "BULLETIN", news(repeated("<UNKNOWN/>", 6291456)),
         "is larger than 262144 bytes", 0, kScreenCpuSeconds, 3},
        {"a TEXT of 1 MiB", "BULLETIN",
         news("<TEXT width=\"660\" height=\"300\" wordWrapFlag=\"TRUE\" text=\"" + repeated("news ", 209716) + "\"/>"),
         "is larger than 262144 bytes", 0, kScreenCpuSeconds, 3},
        {"a game description of 1 MB", "MOREGAMES",
         [](const TempFolders& folders) {
             writeTextFile(folders.Save("moregames/catalog.xml"),
                           "<CATALOG>" + catalogueGame(1, repeated("a game ", 142858), "x.svg") + "</CATALOG>\n");
         },
         "is longer than a catalogue may be"},
        {"a game description of 200 kB in a catalogue within its size", "MOREGAMES",
         [](const TempFolders& folders) {
             writeTextFile(folders.Save("moregames/catalog.xml"),
                           "<CATALOG>" + catalogueGame(1, repeated("a game ", 28572), "x.svg") + "</CATALOG>\n");
         },
         "TEXT text - longer than 16384 bytes: 200004 bytes (cut there)"},
        {"one GRADIENT of 100,000 stops", "BULLETIN", news(gradient(100000)), "is larger than 262144 bytes", 0,
         kScreenCpuSeconds, 3},
        {"40 GRADIENTs of 20,000 stops", "BULLETIN", news(repeated(gradient(20000), 40)),
         "is larger than 262144 bytes", 0, kScreenCpuSeconds, 3},
        {"SCROLLBARs with border widths of 2^32 (1.1 kB)", "BULLETIN",
         news(repeated("<SCROLLBAR width=\"700\" height=\"372\" backgroundBorderWidth=\"4294967296\" "
                       "barBorderWidth=\"4294967296\" barGripBorderWidth=\"4294967296\" "
                       "scrollArrowsButtonBorderWidth=\"4294967296\" scrollArrowsIconBorderWidth=\"4294967296\"/>",
                       5)),
         "SCROLLBAR barBorderWidth - larger than 64: 4294967296 (switching to 64)"},
        // More games names each picture out of its folder, three a game: the lines it writes
        // count in its document's bound.
        {"a catalogue of 200 games whose pictures leave its folder", "MOREGAMES",
         [](const TempFolders& folders) {
             std::string games;
             for (int i = 0; i < 200; ++i)
                 games += catalogueGame(i, "A game.", "../../outside" + std::to_string(i) + ".svg");
             writeTextFile(folders.Save("moregames/catalog.xml"), "<CATALOG>" + games + "</CATALOG>\n");
         },
         "leaves its folder and is refused"},

        // Many costly pictures, opened from the title.
        {"a bulletin of sixty texts at point sizes 1241 to 1300", "BULLETIN",
         [](const TempFolders& folders) {
             std::string body;
             for (int size = 1241; size <= 1300; ++size)
                 body += "<TEXT pointSize=\"" + std::to_string(size) + "\" text=\"Kelvador WWW\"/>";
             writeTextFile(folders.Save("bulletin/content.xml"), bulletin(body));
         },
         "TEXT pointSize - larger than 200", kNewsButtonX, kPictureScreenCpuSeconds},
        {"a bulletin naming one costly picture 200 ways", "BULLETIN",
         [](const TempFolders& folders) {
             writeTextFile(folders.Save("bulletin/zz.svg"), costlySvg(kMaxSvgDrawSteps * 7 / 8));
             std::string body;
             for (int i = 0; i < 200; ++i)
                 body += "<IMAGE x=\"" + std::to_string(i * 3) + "\" y=\"0\" width=\"64\" height=\"64\" source=\"" +
                         spelling(i, "zz.svg") + "\"/>";
             writeTextFile(folders.Save("bulletin/content.xml"), bulletin(body));
         },
         nullptr, kNewsButtonX, kPictureScreenCpuSeconds},
        {"a bulletin of 200 different costly pictures", "BULLETIN",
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
         "would take its document's pictures past", kNewsButtonX, kPictureScreenCpuSeconds},
        {"a catalogue of 200 games whose vignettes name one costly picture 200 ways", "MOREGAMES",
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
         nullptr, kGamesButtonX, kPictureScreenCpuSeconds},
    };
}

size_t linesOf(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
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
        const std::string screen = folders.Temp("screen.png");
        std::string options = " --screenshot " + screen;
        if (download.buttonX) {
            const std::string events = folders.Temp("events.txt");
            writeTextFile(events, tapEvents(20, download.buttonX, kTitleButtonsY));
            options += " --size 800x480 --scene TITLE --frames 90 --events " + events;
        } else {
            options += " --size 1280x720 --frames 40 --scene " + std::string(download.scene);
        }

        const int limit = int(download.cpuSeconds) + 5;
        const ProgramUsage used = runGameMeasured("--headless" + options, limit, kAddressSpaceBytes);
        std::printf("%s: %.2f s of processor time, %llu MiB\n", download.shape, used.cpuSeconds,
                    static_cast<unsigned long long>(used.peakBytes >> 20));
        EXPECT_EQ(used.status, download.exitStatus);
        EXPECT_LT(used.cpuSeconds, download.cpuSeconds);
        EXPECT_LT(used.peakBytes, kScreenMemoryBytes);
        // The game's log and the interface's, where a document's faults go.
        const std::string log = readTextFile(folders.Save("log.txt")) + readTextFile(folders.Save("zoomlog.txt"));
        EXPECT_NE(log.find(std::string("Switching to scene ") + download.scene), std::string::npos) << log;
        if (download.refusal) {
            EXPECT_NE(log.find(download.refusal), std::string::npos) << log;
        }
        EXPECT_LE(linesOf(log), kLogLines) << log.substr(0, 4096);
        EXPECT_EQ(loadPicture(screen).width, download.buttonX ? 800 : 1280);
    }
}

} // namespace
