// Walks along the surface of the terrain's dirt mask, for weapons that crawl along the ground
// or need its slope. Every read of the mask is clamped into it and a non-zero byte is solid;
// a mask without pixels is air everywhere. Directions: 0 up (y - 1), 1 right, 2 down, 3 left.
#pragma once

class Image;

// Nudges a point out of a solid corner, back against its motion: x changes by at most one
// pixel and y never.
void shiftToAir(const Image& mask, double& x, double& y, double vx, double vy);
// The direction to start a left-hand or right-hand walk with from a point.
int airDirectionLeft(const Image& mask, double x, double y);
int airDirectionRight(const Image& mask, double x, double y);
// Walks steps steps, each onto the first solid neighbour in the walk's order of turns (down
// when there is none); a direction outside 0 to 3 stands still. At most MAX_SURFACE_STEPS
// steps are taken, so a script cannot hold the game in one walk.
void traceSurfaceLeft(const Image& mask, int& x, int& y, int& direction, int steps);
void traceSurfaceRight(const Image& mask, int& x, int& y, int& direction, int steps);
// The slope of the surface near a point, in degrees, from a left and a right walk of steps
// steps each.
double terrainAngle(const Image& mask, double x, double y, double vx, double vy, int steps);

constexpr int MAX_SURFACE_STEPS = 1 << 20;
