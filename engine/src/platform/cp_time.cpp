/*
 * Reads either the machine's clocks or a simulated one, chosen by an atomic flag that the readings
 * check first. Simulated time is a single millisecond counter, from which the wall clock, the
 * nanoseconds and the milliseconds are all derived. The count of awaited work is only kept here
 * and changes no reading.
 */
#include "cp_time.h"

#include "cp_usage.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sys/time.h>
#include <unistd.h>

namespace {

// The wall clock of a simulated run: 2024-01-01 00:00:00 UTC.
constexpr int64_t kSimulatedEpochMs = 1704067200000;

std::atomic<bool> g_simulated{false};
std::atomic<uint64_t> g_simulatedMs{0};
std::atomic<int> g_awaitedWork{0};

uint64_t realNanoseconds()
{
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return 0;
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

} // namespace

int64_t cp_getTimeMs()
{
    if (g_simulated)
        return kSimulatedEpochMs + int64_t(g_simulatedMs.load());
    timeval tv;
    gettimeofday(&tv, nullptr);
    return int64_t(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

uint64_t cp_getNanoseconds()
{
    if (g_simulated)
        return g_simulatedMs.load() * 1000000ull;
    return realNanoseconds();
}

uint32_t cp_getMilliseconds()
{
    if (g_simulated)
        return uint32_t(g_simulatedMs.load());
    return cp_getRealMilliseconds();
}

uint32_t cp_getRealMilliseconds()
{
    // Divided in 64 bits and then cut to 32, so the result wraps to 0 after about 49.7 days.
    return uint32_t(realNanoseconds() / 1000000ull);
}

uint32_t cp_getThreadCpuMilliseconds()
{
    return uint32_t(cp_threadCpuNanoseconds() / 1000000u);
}

void cp_sleep(int milliseconds)
{
    // Waits in real time even while the clock is simulated.
    if (milliseconds > 0)
        usleep(useconds_t(milliseconds) * 1000);
}

void cp_sleepUntilMilliseconds(uint32_t reading)
{
    if (g_simulated)
        return;
    // The wait ends on the boundary of the millisecond that the clock reads then, so that a
    // caller's next reading is the one it waited for, not one later.
    const uint64_t now = realNanoseconds() / 1000000ull;
    // The difference is taken modulo 2^32 and read as signed, so it survives a wrap: reading 5 at
    // clock 4294967290 is 11 ahead.
    const int32_t ahead = int32_t(reading - uint32_t(now));
    if (ahead <= 0)
        return;
    const uint64_t due = (now + uint64_t(ahead)) * 1000000ull;
    timespec until{time_t(due / 1000000000ull), long(due % 1000000000ull)};
    // The deadline is absolute, so a sleep broken off by a signal starts again without growing
    // longer.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void cp_startSimulatedClock()
{
    // Cleared before the flag is set, so that a thread seeing the new simulated run does not read
    // the time of an earlier one.
    g_simulatedMs = 0;
    g_simulated = true;
}

void cp_advanceSimulatedClock(uint32_t milliseconds)
{
    g_simulatedMs += milliseconds;
}

void cp_stopSimulatedClock()
{
    g_simulated = false;
}

bool cp_isClockSimulated()
{
    return g_simulated;
}

void cp_addAwaitedWork(int delta)
{
    g_awaitedWork += delta;
}

int cp_awaitedWork()
{
    return g_awaitedWork;
}
