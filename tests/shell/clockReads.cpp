// Preloaded into a run of the game (LD_PRELOAD): counts the readings of the monotonic clock
// that the game thread takes, and writes the count to the file that CLOCK_READS_FILE names
// when the run ends. A loop that asks the frame timer again and again until its next frame is
// due reads the clock each time it asks, however busy the machine; one that sleeps until then
// reads it a few times a frame.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <sys/prctl.h>

namespace {

std::atomic<long> g_reads{0};

bool onGameThread()
{
    char name[16] = {};
    return prctl(PR_GET_NAME, name) == 0 && std::strcmp(name, "game thread") == 0;
}

struct Report {
    ~Report()
    {
        const char* path = std::getenv("CLOCK_READS_FILE");
        if (FILE* file = path ? std::fopen(path, "w") : nullptr) {
            std::fprintf(file, "%ld\n", g_reads.load());
            std::fclose(file);
        }
    }
} g_report;

} // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* reading)
{
    using Read = int (*)(clockid_t, timespec*);
    static const Read read = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "clock_gettime"));
    if (clock == CLOCK_MONOTONIC && onGameThread())
        g_reads.fetch_add(1, std::memory_order_relaxed);
    return read(clock, reading);
}
