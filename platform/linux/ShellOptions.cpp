#include "ShellOptions.h"

#include "platform/cp_log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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
                         "usage: kelvador [--headless] [--frames N] [--events FILE] [--screenshot FILE.png] "
                         "[--size WxH] [--scene NAME]\n",
                         arg.c_str());
            return false;
        }
    }
    return true;
}

std::vector<ScheduledEvent> loadEventScript(const std::string& path)
{
    std::vector<ScheduledEvent> events;
    std::ifstream in(path);
    if (!in) {
        cp_log("ERROR: Unable to read the event file %s\n", path.c_str());
        return events;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream fields(line);
        long long frame;
        long type, code, mods, x, y, dx, dy;
        if (!(fields >> frame >> type >> code >> mods >> x >> y >> dx >> dy) || frame < 0 || type < 1 ||
            type > 11) {
            cp_log("Warning: event file %s line %d is malformed and skipped\n", path.c_str(), number);
            continue;
        }
        ScheduledEvent s = {uint64_t(frame), {}};
        s.event.type = int32_t(type);
        s.event.code = int32_t(code);
        s.event.mods = int32_t(mods);
        if (type == CP_EVENT_CHAR) {
            cp_setEventChar(s.event, uint32_t(x));
        } else {
            s.event.x = int16_t(x);
            s.event.y = int16_t(y);
            s.event.dx = int16_t(dx);
            s.event.dy = int16_t(dy);
        }
        events.push_back(s);
    }
    return events;
}

