/*
 * Rations lines in one-second windows; the counters change under the lock, and the formatting and
 * cp_log run after it is released.
 */
#include "LogBudget.h"

#include "platform/cp_log.h"
#include "platform/cp_time.h"

#include <cstdarg>
#include <cstdio>

void LogBudget::Renew()
{
    std::lock_guard<std::mutex> guard(lock);
    started = false;
    spent = 0;
    leftOut = 0;
}

void LogBudget::log(const char* format, ...)
{
    int skipped = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        const uint32_t now = cp_getMilliseconds();
        if (!started || now - windowStart >= 1000) {
            started = true;
            windowStart = now;
            spent = 0;
        }
        if (spent >= linesPerSecond) {
            ++leftOut;
            return;
        }
        ++spent;
        // With a budget of 5, twelve calls in one second print five lines and count seven; the
        // first line of a later window reports those 7.
        skipped = leftOut;
        leftOut = 0;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (skipped > 0)
        cp_log("(%d lines like the next left out)\n%s", skipped, text);
    else
        cp_log("%s", text);
}
