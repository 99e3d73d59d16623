// The engine's 4 x 4 transform. Points are row vectors multiplied on the left, so the
// translation sits in the fourth row (m[12], m[13], m[14]); the sixteen values in order are
// also the column-major matrix that OpenGL takes. Every added step applies after the existing
// transform (M <- M * step).
#pragma once

class Matrix4 {
public:
    struct Point {
        double x, y;
    };
    struct Rect {
        double x1, y1, x2, y2;
    };

    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void Zero();
    void Identity();
    void Translate(double tx, double ty, double tz);
    // Scales column 0 by sx and column 1 by sy and then by sz (callers pass sz = 1).
    void Scale(double sx, double sy, double sz);
    // A positive angle (radians) turns (1, 0) towards (0, 1).
    void RotateZ(double angle);

    void TransformVector4(double v[4]) const;
    void TransformPointArray(double xy[2]) const;
    Point& TransformPoint(Point& p) const;
    Rect& TransformRect(Rect& r) const;
    // Computed in double, rounded back to float.
    void TransformPointF(float& x, float& y) const;

    // False, and the matrix unchanged, when the determinant is exactly 0.
    bool Invert();
};
