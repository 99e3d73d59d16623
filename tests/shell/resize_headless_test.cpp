// A screen the window is resized under draws as a start at the final size draws it: every scene
// the game registers, in the state a player leaves it in, is started at one size, grown, shrunk
// to a third, and compared to the pixel with a start at that third size that took the same steps.
#include "debugToolRuns.h"

#include "support/Sanitized.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using debug_tool_runs::Script;

struct Size {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The sizes of the usual row: small, larger, and a final size between them. The larger one is
// past 1919 pixels wide, where the weapons' icons come from a bank of larger pictures.
constexpr Size kStart = {640, 360}, kLarger = {1920, 1080}, kFinal = {800, 480};

// The steps a row takes before the resizes, on a screen of the size given: taps land on a point
// of the 800 x 480 design screen, which is as large as fits and centred.
class Steps {
public:
    explicit Steps(const Size& size) : size(size) {}
    Steps& Tap(int frame, double designX, double designY)
    {
        const double scale = std::min(size.width / 800.0, size.height / 480.0);
        const int x = int((size.width - 800 * scale) / 2 + designX * scale);
        const int y = int((size.height - 480 * scale) / 2 + designY * scale);
        script.Line(tapEvents(frame, x, y));
        return *this;
    }
    Steps& Key(int frame, const char* key)
    {
        script.Key(frame, key);
        return *this;
    }
    Steps& Command(int frame, const std::string& line)
    {
        script.ConsoleKey(frame).Type(frame + 2, line).Key(frame + 3, "RETURN");
        return *this;
    }
    Script script;

private:
    Size size;
};

struct Row {
    const char* scene; // the scene the run starts in
    const char* what;  // what of it the row shows
    std::string options;
    void (*steps)(Steps&);
    int frames = 90;
    std::vector<Size> sizes = {kStart, kLarger, kFinal};
    bool online = false; // an online service is configured
};

// The frames at which the window takes its second and third size: after the row's steps.
constexpr int kFirstResize = 50, kSecondResize = 62;

// The sanitized game runs only the resized run of each row: there the table looks for what only
// the sanitizers see (a crash, an error line of a resize). The pixels of a start at the final size
// are compared in the build without them, so the sanitized run leaves that start out.
constexpr bool kComparedWithAStart = !kSanitized;

std::string runOptions(const Row& row, const std::string& eventsFile, const std::string& shot, const Size& size)
{
    return "--headless --seed 3 --scene " + std::string(row.scene) + " --size " + size.Name() + " --frames " +
           std::to_string(row.frames) + " --events " + eventsFile + " --screenshot " + shot + " " + row.options;
}

// The scene names of a run's log, in the order the game registered them.
std::vector<std::string> registeredScenes(const std::string& log)
{
    const std::string mark = "Start-up: scenes:";
    const size_t at = log.find(mark);
    if (at == std::string::npos)
        return {};
    std::istringstream names(log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()));
    std::vector<std::string> scenes;
    for (std::string name; names >> name;)
        scenes.push_back(name);
    return scenes;
}

} // namespace

TEST(Resize, EveryScreenDrawsAfterResizesAsAStartAtTheFinalSize)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA");
    const std::string match = folders.Temp("match.json");
    writeTextFile(match, R"({"mode": 1, "terrainType": 3, "player1": {"type": 0, "color": 2, "weapons": "Heavy Shell,Dirt Ball"},
                             "player2": {"type": 0, "color": 6, "weapons": "Heavy Shell,Dirt Ball"}})");
    const std::string matchOptions = "--match " + match;
    // An online service that nobody answers: the online menu shows its logged-out screen.
    const std::string nowhere = "http://127.0.0.1:9/parse";
    const std::vector<Row> rows = {
        {"INTRO2", "the intro", "", [](Steps&) {}},
        {"TITLE", "the title", "", [](Steps&) {}},
        {"SHEET", "its second page and the console's lines", "--debug",
         [](Steps& s) { s.Key(10, "'.'").Command(14, "help"); }},
        {"MENU_OLD", "the hot-seat page and its name field", "", [](Steps& s) { s.Tap(10, 400, 150); }},
        {"OPTIONS", "the scripted options", "", [](Steps&) {}},
        {"OPTIONS_OLD", "Weapon Selection", "", [](Steps& s) { s.Tap(10, 635, 165); }},
        {"ABOUT", "its second page", "", [](Steps& s) { s.Tap(10, 750, 55); }},
        {"MOREGAMES", "MORE GAMES", "", [](Steps&) {}},
        {"BULLETIN", "NEWS", "", [](Steps&) {}},
        {"ZOOMBENCH", "the workbench and its lines in the console", "--debug", [](Steps&) {}},
        {"SHOP", "the shop and its weapon icons", "", [](Steps&) {}},
        {"SHOP", "the shop grown to 3840 x 2160", "", [](Steps&) {}, 90, {{1280, 720}, {3840, 2160}, kFinal}},
        {"GAME", "the match and its panel", matchOptions, [](Steps& s) { s.Tap(10, 400, 427); }},
        {"GAME", "a shell in the air", matchOptions, [](Steps& s) { s.Tap(10, 400, 427).Key(40, "SPACE"); }, 80},
        {"GAME", "the match paused", matchOptions, [](Steps& s) { s.Tap(10, 400, 427).Key(30, "ESCAPE"); }},
        {"ONLINEMENU", "the online menu, logged out", "", [](Steps&) {}, 90, {kStart, kLarger, kFinal}, true},
        {"LAN", "the LAN lobby", "", [](Steps&) {}},
    };
    const char* const serviceKeys[][2] = {
        {"KELVADOR_BACKEND_URL", nowhere.c_str()}, {"KELVADOR_BACKEND_APP_ID", "resize"}, {"KELVADOR_BACKEND_CLIENT_KEY", "resize"}};

    // Each run rasterises one frame: a single drawing thread of the driver does that for less
    // processor time than a pool of them.
    const char* threads = getenv("LP_NUM_THREADS");
    const std::string keptThreads = threads ? threads : "";
    setenv("LP_NUM_THREADS", "1", 1);

    std::set<std::string> covered;
    std::string log;
    for (const Row& row : rows) {
        const std::string what = std::string(row.scene) + ", " + row.what;
        const std::string name = "row" + std::to_string(&row - rows.data());
        const Size& first = row.sizes[0];
        const Size& last = row.sizes.back();

        for (const auto& key : serviceKeys) {
            if (row.online)
                setenv(key[0], key[1], 1);
            else
                unsetenv(key[0]);
        }
        Steps resized(first);
        row.steps(resized);
        resized.script.Line(std::to_string(kFirstResize) + " SYSTEM VIDEO_MODE_CHANGED 0 " +
                            std::to_string(row.sizes[1].width) + " " + std::to_string(row.sizes[1].height) + " 0 0");
        resized.script.Line(std::to_string(kSecondResize) + " SYSTEM VIDEO_MODE_CHANGED 0 " +
                            std::to_string(last.width) + " " + std::to_string(last.height) + " 0 0");
        Steps fresh(last);
        row.steps(fresh);

        const std::string resizedEvents = folders.Temp(name + "-resized.events"),
                          freshEvents = folders.Temp(name + "-fresh.events");
        const std::string resizedShot = folders.Temp(name + "-resized.png"), freshShot = folders.Temp(name + "-fresh.png");
        writeTextFile(resizedEvents, resized.script.Text());
        writeTextFile(freshEvents, fresh.script.Text());
        if (kComparedWithAStart) {
            EXPECT_EQ(runGame(runOptions(row, freshEvents, freshShot, last)), 0) << what;
        }
        EXPECT_EQ(runGame(runOptions(row, resizedEvents, resizedShot, first)), 0) << what;
        const std::string resizedLog = readTextFile(folders.Save("log.txt"));
        log = resizedLog;
        for (const char* error : {"texture handle is -1", "which is not a live texture"})
            EXPECT_EQ(resizedLog.find(error), std::string::npos) << what << ": " << error;
        EXPECT_NE(resizedLog.find("Screen art: made again for a " + std::to_string(last.width) + " x " +
                                  std::to_string(last.height) + " screen"),
                  std::string::npos)
            << what << "\n"
            << resizedLog;
        covered.insert(row.scene);
        if (!kComparedWithAStart)
            continue;

        const Picture shot = loadPicture(resizedShot), baseline = loadPicture(freshShot);
        EXPECT_EQ(baseline.width, last.width) << what;
        EXPECT_EQ(shot.width, last.width) << what;
        const debug_tool_runs::Changed changed =
            debug_tool_runs::countChanged(shot, baseline, 0, 0, last.width - 1, last.height - 1);
        EXPECT_EQ(changed.inside, 0) << what << ": pixels unlike a start at " << last.Name();
    }

    // Every scene the game registers has a row.
    const std::vector<std::string> scenes = registeredScenes(log);
    EXPECT_GT(scenes.size(), 10u) << log;
    for (const std::string& scene : scenes)
        EXPECT_TRUE(covered.count(scene)) << "the scene " << scene << " has no row";
    for (const auto& key : serviceKeys)
        unsetenv(key[0]);
    if (threads)
        setenv("LP_NUM_THREADS", keptThreads.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}
