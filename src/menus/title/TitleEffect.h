// A small point system that makes the title's text band ripple: each point circles its rest
// position on an orbit of its own, during a window of its own clock. A pinned point sits on its
// orbit exactly. The band only ever holds pinned points, so no force moves a point here.
#pragma once

#include <cstdint>
#include <vector>

struct TitleEffectPoint {
    double anchorX = 0, anchorY = 0;
    double angle = 0;        // degrees
    double angularSpeed = 0; // degrees per second
    double radius = 0, radiusSpeed = 0, minRadius = 0, maxRadius = 0;
    uint8_t pinned = 0;
    // The active window of the point's clocks, in seconds; an end of 0 means no end.
    double startTime = 0, endTime = 0;
    double orbitClock = 0, integrationClock = 0;
    double orbitX = 0, orbitY = 0;
    double orbitChangeX = 0, orbitChangeY = 0;
    double x = 0, y = 0;
    double vx = 0, vy = 0;

    // Zeroes the record, then puts anchor, orbit point and position at (px, py).
    void SetAnchor(double px, double py);
    // The orbit point and the position on the orbit at the current angle.
    void PlaceOnOrbit();
    // Moves the orbit point by the active part of dt.
    void Advance(double dt);
    // A pinned point takes its orbit point; its velocity is cleared.
    void Integrate(double dt);

    bool IsActiveAt(double clock) const { return clock >= startTime && (endTime == 0 || clock <= endTime); }
};

class TitleEffect {
public:
    void AddPoint(const TitleEffectPoint& point) { points.push_back(point); }
    // Null when the index is negative or past the end.
    TitleEffectPoint* GetPoint(int index);
    int GetPointCount() const { return int(points.size()); }
    // Every point in order: its orbit, then its position.
    void Step(double dt);
    // Empties the points, keeping their storage.
    void Reset();

private:
    std::vector<TitleEffectPoint> points;
};
