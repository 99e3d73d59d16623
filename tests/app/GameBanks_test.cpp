/*
 * Checks the icon bank and icon scale chosen for a screen width on both sides of the switch: 1919
 * still gives 1.28, 1920 already 2.56.
 */
#include "art/GameBanks.h"

#include <gtest/gtest.h>
#include <string>

TEST(GameBanks, TheLargeIconsStartAtAScreen1920PixelsWide)
{
    struct {
        int width;
        const char* bank;
        double scale;
    } cases[] = {{320, "icons128.bbk", 1.28}, {1919, "icons128.bbk", 1.28}, {1920, "icons256.bbk", 2.56},
                 {2560, "icons256.bbk", 2.56}};
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(iconBankFileFor(c.width)), c.bank) << c.width;
        EXPECT_DOUBLE_EQ(iconScaleFor(c.width), c.scale) << c.width;
    }
}
