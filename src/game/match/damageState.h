// What a match holds of the damage (Match): both sides' totals and caps of the shot, whether
// damage is inverted, and the floating numbers with their sway counter and decay timer.
#pragma once

#include "core/containers/nlinked_list.h"

#include <cstdint>

struct DamageNumber {
    DamageNumber* next = nullptr;
    DamageNumber* prev = nullptr;
    double x = 0;
    double y = 0;
    double phase = 0;
    double amplitude = 0;
    int32_t value = 0;
};

struct DamageState {
    int32_t total[2] = {};
    int32_t cap[2] = {};
    bool inverted = false;
    nlinked_list<DamageNumber> numbers;
    double swayPhase = 0;
    double decayTimer = 0;
};
