// Starts a program the way a test run does, with a limit on its processor time, so a program
// that hangs fails its test instead of stalling the whole suite.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs `program` with `arguments`, its output discarded. The program and each program it
// starts may use `cpuSeconds` of processor time; one that waits for nothing on the wall clock
// for kHangGuardFactor times as long counts as hung. The program's exit status; -1 when it was
// stopped by a signal, passed its limit or hung (the test's output says which). What it
// started goes with it: asked to end first (SIGTERM, on which an X server removes its lock and
// socket), killed after a moment.
int runProgram(const std::string& program, const std::vector<std::string>& arguments, int cpuSeconds);

// The same, sending the program `signal` once, as soon as `ready` answers true (asked every
// 10 ms while it runs). With `dataBytes` the program's data (its heap and private memory,
// RLIMIT_DATA) is held to that many bytes too: past them an allocation fails, as on a machine
// with no more memory.
int runProgram(const std::string& program, const std::vector<std::string>& arguments, int cpuSeconds,
               const std::function<bool()>& ready, int signal, uint64_t dataBytes = 0);

// The same for a program meant to spend its whole processor time (a loop that only its limit
// ends): on a busy machine that time may come many times more slowly than usual, so the wall
// clock guards against a hang only after hangGuardSeconds.
int runProgramToItsLimit(const std::string& program, const std::vector<std::string>& arguments, int cpuSeconds,
                         int hangGuardSeconds);
