// The ring of five animated balls on the title: it drops with the logo, bounces to rest around
// it, and spins in perspective, passing behind the logo and in front of it. Each ball is drawn
// with the frame of its animation phase from the image group of its depth. Units are design
// units of the 1920 x 1080 HD sheet.
#pragma once

#include <vector>

struct TitleBall {
    double unit[3] = {};           // its point on the unit circle
    double transformed[5][3] = {}; // after each of the five transforms; the last gives the depth
    int screenX = 0, screenY = -870;
    double phase = 0; // 0 <= phase < 10
    int imageIndex = 0;

    double Depth() const { return transformed[4][2]; }
};

class TitleBallRing {
public:
    static constexpr int kBalls = 5;
    static constexpr int kFrames = 10, kDepthGroups = 20;
    static constexpr double kScale[3] = {243, 135, 243};
    static constexpr double kDistance = 400;
    static constexpr double kSpinSpeed = -70, kTilt = -20, kPrecessionSpeed = 20; // degrees (per second)
    static constexpr double kStartY = -870, kStartSpeed = 400, kGravity = 1700, kFloor = -235;
    static constexpr double kBounce = 0.5525;
    static constexpr double kAnimationRate = 30; // phase per second

    // Fresh balls and angles; imageBase is the bank index of the first frame of the nearest group.
    void SetUp(int imageBase);
    // One step; true when the ring landed in it.
    bool Step(double dt);

    const std::vector<TitleBall>& GetBalls() const { return balls; }
    // Balls at or beyond this depth are drawn behind the logo.
    double GetDepthThreshold() const { return threshold; }
    double GetNear() const { return zNear; }
    double GetFar() const { return zFar; }
    double GetOffsetY() const { return offsetY; }
    int GetLandings() const { return landings; }

private:
    void Fall(double dt, bool& landed);
    void Place(TitleBall& ball) const;

    std::vector<TitleBall> balls;
    double spin = 0, precession = 0; // radians, in [0, 2 pi)
    int imageBase = 0;
    double zNear = 0, zFar = 0, bucket = 1, threshold = 0;
    double offsetY = kStartY, speed = kStartSpeed, gravity = kGravity;
    int landings = 0;
};
