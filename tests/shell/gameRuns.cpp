/*
 * Turns one line of options into a run of the game executable and reads back the screenshot it
 * leaves. The options are split into words, extended with the choice of frames to leave undrawn,
 * and handed to runProgram with the time limit. The other helpers write the event lines and match
 * file that such options name.
 */
#include "gameRuns.h"

#include "platform/files/cp_png.h"
#include "support/RunProgram.h"
#include "support/TempFolders.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

int runGame(const std::string& arguments)
{
    return runProgram(KELVADOR_EXE, gameArguments(arguments), kRunTimeoutSeconds);
}

std::vector<std::string> gameArguments(const std::string& arguments)
{
    std::istringstream words(arguments);
    std::vector<std::string> argv;
    // Quotes mean nothing here, so a path holding a blank would become two arguments.
    for (std::string w; words >> w;)
        argv.push_back(w);
    const std::vector<std::string> unseen = unseenFramesOptions(argv);
    argv.insert(argv.end(), unseen.begin(), unseen.end());
    return argv;
}

std::vector<std::string> unseenFramesOptions(const std::vector<std::string>& argv)
{
    auto has = [&](const char* option) { return std::find(argv.begin(), argv.end(), option) != argv.end(); };
    // The last --frames holds, as for the game.
    const auto frames = std::find(argv.rbegin(), argv.rend(), "--frames");
    if (!has("--headless") || has("--draw-from") || frames == argv.rend() || frames == argv.rbegin())
        return {};
    // Stepping back a reverse iterator gives the following word, the option's value; a trailing
    // --frames has none and returned above.
    const long limit = std::strtol((frames - 1)->c_str(), nullptr, 10);
    // With --frames 700, a screenshot run draws from 699, any other from 700.
    const long first = has("--screenshot") ? std::max(limit - 1, 0L) : limit;
    return {"--draw-from", std::to_string(first)};
}

Picture loadPicture(const std::string& path)
{
    Picture picture;
    PixelFormat format;
    // At steps four bytes a pixel, so other depths count as unreadable.
    if (!cp_loadPNG(path.c_str(), picture.width, picture.height, picture.pitch, format, picture.pixels) ||
        format.bitsPerPixel != 32)
        picture = Picture{};
    return picture;
}

std::string tapEvents(int frame, int x, int y)
{
    const std::string at = " 256 1 " + std::to_string(x) + " " + std::to_string(y) + " 0 0\n";
    return std::to_string(frame) + " TOUCHDOWN" + at + std::to_string(frame + 2) + " TOUCHUP" + at;
}

std::string localMatchOptions(const std::string& matchFile)
{
    writeTextFile(matchFile, R"({"mode": 1, "player1": {"weapons": "Heavy Shell,Dirt Ball"},
                                 "player2": {"weapons": "Heavy Shell,Dirt Ball"}})");
    return " --scene GAME --match " + matchFile + " ";
}
