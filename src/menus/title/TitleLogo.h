// The game's logo on the title: it drops from above the screen and bounces to rest on its
// floor. Units are design units of the 1920 x 1080 HD sheet, y downwards.
#pragma once

struct TitleLogo {
    static constexpr double kX = 960;
    static constexpr double kStartY = -555, kStartSpeed = 400, kGravity = 1600, kFloor = 305;
    static constexpr double kBounce = 0.45;

    double y = kStartY;
    double speed = kStartSpeed;
    double gravity = kGravity;
    int landings = 0;

    // One step (semi-implicit Euler); true when the logo landed in it. From the third landing on
    // it rests on the floor.
    bool Step(double dt);
};
