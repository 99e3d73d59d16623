/*
 * Checks the camera matrix by its sixteen stored numbers and by the points it produces, then the
 * projection to pixels. Points are row vectors: the translation sits in elements 12 to 14, and
 * each step added later acts on a point before the earlier ones.
 */
#include "core/math/CameraMatrix.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(CameraMatrix, RotateYOnAResetMatrixTurnsXTowardsZ)
{
    CameraMatrix m;
    m.Reset();
    const double a = 0.3;
    m.RotateY(a);
    const double expected[16] = {std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0,
                                 0,           0, 0,            1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-15) << i;
    const double p[3] = {1, 0, 2};
    double out[3];
    // The return value is the fourth, homogeneous coordinate, which stays 1 for rotations and
    // translations.
    EXPECT_DOUBLE_EQ(m.TransformPoint(p, out), 1);
    EXPECT_NEAR(out[0], std::cos(a) + 2 * std::sin(a), 1e-12);
    EXPECT_NEAR(out[2], 2 * std::cos(a) - std::sin(a), 1e-12);
}

TEST(CameraMatrix, StepsActBeforeTheExistingTransform)
{
    CameraMatrix m;
    m.Reset();
    m.Translate(0, 0, 400);
    m.Scale(1, 2, 1);
    const double before[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 400, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(m.m[i], before[i]) << i; // only row 1 changed
    const double p[3] = {3, 4, 5};
    double out[3];
    // The point is scaled, then moved: y = 4 x 2 = 8 and z = 5 + 400 = 405.
    m.TransformPoint(p, out);
    EXPECT_DOUBLE_EQ(out[1], 8);
    EXPECT_DOUBLE_EQ(out[2], 405);

    CameraMatrix r;
    r.Reset();
    r.RotateZ(M_PI / 2);
    const double q[3] = {1, 0, 0};
    r.TransformPoint(q, out);
    EXPECT_NEAR(out[0], 0, 1e-12);
    EXPECT_NEAR(out[1], 1, 1e-12);
}

TEST(CameraMatrix, ProjectsTheAxisOntoTheScreenCentre)
{
    int out[2];
    for (double z : {1.0, -3.0, 400.0}) {
        const double p[3] = {0, 0, z};
        CameraMatrix::Project(p, out, 1920, 1080, 1);
        EXPECT_EQ(out[0], 960);
        EXPECT_EQ(out[1], 540);
    }
    const double p[3] = {100, 50, 400};
    // Both axes scale by half the width: 960 x 100 / 400 = 240 and 960 x 50 / 400 = 120. Positive
    // y goes up the screen. Truncation comes before the centre is added, so -119.5 becomes -119
    // and y is 421, not 420.
    CameraMatrix::Project(p, out, 1920, 1080, 1);
    EXPECT_EQ(out[0], 960 + 240); // trunc(240.5)
    EXPECT_EQ(out[1], 540 - 119); // trunc(0.5 - 120)
}

} // namespace
