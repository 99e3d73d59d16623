// The game's clocks stand still for the life of the object: whatever the machine does meanwhile,
// everything the test does happens at one moment of game time (a log budget's second, say).
#pragma once

#include "platform/cp_time.h"

struct StillClock {
    StillClock() { cp_startSimulatedClock(); }
    ~StillClock() { cp_stopSimulatedClock(); }
    StillClock(const StillClock&) = delete;
    StillClock& operator=(const StillClock&) = delete;
};
