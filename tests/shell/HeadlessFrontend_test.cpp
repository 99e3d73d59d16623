// A run with no display, driven in the test's process with a game of the test's own.
#include "HeadlessFrontend.h"

#include "AppShell.h"
#include "ShellOptions.h"

#include "common/commonServices.h"
#include "common/commonTiming.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/cp_time.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs the common frame timer at 250 frames a second, as the game does, and ends itself.
struct PacedGame {
    static inline std::vector<uint32_t> clock;
    static inline std::vector<double> frameDeltas;
    static constexpr size_t kPasses = 10;

    static AppEntryPoints EntryPoints()
    {
        clock.clear();
        frameDeltas.clear();
        AppEntryPoints app;
        app.initApplication = [] { cp_setAppName("Kelvador Test"); };
        app.startGame = [] {
            setCommonTiming(250);
            initCommonTiming();
            resetCommonTiming();
        };
        app.doFrame = [] {
            clock.push_back(cp_getMilliseconds());
            const bool ran = doCommonTiming();
            if (ran)
                frameDeltas.push_back(getCommonFrameTimer().frameDelta);
            if (clock.size() == kPasses) {
                cp_setExitStatus(3);
                cp_quit();
            }
            return ran;
        };
        return app;
    }
};

} // namespace

TEST(HeadlessRun, EveryPassIsOneFrameOfGameTimeAndTheGameSetsTheExitStatus)
{
    TempFolders folders;
    ShellOptions options;
    options.headless = true;
    options.frameMs = 25;
    options.width = 64;
    options.height = 48;
    EXPECT_EQ(runHeadless(PacedGame::EntryPoints(), options), 3);
    EXPECT_FALSE(cp_isClockSimulated()) << "the clock is the machine's again after the run";

    ASSERT_EQ(PacedGame::clock.size(), PacedGame::kPasses);
    for (size_t i = 0; i < PacedGame::kPasses; ++i)
        EXPECT_EQ(PacedGame::clock[i], 25u * (i + 1)) << "pass " << i;
    // However fast the machine, no pass falls under the frame gate.
    ASSERT_EQ(PacedGame::frameDeltas.size(), PacedGame::kPasses);
    for (double delta : PacedGame::frameDeltas)
        EXPECT_DOUBLE_EQ(delta, 0.025);
}
