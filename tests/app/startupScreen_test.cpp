#include "app/startupScreen.h"

#include <gtest/gtest.h>
#include <string>

// The start-up picture by the screen's height, at the edges of its four bands, and the
// first-start variant of each.
TEST(StartupScreen, ThePictureFollowsTheScreensHeightAndTheFirstStart)
{
    const struct {
        int height;
        const char* normal;
        const char* first;
    } cases[] = {
        {320, "bumper_320.png", "bumper_first_320.png"},   {511, "bumper_320.png", "bumper_first_320.png"},
        {512, "bumper_512.png", "bumper_first_512.png"},   {639, "bumper_512.png", "bumper_first_512.png"},
        {640, "bumper_640.png", "bumper_first_640.png"},   {1023, "bumper_640.png", "bumper_first_640.png"},
        {1024, "bumper_1024.png", "bumper_first_1024.png"}, {2160, "bumper_1024.png", "bumper_first_1024.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(bumperFileFor(c.height, false)), c.normal) << c.height;
        EXPECT_EQ(std::string(bumperFileFor(c.height, true)), c.first) << c.height;
    }
}
