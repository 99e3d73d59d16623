// Clocks and sleep.
#pragma once

#include <cstdint>

int64_t cp_getTimeMs();        // wall clock, milliseconds since the epoch
uint32_t cp_getMilliseconds(); // monotonic, wraps
uint64_t cp_getNanoseconds();  // monotonic
void cp_sleep(int milliseconds);
// Sleeps until cp_getMilliseconds() reads `reading` or later (a reading less than 2^31 ms
// ahead; one already passed returns at once). With the simulated clock it returns at once:
// only the shell's next pass moves that clock, and nothing would move it while this waits.
void cp_sleepUntilMilliseconds(uint32_t reading);

// Runs with no display are paced by game time, not by the machine: while the simulated clock
// runs, the three clocks above stand still until the shell advances it, once per loop pass,
// so a run gives the same result on a fast and a slow machine. It starts at 0 milliseconds;
// the wall clock reads a fixed date plus the simulated time.
void cp_startSimulatedClock();
void cp_advanceSimulatedClock(uint32_t milliseconds);
void cp_stopSimulatedClock();
bool cp_isClockSimulated();

// Work the game waits on from another thread (an online service's command and the requests it
// makes, a download of content from its start to its install): the shell of a run on the simulated clock holds game time while any runs, so that
// its outcome arrives at the same point of the run however fast the machine and the server
// are. Each owner adds what it starts and takes away what has ended.
void cp_addAwaitedWork(int delta);
int cp_awaitedWork();

// The machine's monotonic milliseconds whatever the clocks above do: for timeouts that must
// pass in real time, such as the suspend handshake's wait for the game thread.
uint32_t cp_getRealMilliseconds();
// The processor time the calling thread has used, in milliseconds: work measured by a clock
// that other programs on the machine do not move. A system call, so not for every step.
uint32_t cp_getThreadCpuMilliseconds();
