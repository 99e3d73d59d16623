// A screen the window is resized under draws as a start at the final size draws it: every scene
// the game registers, in the state a player leaves it in, is started at one size, grown, shrunk
// to a third, and compared to the pixel with a start at that third size that took the same steps.
#include "resizeRows.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using resize_rows::kFinal;
using resize_rows::kLarger;
using resize_rows::kStart;
using resize_rows::Row;
using resize_rows::Steps;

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
    const std::string match = folders.Temp("match.json");
    writeTextFile(match, R"({"mode": 1, "terrainType": 3, "player1": {"type": 0, "color": 2, "weapons": "Heavy Shell,Dirt Ball"},
                             "player2": {"type": 0, "color": 6, "weapons": "Heavy Shell,Dirt Ball"}})");
    const std::string matchOptions = "--match " + match;
    // An online service that nobody answers: the online menu shows its logged-out screen.
    const std::vector<std::pair<const char*, std::string>> nowhere = {
        {"KELVADOR_BACKEND_URL", "http://127.0.0.1:9/parse"},
        {"KELVADOR_BACKEND_APP_ID", "resize"},
        {"KELVADOR_BACKEND_CLIENT_KEY", "resize"}};
    std::vector<std::pair<const char*, std::string>> withBox = nowhere;
    withBox.push_back({"KELVADOR_BOX_FRAMES", "1000"});
    const std::vector<Row> rows = {
        {"INTRO2", "the intro", "", [](Steps&) {}},
        {"TITLE", "the title", "", [](Steps&) {}},
        {"SHEET", "its second page and the console's lines", "--debug",
         [](Steps& s) { s.Key(10, "'.'").Command(14, "help"); }},
        {"MENU_OLD", "the hot-seat page and its name field", "", [](Steps& s) { s.Tap(10, 400, 150); }},
        {"OPTIONS", "the scripted options", "", [](Steps&) {}},
        {"OPTIONS_OLD", "Weapon Selection", "", [](Steps& s) { s.Tap(10, 635, 165); }},
        {"ABOUT", "its second page", "", [](Steps& s) { s.Tap(10, 750, 55); }},
        // The readme's thumb dragged to its end: the sizes wrap the text into other lines, and the
        // larger one cannot start a page where the end of the first one starts. The last tap, on the
        // text, leaves the pointer over nothing that lights up.
        {"ABOUT", "its readme scrolled to its end", "",
         [](Steps& s) { s.Tap(10, 750, 55).Drag(14, 758, 159, 758, 270).Tap(24, 400, 200); }},
        {"MOREGAMES", "MORE GAMES", "", [](Steps&) {}},
        {"BULLETIN", "NEWS", "", [](Steps&) {}},
        {"ZOOMBENCH", "the workbench and its lines in the console", "--debug", [](Steps&) {}},
        {"SHOP", "the shop and its weapon icons", "", [](Steps&) {}},
        {"SHOP", "the shop grown to 3840 x 2160", "", [](Steps&) {}, 90, {{1280, 720}, {3840, 2160}, kFinal}},
        {"GAME", "the match and its panel", matchOptions, [](Steps& s) { s.Tap(10, 400, 427); }},
        {"GAME", "a shell in the air", matchOptions, [](Steps& s) { s.Tap(10, 400, 427).Key(40, "SPACE"); }, 80},
        {"GAME", "the match paused", matchOptions, [](Steps& s) { s.Tap(10, 400, 427).Key(30, "ESCAPE"); }},
        {"ONLINEMENU", "the online menu, logged out", "", [](Steps&) {}, 90, {kStart, kLarger, kFinal}, nowhere},
        // LOG IN, then its button with the fields empty: the box that asks for them, which the game
        // draws and which waits unanswered to the end.
        {"ONLINEMENU", "the log-in box", "", [](Steps& s) { s.Tap(10, 400, 175).Tap(30, 650, 418); }, 90,
         {kStart, kLarger, kFinal}, withBox},
        {"LAN", "the LAN lobby", "", [](Steps&) {}},
    };

    std::set<std::string> covered;
    std::string log;
    for (const Row& row : rows) {
        log = resize_rows::checkRow(row, "row" + std::to_string(&row - rows.data()), folders, folders.Save());
        covered.insert(row.scene);
    }

    // Every scene the game registers has a row.
    const std::vector<std::string> scenes = registeredScenes(log);
    EXPECT_GT(scenes.size(), 10u) << log;
    for (const std::string& scene : scenes)
        EXPECT_TRUE(covered.count(scene)) << "the scene " << scene << " has no row";
}
