// The points of interest that live weapon objects offer the game camera while a shot flies.
// Each point is weighted by how close it is to the focus tank: an object d pixels away counts
// 1.007^(1000 - d) times, so objects near the tank that matters dominate the centre.
#pragma once

#include <vector>

struct CameraPoint {
    double weight;
    double x, y;
};

class CameraInterest {
public:
    // The points are kept between collections; the storage only grows.
    void Begin(double focusX, double focusY);
    // A point whose weight is factor x (scale x w + base), with w measured from (measureX,
    // measureY) to the focus tank.
    void Add(double x, double y, double measureX, double measureY, double scale, double base, double factor = 1);
    void Add(double x, double y, double scale, double base) { Add(x, y, x, y, scale, base); }
    // A point of its own weight.
    void AddWeighted(double weight, double x, double y);

    double FocusX() const { return focusX; }
    double FocusY() const { return focusY; }
    int Count() const { return int(points.size()); }
    const std::vector<CameraPoint>& Points() const { return points; }

    static double Closeness(double distance);

private:
    std::vector<CameraPoint> points;
    double focusX = 0, focusY = 0;
};
