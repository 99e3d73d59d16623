// One running instance of a loaded particle emitter, as the common services keep it: a copy
// of the emitter (sharing its texture) placed at a position, with its own timing, tint,
// group and transform. Callers that find an instance may change its fields directly.
#pragma once

#include "graphics/particles/ParticleEmitter.h"

#include <cstdint>

class Matrix4;
struct Color;

struct ParticleInstance {
    int32_t emitterIndex = -1;
    ParticleEmitter emitter;   // its source position is (0, 0) from the start
    double offsetX = 0;        // the source emitter's configured position, added when drawn
    double offsetY = 0;
    double x = 0, y = 0;       // design or screen units, as the transform expects
    double delay = 0;          // seconds before the emitter starts
    double duration = 0;       // length of one run
    uint8_t loop = 0;          // restart the timing after each run instead of ending
    uint8_t restart = 0;       // stop and start the emission at each loop
    int32_t group = 0;
    double tint[4] = {1, 1, 1, 1}; // skipped when the factors sum to 4
    // 1: particles move with the position (emitted at the origin, the position added when
    // drawn); 0: the emitter's source follows the position.
    int32_t attached = 0;
    const double* xSource = nullptr; // copied into the position at every update when set
    const double* ySource = nullptr;
    const Matrix4* transform = nullptr; // null: the common particle transform
    const Color* secondTint = nullptr;
    uint8_t drawn = 0;
    double age = 0; // negative while delayed
    int32_t paused = 0;
    uint32_t id = 0;
};
