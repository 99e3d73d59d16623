/*
 * Moves fires and fogs against the terrain mask, turns their frames and stamps them. It keeps no
 * state of its own: callers pass in their mode, position, velocity and animation fields, which are
 * changed in place.
 */
#include "flameMotion.h"

#include "objects/objectTerrain.h"

#include "game/effects/PlasmaLayer.h"
#include "graphics/images/Image.h"

#include <algorithm>

namespace {

// Velocities are pixels per 1/50 s.
constexpr double VELOCITY_SCALE = 50;
// Backing out of dirt takes at most this many moves a step.
constexpr double BACK_OUT_PARTS = 20;

bool airAt(double x, double y)
{
    return terrainMaskAt(int(x), int(y)) == 0;
}

} // namespace

void fallAndSettle(int32_t& mode, double& x, double& y, double& vx, double& vy, double deltaTime)
{
    const double w = objectTerrainWidth(), h = objectTerrainHeight();
    x = std::clamp(x + deltaTime * VELOCITY_SCALE * vx, 0.0, w);
    // y has no upper limit, so an object may fly above the terrain, where dirt is not tested.
    y = std::min(y + deltaTime * VELOCITY_SCALE * vy, h);
    if (x <= 0 || x >= w - 1) {
        mode = 0;
        return;
    }
    if (y >= h - 1) {
        mode = 2;
        y = h - 1;
    } else if (y > 0 && !airAt(x, y)) {
        // Each move undoes a twentieth of the velocity, at most about one full velocity in all.
        for (double counter = deltaTime; counter > 0; counter -= deltaTime / BACK_OUT_PARTS) {
            if (airAt(x, y))
                break;
            x -= vx / BACK_OUT_PARTS;
            y -= vy / BACK_OUT_PARTS;
        }
        mode = 2;
    }
    // An object backed out into air leaves here falling from rest, not resting.
    wakeIfUnsupported(mode, x, y, vx, vy);
}

void wakeIfUnsupported(int32_t& mode, double x, double y, double& vx, double& vy)
{
    if (mode == 2 && airAt(x, y) && y < objectTerrainHeight() - 1) {
        mode = 1;
        vx = vy = 0;
    }
}

bool advanceAnimation(double& accumulator, int32_t& frame, int32_t frameCount, double framesPerSecond,
                      double deltaTime)
{
    accumulator += deltaTime;
    // 25 frames a second give 0.04 s; a speed of 0 gives an endless period and a still frame.
    const double period = 1000 / framesPerSecond / 1000;
    if (!(accumulator > period))
        return false;
    // Keeping the remainder holds the average rate.
    accumulator -= period;
    frame = frame >= frameCount - 1 ? 0 : frame + 1;
    return true;
}

void stampFlameFrame(PlasmaLayer& layer, const Image* frame, int x, int y, int32_t blitMode, int32_t solidColor)
{
    if (!frame)
        return;
    const int left = x - frame->width / 2, top = y - frame->height / 2;
    switch (blitMode) {
    case 0: stampTerrainImage(layer, *frame, left, top); break;
    case 1: stampTerrainImageCopy(layer, *frame, left, top); break;
    case 2: stampTerrainImageFill(layer, *frame, left, top, uint8_t(solidColor)); break;
    default: break;
    }
}
