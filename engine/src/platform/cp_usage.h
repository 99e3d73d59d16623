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

// The processor time the calling thread has used: the measure of work that other programs on
// the machine do not move. A system call (some microseconds), so not for every step.
uint64_t cp_threadCpuNanoseconds();
// The bytes the heap holds for the program now, small blocks and large together: cheap enough to
// read as often as the thread's processor time.
uint64_t cp_heapBytes();
