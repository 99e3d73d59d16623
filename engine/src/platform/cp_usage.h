// What the process has used so far: real time, processor time and memory. For measurements
// that a maintainer reads (the start-up steps' costs), never for anything a match computes.
#pragma once

#include <cstdint>

struct CP_PROCESS_USAGE {
    uint64_t realNanoseconds = 0;  // real time since the process began, simulated clock or not
    uint64_t cpuNanoseconds = 0;   // user and system time of every thread of the process
    uint64_t residentBytes = 0;    // memory held now
    uint64_t peakResidentBytes = 0; // the most memory held at any moment so far
};

CP_PROCESS_USAGE cp_processUsage();
