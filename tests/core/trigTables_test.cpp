/*
 * Checks the integer and floating-point helpers for angles, distances and powers of two. The sine
 * and cosine lookups and the offsets built on them read tables that initTrigTables fills, so their
 * tests share a fixture that calls it first. The remaining tests call plain functions and do
 * without it. Many expected values are deliberately not the mathematically exact ones, because
 * callers get truncated entries and results.
 */
#include "core/math/trigTables.h"

#include <cmath>
#include <gtest/gtest.h>

class TrigTables : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so filling the tables again has to give the same
    // entries.
    void SetUp() override { initTrigTables(); }
};

TEST_F(TrigTables, EntriesComeFromTheRoundedPiTruncated)
{
    // Truncation shows where the rounded pi falls just short: the sine of 90 degrees gives 1023,
    // not 1024, and that of 30 gives 511, not 512. Turns of 360 and 720 give the exact entry of 0
    // degrees, while -360 and -720 give a cosine of 1023.
    struct Case {
        int degrees;
        int sine;   // x 1024
        int cosine; // x 1024
    } cases[] = {
        {0, 0, 1024},     {1, 17, 1023},     {2, 35, 1023},  {30, 511, 886},   {60, 886, 512},
        {90, 1023, 0},    {180, 0, -1023},   {270, -1023, 0}, {359, -17, 1023}, {360, 0, 1024},
        {-1, -17, 1023},  {-359, 17, 1023},  {-360, 0, 1023}, {-720, 0, 1023},  {720, 0, 1024},
        {450, 1023, 0},   {-90, -1023, 0},
    };
    for (const Case& c : cases) {
        // Dividing by 1024 is exact in a float, so plain equality is right here.
        EXPECT_EQ(sinTable(c.degrees), float(c.sine / 1024.0)) << c.degrees;
        EXPECT_EQ(cosTable(c.degrees), float(c.cosine / 1024.0)) << c.degrees;
    }
}

TEST_F(TrigTables, OffsetsScaleTheEntryAndTruncateTowardZero)
{
    EXPECT_EQ(offsetByCos(100, 60, 10), 105);   // 10 * 512 / 1024
    EXPECT_EQ(offsetBySin(0, 270, 3), -2);      // -3069 / 1024 = -2.99
    EXPECT_EQ(offsetBySin(50, 90, 1024), 1073); // 50 + 1023
    // The entry is 1024, so the offset stays 3000000000; narrowed to 32 bits it loses 4294967296.
    // With a 32-bit product the multiplication itself would already overflow.
    EXPECT_EQ(offsetByCos(0, 0, 3000000000ll), -1294967296); // 64-bit product, 32-bit result
}

TEST(Angles, DegreesDistancesAndWrapping)
{
    EXPECT_NEAR(angleBetweenPoints(0, 0, 10, 10), 45.0f, 1e-4);
    EXPECT_NEAR(angleBetweenPoints(0, 0, -1, 0), 180.0f, 1e-4);
    EXPECT_NEAR(angleBetweenPointsF(1, 1, 1, -4), -90.0, 1e-5);
    EXPECT_EQ(distanceInt(0, 0, 3, 4), 5);
    EXPECT_EQ(distanceInt(0, 0, 1, 1), 1);
    EXPECT_DOUBLE_EQ(distanceF(0, 0, 1, 1), std::sqrt(2.0));

    EXPECT_DOUBLE_EQ(wrapDegrees(-30), 330);
    EXPECT_DOUBLE_EQ(wrapDegrees(720), 0);
    EXPECT_DOUBLE_EQ(wrapDegrees(-720), 0);
    EXPECT_DOUBLE_EQ(wrapDegrees(359.5), 359.5);
    EXPECT_DOUBLE_EQ(wrapRadians(-1), 6.2831854 - 1);
    // A full turn gives 0, so the range includes 0 and excludes the turn itself.
    EXPECT_DOUBLE_EQ(wrapRadians(6.2831854), 0);
}

TEST(Angles, WrappingEndsForAnglesNoTurnCanLift)
{
    // Adding turns to minus infinity leaves it unchanged, so a loop that waits for a value of at
    // least 0 would not end.
    EXPECT_TRUE(std::isnan(wrapDegrees(-INFINITY)));
    EXPECT_TRUE(std::isnan(wrapDegrees(NAN)));
    // At this size adding 360 does not change a double. The test asks just for the range, since
    // the remainder has no useful meaning.
    const double far = wrapDegrees(-1e300);
    EXPECT_GE(far, 0);
    EXPECT_LT(far, 360);

    // Within a thousand turns below zero whole turns are added; further down the angle is
    // brought near zero first rather than lifted by a hundred million additions.
    EXPECT_DOUBLE_EQ(wrapDegrees(-360.0 * 1000 - 30), 330);
    EXPECT_DOUBLE_EQ(wrapRadians(-9.99e8), std::fmod(-9.99e8, 6.2831854) + 6.2831854);
    // 999000000 is exactly 2775000 turns of 360, which leaves -30 and so 330.
    EXPECT_DOUBLE_EQ(wrapDegrees(-9.99e8 - 30), 330);
}

TEST(PowersOfTwo, NextAndTest)
{
    // Zero stays zero, and above 0x80000000 no 32-bit power is left, so the result is 0. A caller
    // has to treat 0 as having no answer.
    struct Case {
        uint32_t n, next;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {1000, 1024}, {0x80000000u, 0x80000000u},
                 {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(nextPowerOfTwo(c.n), c.next) << c.n;

    EXPECT_FALSE(isPowerOfTwo(0));
    EXPECT_TRUE(isPowerOfTwo(1));
    EXPECT_FALSE(isPowerOfTwo(6));
    // The low 32 bits of this value are all zero, so a 32-bit parameter would see 0 here and 1 in
    // the next line, turning both answers around.
    EXPECT_TRUE(isPowerOfTwo(1ull << 40));
    EXPECT_FALSE(isPowerOfTwo((1ull << 40) + 1));
}

TEST(Distances, ToASegmentAndItsEnds)
{
    // The points beyond the ends lie 6 along and 8 across, which makes 10 to the end point.
    // Without the clamp just the 8 across counts.
    struct Case {
        int px, py;
        bool clamp;
        int distance;
    } cases[] = {
        {50, 9, true, 9},    // beside the segment
        {50, -10, true, 10}, // the other side, without sign
        {-6, 8, true, 10},   // beyond the first end: measured to it
        {106, 8, true, 10},  // beyond the second end
        {106, 8, false, 8},  // unclamped: to the line
    };
    for (const Case& c : cases)
        EXPECT_EQ(distanceToSegment(0, 0, 100, 0, c.px, c.py, c.clamp), c.distance) << c.px << "," << c.py;
    // The point is about 21 away from both ends, yet 0 is the answer when the ends coincide.
    EXPECT_EQ(distanceToSegment(5, 5, 5, 5, 20, 20, false), 0) << "a segment without length";
}
