// A program run to its end as a process of its own, for the benchmarks that run the real game:
// its wall time, its processor time (its threads' and those of the children it waited for) and
// its peak memory.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct GameProcessRun {
    double wallSeconds = 0, cpuSeconds = 0, peakMegabytes = 0;
    bool ok = false;
};

// Runs argv (argv[0] the program) with the environment of this process; ok when it exited with 0.
inline GameProcessRun runGameProcess(const char* const* argv)
{
    GameProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    // The game's log would bury the figures: it goes nowhere (the log file keeps it).
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}
