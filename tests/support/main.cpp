#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Every test runs with no display and no sound device (SDL's offscreen video driver,
    // OpenAL's null device) unless the caller chose others; programs the tests start inherit it.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; the threadsafe style re-executes the binary so threads are safe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A death test's child re-runs its fixture and never reaches its destructors: its temporary
    // folders must live inside the parent's, which the parent removes.
    if (!GTEST_FLAG_GET(internal_run_death_test).empty())
        setenv("KELVADOR_TEST_DEATH_CHILD", "1", 1);
    return RUN_ALL_TESTS();
}
