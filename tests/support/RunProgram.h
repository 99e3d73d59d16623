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
// started goes with it.
int runProgram(const std::string& program, const std::vector<std::string>& arguments, int cpuSeconds);

// The same, sending the program `signal` once, as soon as `ready` answers true (asked every
// 10 ms while it runs).
int runProgram(const std::string& program, const std::vector<std::string>& arguments, int cpuSeconds,
               const std::function<bool()>& ready, int signal);

// What one run used: its exit status as runProgram gives it, its processor time and its peak of
// memory, its own (and that of what it waited for).
struct ProgramUsage {
    int status = -1;
    double cpuSeconds = 0;
    uint64_t peakBytes = 0;
};

// runProgram's run with its address space limited too, measured.
ProgramUsage runMeasured(const std::string& program, const std::vector<std::string>& arguments, int cpuSeconds,
                         uint64_t addressBytes);
