// The small camera transform of the title screen's 3D effect. Points are row vectors as with
// Matrix4, but every step here acts on points before the existing transform (M <- step * M).
#pragma once

class CameraMatrix {
public:
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void Reset();
    void Zero();
    void RotateY(double angle);
    void RotateZ(double angle);
    // A factor of exactly 1 leaves its row untouched.
    void Scale(double sx, double sy, double sz);
    void Translate(double tx, double ty, double tz);
    // out = the first three components of (x, y, z, 1) * M; the fourth is returned, not divided out.
    double TransformPoint(const double point[3], double out[3]) const;
    // Perspective projection to whole screen pixels; both axes are scaled by the width.
    static void Project(const double point[3], int out[2], int width, int height, double factor);
};
