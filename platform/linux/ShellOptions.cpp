/*
 * Turns the command line into a ShellOptions in two stages. A single loop reads the options from
 * left to right, checks each value by itself and writes it straight into the result; after the
 * loop come the rules that tie options together, so their order on the command line does not
 * matter. The first error prints a message and ends the parse, which leaves the options before it
 * already written.
 */
#include "ShellOptions.h"

#include <cstdint>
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
    // If the current folder cannot be read, for example because its path does not fit the buffer,
    // the path stays relative.
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

// "HOST:PORT" split at its last colon; a text without one is the port alone.
bool splitHostPort(const char* text, std::string& host, std::string& port)
{
    const std::string value = text;
    // The last colon is the one that counts because an IPv6 address has colons of its own:
    // "[::1]:7000" gives the host "[::1]" and the port "7000".
    const size_t colon = value.rfind(':');
    host = colon == std::string::npos ? "" : value.substr(0, colon);
    port = colon == std::string::npos ? value : value.substr(colon + 1);
    // The order matters: std::stoul throws on text without digits and on numbers too large for it,
    // so it runs only on one to five digits. "70000" passes those tests and fails the range.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(port) > 65535)
        return false;
    // The brackets only set an IPv6 address apart from its port; "[::1]" goes on as "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return true;
}

// A whole number from low to high, the option's text given as is; false for anything else.
bool readBoundedNumber(const char* text, long low, long high, int& number)
{
    // Callers pass on what value() returned, which is null when the option was the last word.
    if (!text)
        return false;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // An empty text leaves end at its start, and "12x" leaves it at the "x"; both fail. The
    // callers' upper bounds fit an int, so the conversion below loses nothing.
    if (end == text || *end || n < low || n > high)
        return false;
    number = int(n);
    return true;
}

} // namespace

bool parseShellOptions(int argc, char** argv, ShellOptions& options)
{
    // The values alone cannot show whether an option was given: "--draw-from 0" equals the
    // default, yet still needs --headless.
    bool frameMsGiven = false, drawFromGiven = false, paceGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the value, so the loop does not read it as an option. The next word is
        // taken whatever it looks like: "--scene --debug" names a scene "--debug".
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
            // The default of -1, no limit, cannot be typed, as the range starts at 0.
            if (!readBoundedNumber(value("--frames"), 0, INT32_MAX, options.frames)) {
                std::fprintf(stderr, "kelvador: --frames takes a number of frames\n");
                return false;
            }
        } else if (arg == "--frame-ms") {
            if (!readBoundedNumber(value("--frame-ms"), 1, 1000, options.frameMs)) {
                std::fprintf(stderr, "kelvador: --frame-ms takes the milliseconds of one frame, 1 to 1000\n");
                return false;
            }
            frameMsGiven = true;
        } else if (arg == "--draw-from") {
            if (!readBoundedNumber(value("--draw-from"), 0, INT32_MAX, options.drawFrom)) {
                std::fprintf(stderr, "kelvador: --draw-from takes a frame number\n");
                return false;
            }
            drawFromGiven = true;
        } else if (arg == "--pace") {
            // The range starts at 1, so the unpaced 0 comes only from leaving the option out.
            if (!readBoundedNumber(value("--pace"), 1, 1000, options.pace)) {
                std::fprintf(stderr, "kelvador: --pace takes how many times real time game time may run, 1 to 1000\n");
                return false;
            }
            paceGiven = true;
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
        } else if (arg == "--debug") {
            options.debug = true;
        } else if (arg == "--forward-input") {
            const char* v = value("--forward-input");
            // The host is required here: "7000" alone splits into an empty host and a port, which
            // --listen-input accepts and this option does not.
            if (!v || !splitHostPort(v, options.forwardHost, options.forwardPort) || options.forwardHost.empty()) {
                std::fprintf(stderr, "kelvador: --forward-input takes HOST:PORT\n");
                return false;
            }
        } else if (arg == "--listen-input") {
            const char* v = value("--listen-input");
            if (!v || !splitHostPort(v, options.listenAddress, options.listenPort)) {
                std::fprintf(stderr, "kelvador: --listen-input takes [ADDRESS:]PORT\n");
                return false;
            }
            // With a port alone, the address is the loopback one, which other machines cannot
            // reach; listening wider takes an explicit address.
            if (options.listenAddress.empty())
                options.listenAddress = "127.0.0.1";
        } else if (arg == "--seed") {
            const char* v = value("--seed");
            // strtoull would take "-1" as the largest number.
            const bool digits = v && *v && *v != '-';
            // Stays null when strtoull is not called; the test of digits below comes first, so
            // null is never dereferenced.
            char* end = nullptr;
            // Text that is no number gives 0 and an overflow gives the largest value, so the range
            // test turns both away.
            const unsigned long long n = digits ? std::strtoull(v, &end, 10) : 0;
            // 0 would be a seed that the game's generator keeps for ever.
            if (!digits || *end || n == 0 || n > 0xFFFFFFFFull) {
                std::fprintf(stderr, "kelvador: --seed takes a number from 1 to 4294967295\n");
                return false;
            }
            options.seed = uint32_t(n);
        } else if (arg == "--match") {
            const char* v = value("--match");
            if (!v)
                return false;
            options.matchFile = absolutePath(v);
        } else if (arg == "--online") {
            const char* v = value("--online");
            if (!v)
                return false;
            options.onlineScript = absolutePath(v);
        } else if (arg == "--autoplay") {
            options.autoPlay = true;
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
                         "usage: kelvador [--headless] [--frames N] [--frame-ms N] [--draw-from N] [--pace N] [--events FILE] "
                         "[--screenshot FILE.png] [--size WxH] [--scene NAME] [--seed N] [--match FILE] "
                         "[--online FILE] [--autoplay] [--debug] "
                         "[--forward-input HOST:PORT] [--listen-input [ADDRESS:]PORT]\n",
                         arg.c_str());
            return false;
        }
    }
    // Either option, once parsed without error, has left its host or port filled, so these two
    // texts show whether remote input was asked for.
    if ((!options.forwardHost.empty() || !options.listenPort.empty()) && !options.debug) {
        // Remote input sends keystrokes in clear and lets another machine type: developers only.
        std::fprintf(stderr, "kelvador: --forward-input and --listen-input are for developer runs; add --debug\n");
        return false;
    }
    if (frameMsGiven && !options.headless) {
        // A window runs in real time; a pace it would ignore is a mistake in the command.
        std::fprintf(stderr, "kelvador: --frame-ms paces runs with no display; add --headless\n");
        return false;
    }
    if (paceGiven && !options.headless) {
        std::fprintf(stderr, "kelvador: --pace holds back runs with no display; a window runs in real time\n");
        return false;
    }
    if (drawFromGiven && !options.headless) {
        std::fprintf(stderr, "kelvador: --draw-from leaves out frames of runs with no display; add --headless\n");
        return false;
    }
    return true;
}
