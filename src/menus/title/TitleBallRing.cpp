/*
 * Drops the ring, turns it and projects its balls to screen points and image indices. Each step
 * moves the shared vertical offset and both angles first, then places each ball from them, so the
 * balls keep their spacing and bounce as one. SetUp has to run first: it creates the balls and the
 * depth range that picking an image divides by.
 */
#include "TitleBallRing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTurn = 6.2831854;
constexpr double kRadians = kPi / 180.0;

double wrap(double angle)
{
    while (angle > kTurn)
        angle -= kTurn;
    while (angle < 0)
        angle += kTurn;
    return angle;
}

// Rotations about the y and the z axis.
void rotateY(const double in[3], double a, double out[3])
{
    out[0] = in[0] * std::cos(a) - in[2] * std::sin(a);
    out[1] = in[1];
    out[2] = in[0] * std::sin(a) + in[2] * std::cos(a);
}

void rotateZ(const double in[3], double a, double out[3])
{
    out[0] = in[0] * std::cos(a) - in[1] * std::sin(a);
    out[1] = in[0] * std::sin(a) + in[1] * std::cos(a);
    out[2] = in[2];
}

} // namespace

// Depths run from 400 - 243 = 157 to 643, so a depth group is 486 / 20 = 24.3 deep and the
// threshold is 643 - 0.69 * 486 = 307.66.
void TitleBallRing::SetUp(int base)
{
    spin = precession = 0;
    balls.assign(kBalls, TitleBall{});
    for (int k = 0; k < kBalls; ++k) {
        const double a = k * 72 * kRadians;
        balls[size_t(k)].unit[0] = std::cos(a);
        balls[size_t(k)].unit[2] = std::sin(a);
    }
    imageBase = base;
    zFar = kDistance + kScale[2];
    zNear = kDistance - kScale[2];
    bucket = (zFar - zNear) / kDepthGroups;
    threshold = zFar - 0.69 * (zFar - zNear);
    offsetY = kStartY;
    speed = kStartSpeed;
    gravity = kGravity;
    landings = 0;
}

void TitleBallRing::Fall(double dt, bool& landed)
{
    speed += gravity * dt;
    offsetY += speed * dt;
    if (offsetY <= kFloor)
        return;
    speed = -kBounce * speed;
    offsetY = kFloor;
    // The third landing stops the ring. With speed and gravity at 0 the offset stays equal to
    // kFloor, and the test above reports no further landing.
    if (landings >= 2) {
        speed = 0;
        gravity = 0;
    }
    ++landings;
    landed = true;
}

void TitleBallRing::Place(TitleBall& ball) const
{
    double(&t)[5][3] = ball.transformed;
    rotateY(ball.unit, spin, t[0]);
    rotateZ(t[0], kTilt * kRadians, t[1]);
    rotateY(t[1], precession, t[2]);
    for (int i = 0; i < 3; ++i)
        t[3][i] = t[2][i] * kScale[i];
    t[4][0] = t[3][0];
    t[4][1] = t[3][1];
    t[4][2] = t[3][2] + kDistance;
    const double x = t[4][0], y = t[4][1], z = t[4][2];
    // Depth is at least 157, so the division is sound. A point at x = 243, z = 400 gives 583 + 960
    // = 1543.
    const int sx = int(std::trunc(960 * (x / z) + 0.5)) + 960;
    const int sy = int(std::trunc(0.5 - 960 * (y / z))) + 540;
    ball.screenX = sx;
    ball.screenY = int(std::trunc(sy + offsetY));
}

bool TitleBallRing::Step(double dt)
{
    bool landed = false;
    Fall(dt, landed);
    spin = wrap(spin + kSpinSpeed * kRadians * dt);
    precession = wrap(precession + kPrecessionSpeed * kRadians * dt);
    for (TitleBall& ball : balls) {
        Place(ball);
        ball.phase += kAnimationRate * dt;
        while (ball.phase >= kFrames)
            ball.phase -= kFrames;
        // The clamp keeps rounding at the far end inside the last group. Depth 300 gives 143 /
        // 24.3, group 5; with phase 7.4 the image is imageBase + 57.
        const int group = std::clamp(int(std::trunc((ball.Depth() - zNear) / bucket)), 0, kDepthGroups - 1);
        ball.imageIndex = imageBase + int(std::trunc(ball.phase)) + kFrames * group;
    }
    return landed;
}
