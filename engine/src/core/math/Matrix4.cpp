/*
 * Builds a 4x4 transform for row vectors, stored row by row, and applies it to points, rectangles
 * and four-component vectors. Shifts and turns change columns, so each acts after what the matrix
 * already does, and the order of calls matters. The two-dimensional transforms all pass through
 * one routine that takes z as 0 and w as 1. Inversion replaces the matrix itself.
 */
#include "Matrix4.h"

#include <cmath>

void Matrix4::Zero()
{
    for (double& v : m)
        v = 0;
}

void Matrix4::Identity()
{
    Zero();
    m[0] = m[5] = m[10] = m[15] = 1;
}

// Each row gains the offset times its fourth element. In a matrix whose last column is 0, 0, 0, 1
// only the last row changes, so a shift of 3 moves the result by 3 whatever scale was set before.
void Matrix4::Translate(double tx, double ty, double tz)
{
    for (int i = 0; i < 4; ++i) {
        const double w = m[4 * i + 3];
        m[4 * i + 0] += tx * w;
        m[4 * i + 1] += ty * w;
        m[4 * i + 2] += tz * w;
    }
}

void Matrix4::Scale(double sx, double sy, double sz)
{
    for (int i = 0; i < 4; ++i) {
        m[4 * i + 0] *= sx;
        m[4 * i + 1] *= sy * sz;
    }
}

// Both old values of a row are saved first, because each new one needs both. Starting from the
// identity, a quarter turn takes (1, 0) to (0, 1).
void Matrix4::RotateZ(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        const double a = m[4 * i];
        const double b = m[4 * i + 1];
        m[4 * i] = a * c - b * s;
        m[4 * i + 1] = b * c + a * s;
    }
}

// Every result needs all four inputs, so `v` is overwritten only after the last sum is done.
void Matrix4::TransformVector4(double v[4]) const
{
    double r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + v[3] * m[12 + j];
    for (int j = 0; j < 4; ++j)
        v[j] = r[j];
}

// Transforms one x, y pair in place. The fourth component is neither computed nor divided out, so
// the result is the full transform only while w stays 1, as it does after shifts and turns of the
// identity.
void Matrix4::TransformPointArray(double xy[2]) const
{
    const double x = xy[0];
    const double y = xy[1];
    xy[0] = x * m[0] + y * m[4] + m[12];
    xy[1] = x * m[1] + y * m[5] + m[13];
}

Matrix4::Point& Matrix4::TransformPoint(Point& p) const
{
    double xy[2] = {p.x, p.y};
    TransformPointArray(xy);
    p.x = xy[0];
    p.y = xy[1];
    return p;
}

// Transforms two opposite corners and does not sort them. A quarter turn takes (0, 0, 2, 1) to (0,
// 0, -1, 2), so x1 may end up greater than x2.
Matrix4::Rect& Matrix4::TransformRect(Rect& r) const
{
    double a[2] = {r.x1, r.y1};
    double b[2] = {r.x2, r.y2};
    TransformPointArray(a);
    TransformPointArray(b);
    r = {a[0], a[1], b[0], b[1]};
    return r;
}

// The sums are done in double and narrowed to float only at the end.
void Matrix4::TransformPointF(float& x, float& y) const
{
    double xy[2] = {x, y};
    TransformPointArray(xy);
    x = float(xy[0]);
    y = float(xy[1]);
}

// Returns false and leaves the matrix as it was when the determinant is exactly 0. With 2, 4, 1, 1
// on the diagonal the determinant is 8, inv[0] is 4 and inv[5] is 2, so m[0] becomes 0.5 and m[5]
// becomes 0.25.
bool Matrix4::Invert()
{
    // Adjugate by cofactors; the determinant expands along the first row.
    double inv[16];
    // The cofactors go to a separate array because each one reads the original elements. They are
    // stored already transposed: inv[4] belongs to m[1], inv[1] to m[4].
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Because of that transposition, the first row of `m` pairs with the first column of `inv`:
    // elements 0, 4, 8 and 12.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0)
        return false;
    const double f = 1.0 / det;
    // The matrix is first written here, after the last point where the inversion can fail.
    for (int i = 0; i < 16; ++i)
        m[i] = inv[i] * f;
    return true;
}
