// A test's time limit bounds the work it measures, the processor time of the process under
// test; the wall clock only guards against a hang, since on a busy machine a process may wait
// many times its own processor time for its turn.
#pragma once

#include <sys/resource.h>

// How many times its processor-time limit a run may take on the wall clock before it counts as
// hung (the build's KELVADOR_TEST_HANG_FACTOR).
constexpr int kHangGuardFactor = KELVADOR_TEST_HANG_FACTOR;

// The limit as the kernel keeps it: past `seconds` of processor time the process receives
// SIGXCPU, and a moment later SIGKILL should it go on. What the process starts afterwards
// inherits the limit, each with a count of its own.
inline rlimit processorLimit(int seconds)
{
    return {rlim_t(seconds), rlim_t(seconds) + 2};
}

// Sets the limit on this process and has SIGXCPU say which limit was passed before the
// process ends.
void limitProcessorTime(int seconds);

// The processor time, in seconds, of the programs this process started and waited for between
// two readings of getrusage(RUSAGE_CHILDREN).
inline double childSecondsBetween(const rusage& before, const rusage& after)
{
    return double(after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
           double(after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec - before.ru_stime.tv_usec) /
               1e6;
}
