/*
 * Gathers weighted points around a focus; Begin comes first, since it drops the old points and
 * sets the focus that Add measures from.
 */
#include "CameraInterest.h"

#include "core/math/exactMath.h"

#include <cmath>

void CameraInterest::Begin(double x, double y)
{
    if (points.capacity() < 256)
        points.reserve(256);
    points.clear();
    focusX = x;
    focusY = y;
}

double CameraInterest::Closeness(double distance)
{
    // A distance of 1000 gives 1, 0 gives about 1070, and farther points get a fraction.
    return exactPow(1.007, 1000 - distance);
}

void CameraInterest::Add(double x, double y, double measureX, double measureY, double scale, double base,
                         double factor)
{
    const double w = Closeness(exactHypot(measureX - focusX, measureY - focusY));
    points.push_back({factor * (scale * w + base), x, y});
}

void CameraInterest::AddWeighted(double weight, double x, double y)
{
    points.push_back({weight, x, y});
}
