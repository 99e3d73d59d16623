#include "RunProgram.h"

#include "ProcessorLimit.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Ends what is left of the group of a program that was started in a group of its own, the
// program among it, should it still run: asked first, as the end of a user's session asks (an
// X server killed outright leaves its lock and socket behind, and xvfb-run never again uses
// its display's number), and killed if anything of it is still there after a moment.
void endGroup(pid_t pid)
{
    if (kill(-pid, SIGTERM) != 0)
        return;
    const auto moment = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < moment) {
        waitpid(pid, nullptr, WNOHANG);
        if (kill(-pid, 0) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int run(const std::string& program, const std::vector<std::string>& arguments, int cpuSeconds, int hangGuardSeconds,
        const std::function<bool()>& ready, int signal, uint64_t dataBytes)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const rlimit limit = processorLimit(cpuSeconds);
    const rlimit data{rlim_t(dataBytes), rlim_t(dataBytes)};

    // Between fork and exec only calls that are safe in the child of a threaded process. A
    // group of its own, so that a program stopped for its limit takes what it started with it
    // (xvfb-run's X server and the game in it); the limit is set before the program runs, so
    // everything it starts inherits it.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        setrlimit(RLIMIT_CPU, &limit);
        if (dataBytes > 0)
            setrlimit(RLIMIT_DATA, &data);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execve(program.c_str(), argv.data(), environ);
        const char failed = 1;
        const ssize_t written = write(started[1], &failed, 1);
        (void)written;
        _exit(127);
    }
    close(started[1]);
    char failed = 0;
    const bool execFailed = pid > 0 && read(started[0], &failed, 1) == 1;
    close(started[0]);
    if (pid < 0 || execFailed) {
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        std::fprintf(stderr, "runProgram: cannot start %s\n", program.c_str());
        return -1;
    }

    const auto hung = std::chrono::steady_clock::now() + std::chrono::seconds(hangGuardSeconds);
    int status = 0;
    bool signalled = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (ready && !signalled && ready()) {
            kill(pid, signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() >= hung) {
            endGroup(pid);
            std::fprintf(stderr, "runProgram: %s waited %d s on the wall clock, hung, and was ended\n",
                         program.c_str(), hangGuardSeconds);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFSIGNALED(status)) {
        endGroup(pid);
        if (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)
            std::fprintf(stderr, "runProgram: %s used more than its %d s of processor time, or was killed\n",
                         program.c_str(), cpuSeconds);
        else
            std::fprintf(stderr, "runProgram: %s was stopped by signal %d\n", program.c_str(), WTERMSIG(status));
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int runProgram(const std::string& program, const std::vector<std::string>& arguments, int cpuSeconds)
{
    return run(program, arguments, cpuSeconds, cpuSeconds * kHangGuardFactor, nullptr, 0, 0);
}

int runProgram(const std::string& program, const std::vector<std::string>& arguments, int cpuSeconds,
               const std::function<bool()>& ready, int signal, uint64_t dataBytes)
{
    return run(program, arguments, cpuSeconds, cpuSeconds * kHangGuardFactor, ready, signal, dataBytes);
}

int runProgramToItsLimit(const std::string& program, const std::vector<std::string>& arguments, int cpuSeconds,
                         int hangGuardSeconds)
{
    return run(program, arguments, cpuSeconds, hangGuardSeconds, nullptr, 0, 0);
}
