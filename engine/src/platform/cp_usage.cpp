#include "cp_usage.h"

#include <cstdio>
#include <malloc.h>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

uint64_t clockNanoseconds(clockid_t clock)
{
    timespec ts;
    if (clock_gettime(clock, &ts) != 0)
        return 0;
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint64_t residentBytesNow()
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long total = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &total, &resident);
    std::fclose(file);
    const long page = sysconf(_SC_PAGESIZE);
    return read == 2 && page > 0 ? uint64_t(resident) * uint64_t(page) : 0;
}

// The monotonic clock's reading when the process began: its start in clock ticks since boot
// (the 22nd field of /proc/self/stat) set against the boot-time clock. Where that cannot be
// read, the moment the program's static data is set up, just before main.
uint64_t processStartNanoseconds()
{
    const uint64_t now = clockNanoseconds(CLOCK_MONOTONIC);
    const uint64_t sinceBoot = clockNanoseconds(CLOCK_BOOTTIME);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file || ticksPerSecond <= 0) {
        if (file)
            std::fclose(file);
        return now;
    }
    char line[1024];
    const size_t length = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[length] = 0;
    // The command name may hold spaces and parentheses: the fields are counted after its last ')'.
    const char* p = std::strrchr(line, ')');
    unsigned long long startTicks = 0;
    if (!p || std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                          &startTicks) != 1)
        return now;
    const uint64_t startSinceBoot = uint64_t(startTicks) * 1000000000ull / uint64_t(ticksPerSecond);
    const uint64_t elapsed = sinceBoot > startSinceBoot ? sinceBoot - startSinceBoot : 0;
    return now > elapsed ? now - elapsed : now;
}

const uint64_t g_processStart = processStartNanoseconds();

} // namespace

CP_PROCESS_USAGE cp_processUsage()
{
    CP_PROCESS_USAGE usage;
    usage.realNanoseconds = clockNanoseconds(CLOCK_MONOTONIC) - g_processStart;
    usage.cpuNanoseconds = clockNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    usage.residentBytes = residentBytesNow();
    rusage self{};
    if (getrusage(RUSAGE_SELF, &self) == 0)
        usage.peakResidentBytes = uint64_t(self.ru_maxrss) * 1024;
    return usage;
}

uint64_t cp_threadCpuNanoseconds()
{
    return clockNanoseconds(CLOCK_THREAD_CPUTIME_ID);
}

uint64_t cp_heapBytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return uint64_t(heap.uordblks) + uint64_t(heap.hblkhd);
}
