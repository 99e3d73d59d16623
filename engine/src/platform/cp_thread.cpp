/*
 * Keeps the atomic flag that the start templates in the header ask before making a thread, and
 * writes their log line.
 */
#include "cp_thread.h"

#include "cp_log.h"

#include <atomic>

namespace {

std::atomic<bool> g_refused{false};

} // namespace

void cp_refuseThreadStarts(bool refuse)
{
    g_refused = refuse;
}

bool cp_threadStartsRefused()
{
    return g_refused;
}

void cp_noteThreadNotStarted(const char* purpose, const char* reason)
{
    cp_log("Threads: the %s could not start (%s); going on without it\n", purpose, reason);
}
