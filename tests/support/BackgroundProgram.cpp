/*
 * Starts a program in a process group of its own, reads its standard output through a pipe and
 * ends it with signals. Running is where a normal end is noticed: it collects the exit status and
 * sets ended, after which the other methods no longer signal or wait for a pid that the system may
 * have given to another process. Stop and Terminate ask with SIGTERM and go on to SIGKILL if time
 * runs out. Two functions at the end watch a growing text file for an expected piece.
 */
#include "BackgroundProgram.h"

#include "GrowingFile.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

BackgroundProgram::BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    // Both ends close on exec, so programs started later do not hold them. The copy made on the
    // child's standard output does not carry the flag and stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, pipeEnds[1], STDOUT_FILENO);
    // A group of its own, so that stopping it also stops what it started (a wrapper's server).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Zero makes the program's own pid the group id, so kill(-pid) reaches it and what it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = posix_spawnp(&pid, program.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    // The write end has to be closed here, or FirstLine would wait out its time instead of seeing
    // the end of the output when the program ends.
    close(pipeEnds[1]);
    output = pipeEnds[0];
    if (spawned != 0) {
        std::fprintf(stderr, "BackgroundProgram: cannot start %s\n", program.c_str());
        pid = -1;
    }
}

BackgroundProgram::~BackgroundProgram()
{
    Stop();
    if (output >= 0)
        close(output);
}

std::string BackgroundProgram::FirstLine(int timeoutMs)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p = {output, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0)
            return "";
        // Bytes are read one at a time so that nothing after the line break is taken. An end or a
        // timeout before it gives "", and the part read so far is lost.
        char c;
        if (read(output, &c, 1) != 1)
            return "";
        if (c == '\n')
            return line;
        line += c;
    }
    return line;
}

int BackgroundProgram::Wait(int timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A program ended by a signal also gives -1, the same as a timeout, which is why Stop and
    // Terminate look at ended as well.
    return exitStatus;
}

bool BackgroundProgram::Running()
{
    if (pid <= 0 || ended)
        return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0)
        return true;
    ended = true;
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

void BackgroundProgram::Stop()
{
    if (pid <= 0 || ended)
        return;
    kill(-pid, SIGTERM);
    if (Wait(5) == -1 && !ended) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ended = true;
}

int BackgroundProgram::Terminate(int timeoutSeconds)
{
    if (pid <= 0 || ended)
        return -1;
    kill(-pid, SIGTERM);
    const int status = Wait(timeoutSeconds);
    if (!ended)
        Kill();
    return status;
}

void BackgroundProgram::Kill()
{
    if (pid <= 0 || ended)
        return;
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ended = true;
}

void BackgroundProgram::Signal(int signal)
{
    if (pid > 0 && !ended)
        kill(-pid, signal);
}

void BackgroundProgram::SignalNamed(const std::string& name, int signal)
{
    if (pid <= 0 || ended)
        return;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string process = entry.path().filename();
        if (process.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t member = pid_t(std::stol(process));
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        // The kernel keeps the first 15 characters of a process's name.
        if (getpgid(member) == pid && std::getline(comm, command) && command == name.substr(0, 15))
            kill(member, signal);
    }
}

std::string waitForText(const std::string& path, const std::string& piece, int timeoutMs)
{
    GrowingFile file(path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!file.Holds(piece) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return file.Text();
}

// Returns the text whether or not the piece came, so the caller has to check. It gives up when the
// writer has ended or the time is over. Each look moves from on: with 100 characters read and a
// piece of 5, starts up to 95 are ruled out and the next search begins at 96.
std::string waitForTextAfter(BackgroundProgram& writer, const std::string& path, const std::string& piece,
                             size_t from, int timeoutMs)
{
    GrowingFile file(path);
    const auto hung = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Whether the program still runs is asked before the last look, so that what it wrote
        // before it ended is read.
        const bool running = writer.Running();
        const std::string& text = file.Text();
        if (text.find(piece, from) != std::string::npos || !running || std::chrono::steady_clock::now() >= hung)
            return text;
        // Only what comes later can hold the piece now, but for a piece cut at the end.
        from = std::max(from, text.size() >= piece.size() ? text.size() - piece.size() + 1 : 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
