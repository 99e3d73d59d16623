/*
 * Integrates the falling logo, speed before position; the third landing zeroes speed and gravity.
 */
#include "TitleLogo.h"

bool TitleLogo::Step(double dt)
{
    speed += gravity * dt;
    y += speed * dt;
    if (y <= kFloor)
        return false;
    speed = -kBounce * speed;
    y = kFloor;
    if (landings >= 2) {
        speed = 0;
        gravity = 0;
    }
    ++landings;
    return true;
}
