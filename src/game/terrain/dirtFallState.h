// What the dirt fall of a match holds (Match): the zones held back, the time towards the next
// row and the rumble's place.
#pragma once

#include "core/containers/nlinked_list.h"

#include <cstdint>

struct DirtZone {
    DirtZone* next = nullptr;
    DirtZone* prev = nullptr;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct DirtFallState {
    static constexpr int32_t SOUND_IDLE = 6;
    nlinked_list<DirtZone> heldZones;
    double subStepAccumulator = 0;
    bool anyFalling = false;
    double soundTimer = 0;
    int32_t soundIndex = SOUND_IDLE;
};
