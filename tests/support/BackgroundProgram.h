// A program that runs beside a test (a server, a second game) and is always stopped when the
// test ends, also when it fails: the destructor ends it (SIGTERM, then SIGKILL after a
// moment) and waits for it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class BackgroundProgram {
public:
    // Starts the program with its standard output on a pipe that FirstLine reads (standard
    // error goes to the test's own); Started() says whether it ran.
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return pid > 0; }
    // The process, for what /proc says of it while it runs.
    pid_t Pid() const { return pid; }
    // The first line the program writes, waiting at most timeoutMs; empty when none came.
    std::string FirstLine(int timeoutMs);
    // Waits at most timeoutSeconds for the program to end by itself: its exit status, or -1
    // when it did not end in time (it still runs) or ended by a signal.
    int Wait(int timeoutSeconds);
    // Whether the program still runs (what it ended with is kept for Wait).
    bool Running();
    void Stop();
    // Asks the program to end (SIGTERM) and waits at most timeoutSeconds: its exit status, or
    // -1 when it ended by a signal or had to be killed.
    int Terminate(int timeoutSeconds);
    // Ends the program at once (SIGKILL), as a machine that drops off the network would.
    void Kill();
    // Sends the signal to the program (and what it started), which goes on running.
    void Signal(int signal);
    // Sends the signal only to the processes of the program's group with that name (a game in
    // a wrapper's X server, which should end before its server does).
    void SignalNamed(const std::string& name, int signal);

private:
    pid_t pid = -1;
    int output = -1;
    bool ended = false;
    int exitStatus = -1;
};

// The text of a file once it holds the piece, waiting at most timeoutMs (log files that
// another process is writing); the whole text either way.
std::string waitForText(const std::string& path, const std::string& piece, int timeoutMs);
// The text of a file that the program writes once it holds the piece at `from` or after: the
// wait ends with the program, whose own bound (frames, processor time) ends a run that never
// writes it; timeoutMs on the wall clock only guards against a hang. The whole text either way.
std::string waitForTextAfter(BackgroundProgram& writer, const std::string& path, const std::string& piece,
                             size_t from, int timeoutMs);
