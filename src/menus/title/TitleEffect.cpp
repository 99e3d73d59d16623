/*
 * Moves points round circular orbits, each within its own time window. A step first advances a
 * point's orbit and then copies the orbit point into the position of a pinned point, so the
 * position is up to date in the same step.
 */
#include "TitleEffect.h"

#include "core/math/trigTables.h"

#include <algorithm>
#include <cmath>

void TitleEffectPoint::SetAnchor(double px, double py)
{
    *this = TitleEffectPoint{};
    anchorX = orbitX = x = px;
    anchorY = orbitY = y = py;
}

void TitleEffectPoint::PlaceOnOrbit()
{
    orbitX = anchorX + radius * std::cos(angle * DEG2RAD_EXACT);
    orbitY = anchorY + radius * std::sin(angle * DEG2RAD_EXACT);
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
    // Only the time after the start counts: with a start of 2 s, a step of 0.05 from 1.98 turns
    // the point for 0.03 s.
    const double part = orbitClock - std::max(before, startTime);
    angle = wrapDegrees(angle + angularSpeed * part);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    radius = std::clamp(radius + radiusSpeed * part, minRadius, std::max(minRadius, maxRadius));
    const double newX = anchorX + radius * std::cos(angle * DEG2RAD_EXACT);
    const double newY = anchorY + radius * std::sin(angle * DEG2RAD_EXACT);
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
