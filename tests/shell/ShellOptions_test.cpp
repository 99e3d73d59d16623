/*
 * Checks how a command line turns into a ShellOptions, without starting the game. Each case hands
 * its words to a helper that builds an argument vector and runs the real parser on it, then looks
 * at the filled fields or at the returned bool. Accepted lines are checked field by field; refused
 * ones only for the false result.
 */
#include "ShellOptions.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Takes the list by value because it is changed here; the const_cast only fits the literals to the
// char** of a main function.
bool parse(std::vector<const char*> args, ShellOptions& options)
{
    // The program's name goes in front, as in a real argv: {"--seed", "7x"} arrives as three
    // arguments with the option at index 1.
    args.insert(args.begin(), "kelvador");
    return parseShellOptions(int(args.size()), const_cast<char**>(args.data()), options);
}

} // namespace

TEST(ShellOptions, ParsesTheTestRunOptions)
{
    ShellOptions o;
    EXPECT_EQ(o.frameMs, 16);
    EXPECT_EQ(o.drawFrom, 0) << "every frame is drawn unless told";
    EXPECT_EQ(o.pace, 0) << "as fast as the machine goes unless told";
    ASSERT_TRUE(parse({"--headless", "--frames", "300", "--frame-ms", "4", "--screenshot", "/tmp/a.png", "--size",
                       "800x480", "--scene", "TITLE", "--draw-from", "299", "--pace", "4"},
                      o));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 300);
    EXPECT_EQ(o.frameMs, 4);
    EXPECT_EQ(o.drawFrom, 299);
    EXPECT_EQ(o.pace, 4);
    EXPECT_EQ(o.screenshotFile, "/tmp/a.png");
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.scene, "TITLE");

    ShellOptions match;
    // 4294967295 is the largest 32-bit unsigned value; RejectsBadOptions holds the other side of
    // the limit, 4294967296.
    ASSERT_TRUE(parse({"--seed", "4294967295", "--match", "m.json"}, match));
    EXPECT_EQ(match.seed, 4294967295u);
    EXPECT_EQ(match.matchFile.front(), '/');

    ShellOptions relative;
    ASSERT_TRUE(parse({"--events", "input.txt"}, relative));
    EXPECT_EQ(relative.eventsFile.front(), '/') << "relative paths are fixed before the game changes folder";
}

TEST(ShellOptions, RemoteInputNamesItsAddresses)
{
    ShellOptions o;
    ASSERT_TRUE(parse({"--debug", "--forward-input", "192.168.1.20:9999", "--listen-input", "7000"}, o));
    EXPECT_EQ(o.forwardHost, "192.168.1.20");
    EXPECT_EQ(o.forwardPort, "9999");
    EXPECT_EQ(o.listenAddress, "127.0.0.1"); // the loopback unless an address is named
    EXPECT_EQ(o.listenPort, "7000");
    ShellOptions v6;
    // An IPv6 address has colons of its own, so brackets mark where it ends: "[::1]:0" gives "::1"
    // and "0".
    ASSERT_TRUE(parse({"--debug", "--listen-input", "[::1]:0"}, v6));
    EXPECT_EQ(v6.listenAddress, "::1");
    EXPECT_EQ(v6.listenPort, "0");
}

TEST(ShellOptions, RejectsBadOptions)
{
    // Rows testing a value's range carry --headless or --debug, since without it the option is
    // refused whatever its value.
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"},       {"--frames", "-3"},  {"--frames", "12x"},        {"--size", "0x10"},
        {"--size", "big"},  {"--bogus"},         {"--scene"},                {"--scene", ""},
        {"--headless", "--frame-ms", "0"},       {"--headless", "--frame-ms", "1001"},
        {"--frame-ms", "16"}, // a window runs in real time
        {"--headless", "--draw-from", "-1"},     {"--headless", "--draw-from", "2x"},
        {"--headless", "--draw-from"},
        {"--draw-from", "10"}, // a window shows every frame
        {"--headless", "--pace", "0"},           {"--headless", "--pace", "1001"},
        {"--pace", "2"}, // a window runs in real time
        {"--seed", "0"},    {"--seed", "-1"},    {"--seed", "4294967296"},  {"--seed", "7x"},
        {"--seed"},         {"--match"},
        // Remote input is for developer runs, and needs an address it can use.
        {"--forward-input", "127.0.0.1:9999"},   {"--listen-input", "9999"},
        {"--debug", "--forward-input", "9999"},  {"--debug", "--forward-input", "host:"},
        {"--debug", "--listen-input", "1:70000"}, {"--debug", "--listen-input", "x:9a"},
        {"--debug", "--listen-input"},
    };
    for (const auto& args : bad) {
        // Fresh for each row, so that no option carries over from the row before.
        ShellOptions o;
        EXPECT_FALSE(parse(args, o)) << args[0];
    }
}
