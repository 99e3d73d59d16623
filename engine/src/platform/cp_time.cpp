#include "cp_time.h"

#include <ctime>
#include <sys/time.h>
#include <unistd.h>

int64_t cp_getTimeMs()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return int64_t(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

uint64_t cp_getNanoseconds()
{
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return 0;
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint32_t cp_getMilliseconds()
{
    return uint32_t(cp_getNanoseconds() / 1000000ull);
}

void cp_sleep(int milliseconds)
{
    if (milliseconds > 0)
        usleep(useconds_t(milliseconds) * 1000);
}
