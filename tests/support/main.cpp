#include "ProcessorLimit.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Every test runs with no display and no sound device (SDL's offscreen video driver,
    // OpenAL's null device) unless the caller chose others; programs the tests start inherit it.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // One rasterising thread for Mesa's software driver, in this process and every game it
    // starts, unless the caller chose another number: the test run already keeps every
    // processor busy with tests, so a pool of drawing threads per game only adds their
    // hand-overs (the pixels are the same).
    setenv("LP_NUM_THREADS", "1", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // --cpu-seconds N: the processor time this run and each program it starts may use (the
    // test's limit; ctest's own limit on the wall clock only guards against a hang).
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--cpu-seconds") == 0)
            limitProcessorTime(std::atoi(argv[i + 1]));
    // Death tests fork; the threadsafe style re-executes the binary so threads are safe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A death test's child re-runs its fixture and never reaches its destructors: its temporary
    // folders must live inside the parent's, which the parent removes.
    if (!GTEST_FLAG_GET(internal_run_death_test).empty())
        setenv("KELVADOR_TEST_DEATH_CHILD", "1", 1);
    return RUN_ALL_TESTS();
}
