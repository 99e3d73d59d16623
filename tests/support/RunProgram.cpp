#include "RunProgram.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

int runProgram(const std::string& program, const std::vector<std::string>& arguments, int timeoutSeconds)
{
    return runProgram(program, arguments, timeoutSeconds, nullptr, 0);
}

int runProgram(const std::string& program, const std::vector<std::string>& arguments, int timeoutSeconds,
               const std::function<bool()>& ready, int signal)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    // A group of its own, so that a program killed for running too long takes what it started
    // with it (xvfb-run's X server and the game in it).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        std::fprintf(stderr, "runProgram: cannot start %s\n", program.c_str());
        return -1;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    bool signalled = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (ready && !signalled && ready()) {
            kill(pid, signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            std::fprintf(stderr, "runProgram: %s ran longer than %d s and was killed\n", program.c_str(),
                         timeoutSeconds);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "runProgram: %s was stopped by signal %d\n", program.c_str(), WTERMSIG(status));
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
