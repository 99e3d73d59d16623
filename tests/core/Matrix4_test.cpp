/*
 * Checks how Matrix4 chains steps, maps points and inverts. spriteTransform mixes moves, scaling
 * and a rotation, so the inversion test has a matrix whose steps cannot be swapped without
 * changing the result.
 */
#include "core/math/Matrix4.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

Matrix4 spriteTransform()
{
    Matrix4 m;
    m.Identity();
    m.Translate(-8, -4, 0);
    m.Scale(2, 3, 1);
    m.RotateZ(30 * M_PI / 180);
    m.Translate(100, 50, 0);
    return m;
}

TEST(Matrix4, StepsApplyAfterTheExistingTransform)
{
    Matrix4 m;
    m.Identity();
    m.Translate(10, 0, 0);
    m.Scale(2, 2, 1);
    Matrix4::Point p{1, 1};
    m.TransformPoint(p);
    EXPECT_DOUBLE_EQ(p.x, 22); // translate first, then scale
    EXPECT_DOUBLE_EQ(p.y, 2);

    Matrix4 r;
    r.Identity();
    r.RotateZ(M_PI / 2); // (1, 0) turns towards (0, 1)
    double xy[2] = {1, 0};
    r.TransformPointArray(xy);
    EXPECT_NEAR(xy[0], 0, 1e-12);
    EXPECT_NEAR(xy[1], 1, 1e-12);
}

TEST(Matrix4, ScaleZMultipliesTheYColumn)
{
    Matrix4 m;
    m.Identity();
    m.Scale(1, 1, 2);
    EXPECT_DOUBLE_EQ(m.m[5], 2);
    EXPECT_DOUBLE_EQ(m.m[10], 1);
}

TEST(Matrix4, InvertMapsPointsBack)
{
    Matrix4 m = spriteTransform();
    Matrix4 inverse = m;
    ASSERT_TRUE(inverse.Invert());
    // The two corners come back through a 30 degree turn only if they are mapped as plain points;
    // a bounding box taken on the way would grow and not return.
    Matrix4::Rect r{3, -7, 40, 12};
    m.TransformRect(r);
    inverse.TransformRect(r);
    EXPECT_NEAR(r.x1, 3, 1e-9);
    EXPECT_NEAR(r.y1, -7, 1e-9);
    EXPECT_NEAR(r.x2, 40, 1e-9);
    EXPECT_NEAR(r.y2, 12, 1e-9);
}

TEST(Matrix4, SingularMatrixIsLeftUnchanged)
{
    Matrix4 m;
    m.Zero();
    EXPECT_FALSE(m.Invert());
    for (double v : m.m)
        EXPECT_EQ(v, 0);
}

TEST(Matrix4, FloatPointsAreMappedInDouble)
{
    Matrix4 m;
    m.Identity();
    m.Scale(1.0 / 3.0, 1, 1);
    float x = 1, y = 0;
    m.TransformPointF(x, y);
    // The comparison is exact: the product is formed in double and rounded to float once, at the
    // end.
    EXPECT_EQ(x, float(1.0 / 3.0));
    double v[4] = {3, 0, 0, 1};
    m.TransformVector4(v);
    EXPECT_DOUBLE_EQ(v[0], 1);
}

} // namespace
