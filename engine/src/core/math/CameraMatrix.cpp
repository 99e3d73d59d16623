/*
 * Holds a 4x4 transform row by row, with the translation in elements 12 to 14, and changes it in
 * place. The order of the calls therefore matters. A point goes through the matrix first and can
 * then be projected to pixels, which divides by its third component.
 */
#include "CameraMatrix.h"

#include <cmath>

void CameraMatrix::Reset()
{
    Zero();
    m[0] = m[5] = m[10] = m[15] = 1;
}

void CameraMatrix::Zero()
{
    for (double& v : m)
        v = 0;
}

void CameraMatrix::RotateY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double r[16] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
    double p[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += r[4 * i + k] * m[4 * k + j];
            p[4 * i + j] = sum;
        }
    // Stored transposed.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[4 * i + j] = p[4 * j + i];
}

// Only the first two rows mix. Both old values are read before either is written, since each
// result needs both.
void CameraMatrix::RotateZ(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (int j = 0; j < 4; ++j) {
        const double row0 = m[j], row1 = m[4 + j];
        m[j] = row0 * c + row1 * s;
        m[4 + j] = row1 * c - row0 * s;
    }
}

void CameraMatrix::Scale(double sx, double sy, double sz)
{
    const double factors[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i)
        if (factors[i] != 1)
            for (int j = 0; j < 4; ++j)
                m[4 * i + j] *= factors[i];
}

// The offset passes through the existing matrix: after a scale by 2, a shift of 3 in x adds 6 to
// m[12].
void CameraMatrix::Translate(double tx, double ty, double tz)
{
    for (int j = 0; j < 4; ++j)
        m[12 + j] += tx * m[j] + ty * m[4 + j] + tz * m[8 + j];
}

// Results are gathered in a local array first, so `p` and `out` may be the same array.
double CameraMatrix::TransformPoint(const double p[3], double out[3]) const
{
    double r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
    return r[3];
}

// p[2] must not be zero. With width 640 and factor 1, x = 1 at depth 2 gives 160 + 320 = 480. The
// y term is subtracted, so a larger y gives a smaller pixel row.
void CameraMatrix::Project(const double p[3], int out[2], int width, int height, double factor)
{
    out[0] = int(std::trunc(width * 0.5 * ((p[0] / p[2]) * factor) + 0.5)) + width / 2;
    out[1] = int(std::trunc(0.5 - width * 0.5 * ((p[1] / p[2]) * factor))) + height / 2;
}
