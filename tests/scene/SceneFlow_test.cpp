// The game built with a test scene, started in it with --scene and driven by an event file,
// headless: the scene's log lines and the last frame show what the input did.
#include "platform/files/cp_png.h"
#include "support/RunProgram.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(SceneFlow, TheNamedSceneStartsAndTheEventsDriveIt)
{
    TempFolders folders;
    setenv("KELVADOR_DATA", KELVADOR_DATA_DIR, 1);
    const std::string events = folders.Temp("events.txt");
    writeTextFile(events, "# a tap\n"
                          "10 8 256 1 100 100 0 0\n"
                          "12 10 256 1 100 100 0 0\n"
                          "# a drag of 100 to the left and 50 up, held still before the release\n"
                          "60 8 257 1 300 200 0 0\n"
                          "61 9 257 0 280 190 -20 -10\n"
                          "62 9 257 0 260 180 -20 -10\n"
                          "63 9 257 0 240 170 -20 -10\n"
                          "64 9 257 0 220 160 -20 -10\n"
                          "65 9 257 0 200 150 -20 -10\n"
                          "80 10 257 1 200 150 0 0\n");
    const std::string shot = folders.Temp("flow.png");
    // Headless passes are frames of game time, so the events reach the scene at the frames
    // they name however slowly the machine starts the game. The limit only catches a hang: on a
    // busy two-core machine the 120 frames have taken over 30 s.
    ASSERT_EQ(runProgram(KELVADOR_FLOW_EXE,
                         {"--headless", "--frames", "120", "--size", "640x480", "--scene", "FLOWTEST", "--events",
                          events, "--screenshot", shot},
                         240),
              0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    const std::vector<std::string> expected = {"Switching to scene FLOWTEST", "FlowTest: started",
                                               "FlowTest: click at 100,100", "FlowTest: drag begins",
                                               "FlowTest: drag ends at 100,50", "FlowTest: content at 100,50, bar at 0.04"};
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" in order in\n" << log;
        at = found;
    }

    // The content square moved with the content: from (140, 140) to (40, 90).
    int w = 0, h = 0, pitch = 0;
    PixelFormat format;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(cp_loadPNG(shot.c_str(), w, h, pitch, format, pixels));
    ASSERT_EQ(w, 640);
    auto green = [&](int x, int y) { return pixels[size_t(y * pitch + x * 4 + 1)] > 200; };
    EXPECT_TRUE(green(60, 100));
    EXPECT_TRUE(green(130, 180));
    EXPECT_FALSE(green(180, 200)) << "where the square was";
}
