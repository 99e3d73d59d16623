#include "TitleEffect.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

double wrapDegrees(double angle)
{
    angle = std::fmod(angle, 360.0);
    return angle < 0 ? angle + 360.0 : angle;
}

} // namespace

void TitleEffectPoint::SetAnchor(double px, double py)
{
    *this = TitleEffectPoint{};
    anchorX = orbitX = x = px;
    anchorY = orbitY = y = py;
}

void TitleEffectPoint::PlaceOnOrbit()
{
    orbitX = anchorX + radius * std::cos(angle * kDegrees);
    orbitY = anchorY + radius * std::sin(angle * kDegrees);
    orbitChangeX = orbitChangeY = 0;
    x = orbitX;
    y = orbitY;
}

void TitleEffectPoint::Advance(double dt)
{
    const double before = orbitClock;
    orbitClock += dt;
    if (!IsActiveAt(orbitClock))
        return;
    const double part = orbitClock - std::max(before, startTime);
    angle = wrapDegrees(angle + angularSpeed * part);
    radius = std::clamp(radius + radiusSpeed * part, minRadius, std::max(minRadius, maxRadius));
    const double newX = anchorX + radius * std::cos(angle * kDegrees);
    const double newY = anchorY + radius * std::sin(angle * kDegrees);
    orbitChangeX = newX - orbitX;
    orbitChangeY = newY - orbitY;
    orbitX = newX;
    orbitY = newY;
}

void TitleEffectPoint::Integrate(double dt)
{
    integrationClock += dt;
    if (!IsActiveAt(integrationClock) || !pinned)
        return;
    x = orbitX;
    y = orbitY;
    vx = vy = 0;
}

TitleEffectPoint* TitleEffect::GetPoint(int index)
{
    return index >= 0 && index < int(points.size()) ? &points[size_t(index)] : nullptr;
}

void TitleEffect::Step(double dt)
{
    for (TitleEffectPoint& point : points) {
        point.Advance(dt);
        point.Integrate(dt);
    }
}

void TitleEffect::Reset()
{
    points.clear();
}
