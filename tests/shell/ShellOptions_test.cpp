#include "ShellOptions.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

bool parse(std::vector<const char*> args, ShellOptions& options)
{
    args.insert(args.begin(), "kelvador");
    return parseShellOptions(int(args.size()), const_cast<char**>(args.data()), options);
}

} // namespace

TEST(ShellOptions, ParsesTheTestRunOptions)
{
    ShellOptions o;
    ASSERT_TRUE(parse(
        {"--headless", "--frames", "300", "--screenshot", "/tmp/a.png", "--size", "800x480", "--scene", "TITLE"}, o));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 300);
    EXPECT_EQ(o.screenshotFile, "/tmp/a.png");
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.scene, "TITLE");

    ShellOptions relative;
    ASSERT_TRUE(parse({"--events", "input.txt"}, relative));
    EXPECT_EQ(relative.eventsFile.front(), '/') << "relative paths are fixed before the game changes folder";
}

TEST(ShellOptions, RejectsBadOptions)
{
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"}, {"--frames", "-3"}, {"--frames", "12x"}, {"--size", "0x10"}, {"--size", "big"}, {"--bogus"},
        {"--scene"}, {"--scene", ""}};
    for (const auto& args : bad) {
        ShellOptions o;
        EXPECT_FALSE(parse(args, o)) << args[0];
    }
}

TEST(EventScript, ReadsEventsAndSkipsMalformedLines)
{
    TempFolders folders;
    writeTextFile(folders.Temp("events.txt"), "# frame type code mods x y dx dy\n"
                                              "3 8 256 1 100 200 0 0\n"
                                              "\n"
                                              "4 3 0 0 233 0 0 0\n"
                                              "5 99 0 0 0 0 0 0\n"
                                              "6 1 65\n");
    const auto events = loadEventScript(folders.Temp("events.txt"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].frame, 3u);
    EXPECT_EQ(events[0].event.type, CP_EVENT_TOUCHDOWN);
    EXPECT_EQ(events[0].event.x, 100);
    EXPECT_EQ(events[1].event.type, CP_EVENT_CHAR);
    EXPECT_EQ(cp_eventChar(events[1].event), 233u);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("line 5 is malformed"), std::string::npos);
    EXPECT_TRUE(loadEventScript(folders.Temp("missing.txt")).empty());
}
