/*
 * Arms the kernel's processor-time limit and a SIGXCPU handler that names it.
 */
#include "ProcessorLimit.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

char message[96];

void passedLimit(int)
{
    const ssize_t written = write(STDERR_FILENO, message, std::strlen(message));
    (void)written;
    signal(SIGXCPU, SIG_DFL);
    raise(SIGXCPU);
}

} // namespace

void limitProcessorTime(int seconds)
{
    // Formatted ahead, since snprintf is not safe inside a signal handler; passedLimit only writes
    // it.
    std::snprintf(message, sizeof message, "\nThe test used more than its %d s of processor time\n", seconds);
    const rlimit limit = processorLimit(seconds);
    setrlimit(RLIMIT_CPU, &limit);
    signal(SIGXCPU, passedLimit);
}
