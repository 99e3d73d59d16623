// A test's limit on processor time reaches every program it starts, and what those start in
// turn: each gets a count of its own, so a program that computes forever beside or below the
// one under test is stopped for its processor time (SIGXCPU), not left to the wall clock.
#include "support/BackgroundProgram.h"
#include "support/ProcessorLimit.h"
#include "support/RunProgram.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A shell that starts a program computing forever and ends with 0 only when the processor
// limit stopped it.
const std::vector<std::string> kStartsALoop = {"-c", "sh -c 'while :; do :; done'; [ \"$(kill -l $?)\" = XCPU ]"};

// The loop's second of processor time comes in its turns: on a machine busy with many times as
// many programs as processors, a minute and more of the wall clock. That is no hang.
constexpr int kLoopHangGuardSeconds = 12 * kHangGuardFactor;

} // namespace

TEST(ProcessorLimit, AProgramARunStartsInheritsTheRunsLimit)
{
    // runProgram's own limit, also on what its program starts; past the hang guard it would
    // be -1.
    EXPECT_EQ(runProgramToItsLimit("/bin/sh", kStartsALoop, 1, kLoopHangGuardSeconds), 0);
}

TEST(ProcessorLimit, AProgramATestStartsInheritsTheTestsLimit)
{
    // The limit of the test's own process (--cpu-seconds), on a program it starts beside it
    // with no limit of its own; in a process of its own, so that the test's limit stays.
    EXPECT_EXIT(
        {
            limitProcessorTime(1);
            BackgroundProgram loop("/bin/sh", kStartsALoop);
            const int status = loop.Wait(kLoopHangGuardSeconds);
            loop.Stop();
            _exit(status);
        },
        ::testing::ExitedWithCode(0), "");
}
