#include "gameRuns.h"

#include "platform/files/cp_png.h"
#include "support/RunProgram.h"

#include <sstream>

int runGame(const std::string& arguments)
{
    std::istringstream words(arguments);
    std::vector<std::string> argv;
    for (std::string w; words >> w;)
        argv.push_back(w);
    return runProgram(KELVADOR_EXE, argv, kRunTimeoutSeconds);
}

Picture loadPicture(const std::string& path)
{
    Picture picture;
    PixelFormat format;
    if (!cp_loadPNG(path.c_str(), picture.width, picture.height, picture.pitch, format, picture.pixels) ||
        format.bitsPerPixel != 32)
        picture = Picture{};
    return picture;
}
