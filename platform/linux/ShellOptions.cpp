#include "ShellOptions.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The game changes into its resource folder, so paths from the command line are fixed first.
std::string absolutePath(const char* path)
{
    if (path[0] == '/')
        return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

} // namespace

bool parseShellOptions(int argc, char** argv, ShellOptions& options)
{
    bool frameMsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kelvador: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            char* end = nullptr;
            long n = v ? std::strtol(v, &end, 10) : -1;
            if (!v || *end || n < 0) {
                std::fprintf(stderr, "kelvador: --frames takes a number of frames\n");
                return false;
            }
            options.frames = int(n);
        } else if (arg == "--frame-ms") {
            const char* v = value("--frame-ms");
            char* end = nullptr;
            long n = v ? std::strtol(v, &end, 10) : -1;
            if (!v || *end || n < 1 || n > 1000) {
                std::fprintf(stderr, "kelvador: --frame-ms takes the milliseconds of one frame, 1 to 1000\n");
                return false;
            }
            options.frameMs = int(n);
            frameMsGiven = true;
        } else if (arg == "--events") {
            const char* v = value("--events");
            if (!v)
                return false;
            options.eventsFile = absolutePath(v);
        } else if (arg == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v)
                return false;
            options.screenshotFile = absolutePath(v);
        } else if (arg == "--scene") {
            const char* v = value("--scene");
            if (!v)
                return false;
            if (!*v) {
                std::fprintf(stderr, "kelvador: --scene takes a scene name\n");
                return false;
            }
            options.scene = v;
        } else if (arg == "--seed") {
            const char* v = value("--seed");
            char* end = nullptr;
            const unsigned long long n = v && *v != '-' ? std::strtoull(v, &end, 10) : 0;
            // 0 would be a seed that the game's generator keeps for ever.
            if (!v || !*v || *end || n == 0 || n > 0xFFFFFFFFull) {
                std::fprintf(stderr, "kelvador: --seed takes a number from 1 to 4294967295\n");
                return false;
            }
            options.seed = uint32_t(n);
        } else if (arg == "--match") {
            const char* v = value("--match");
            if (!v)
                return false;
            options.matchFile = absolutePath(v);
        } else if (arg == "--size") {
            const char* v = value("--size");
            if (!v || std::sscanf(v, "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0 || options.width > 8192 || options.height > 8192) {
                std::fprintf(stderr, "kelvador: --size takes WIDTHxHEIGHT\n");
                return false;
            }
        } else {
            std::fprintf(stderr,
                         "kelvador: unknown option %s\n"
                         "usage: kelvador [--headless] [--frames N] [--frame-ms N] [--events FILE] "
                         "[--screenshot FILE.png] [--size WxH] [--scene NAME] [--seed N] [--match FILE]\n",
                         arg.c_str());
            return false;
        }
    }
    if (frameMsGiven && !options.headless) {
        // A window runs in real time; a pace it would ignore is a mistake in the command.
        std::fprintf(stderr, "kelvador: --frame-ms paces runs with no display; add --headless\n");
        return false;
    }
    return true;
}
