#include "debug/gameDBTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(TankViewer, TypedValuesAreBoundedBeforeTheyReachTheTank)
{
    struct Case {
        double (*bound)(double);
        double typed, stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {normaliseTankDegrees, -30, 330},  {normaliseTankDegrees, 725, 5},   {normaliseTankDegrees, 360, 0},
        {normaliseTankDegrees, -1e300, 0}, {normaliseTankDegrees, -720, 0},  {normaliseTankDegrees, nan, 0},
        {boundTankX, 900, 785},            {boundTankX, 5, 15},              {boundTankX, 400, 400},
        {boundTankY, 500, 424},            {boundTankY, -3, 0},              {boundTankPower, 150, 100},
        {boundTankPower, -1, 0},           {boundTankPower, nan, 0},
    };
    for (const Case& c : cases) {
        const double stored = c.bound(c.typed);
        EXPECT_GE(stored, 0) << c.typed;
        EXPECT_NEAR(stored, c.stored, 1e-9) << c.typed;
    }
    EXPECT_LT(normaliseTankDegrees(-1e-20), 360) << "never 360 itself";
}

TEST(WeapLuaMemWatch, AMemoryLimitOf1024OrLessBecomes1024)
{
    EXPECT_EQ(boundWeapLuaMemoryLimit(500), 1024);
    EXPECT_EQ(boundWeapLuaMemoryLimit(-5), 1024);
    EXPECT_EQ(boundWeapLuaMemoryLimit(1025), 1025);
}

} // namespace
