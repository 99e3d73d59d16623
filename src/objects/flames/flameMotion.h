// What fires and fogs share: how they fall, drift, land, back out of dirt and rest, how their
// animation frames turn, and how they are stamped into a plasma layer. Modes: 1 falling,
// 2 resting, 0 finished. Game thread only.
#pragma once

#include <cstdint>

class Image;
class PlasmaLayer;

// One falling step at velocity (vx, vy) in pixels per 1/50 s: the object ends (mode 0) when
// it leaves the terrain sideways, rests on the bottom row, or backs out of dirt it fell into
// and rests there. Then, when it rests over air above the bottom row, it falls again from
// rest.
void fallAndSettle(int32_t& mode, double& x, double& y, double& vx, double& vy, double deltaTime);
// The resting test alone, for an object that began its step resting.
void wakeIfUnsupported(int32_t& mode, double x, double y, double& vx, double& vy);

// Gathers time towards the next frame; true when the frame moved on (once a step at most).
bool advanceAnimation(double& accumulator, int32_t& frame, int32_t frameCount, double framesPerSecond,
                      double deltaTime);

// The frame centred on (x, y) by the blit mode: 0 without its 0 pixels, 1 as a copy, 2 in the
// one value; any other mode stamps nothing.
void stampFlameFrame(PlasmaLayer& layer, const Image* frame, int x, int y, int32_t blitMode, int32_t solidColor);

// The plasma type of the "PLASMA_TYPE:" words; any other word is 1.
constexpr int32_t PLASMA_TYPE_OTHER = 1;
