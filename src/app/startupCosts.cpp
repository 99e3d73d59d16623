/*
 * Measures start-up as differences between snapshots of process usage: the end of each step
 * becomes the start of the next, and the first frame closes the series once, with totals taken
 * from the undiminished counters.
 */
#include "startupCosts.h"

#include "graphics/gles/cp_3d.h"
#include "platform/cp_log.h"
#include "platform/cp_usage.h"

#include <algorithm>

namespace {

CP_PROCESS_USAGE g_stepStart;
bool g_ended = false;

double milliseconds(uint64_t nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

unsigned long long megabytes(uint64_t bytes)
{
    // Adding half a megabyte before the shift rounds to the nearest: 1.5 MB gives 2, 1.4 MB gives
    // 1.
    return (bytes + (1u << 19)) >> 20;
}

} // namespace

void endStartupStep(const char* name)
{
    const CP_PROCESS_USAGE now = cp_processUsage();
    cp_log("Start-up: %-18s %7.1f ms, CPU %7.1f ms, memory %4llu MB\n", name,
           milliseconds(now.realNanoseconds - g_stepStart.realNanoseconds),
           milliseconds(now.cpuNanoseconds - g_stepStart.cpuNanoseconds), megabytes(now.residentBytes));
    g_stepStart = now;
}

void endStartupAtFirstFrame()
{
    if (g_ended)
        return;
    g_ended = true;
    endStartupStep("first frame");
    const CP_PROCESS_USAGE now = cp_processUsage();
    // A negative texture size is raised to 0 first, since the unsigned cast would make it
    // enormous.
    cp_log("Start-up: %-18s %7.1f ms, CPU %7.1f ms, peak memory %4llu MB, %i textures of %llu MB\n", "total",
           milliseconds(now.realNanoseconds), milliseconds(now.cpuNanoseconds), megabytes(now.peakResidentBytes),
           cp_3d_getTextureCount(), megabytes(uint64_t(std::max(cp_3d_getTextureMemory(), 0))));
}
