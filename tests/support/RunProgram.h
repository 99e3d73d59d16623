// Starts a program the way a test run does, with a time limit, so a program that hangs fails
// its test instead of stalling the whole suite.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs `program` with `arguments`, its output discarded, and waits at most `timeoutSeconds`.
// The program's exit status; -1 when it was stopped by a signal or had to be killed for
// running too long (the test's output says which).
int runProgram(const std::string& program, const std::vector<std::string>& arguments, int timeoutSeconds);

// The same, sending the program `signal` once, as soon as `ready` answers true (asked every
// 10 ms while it runs).
int runProgram(const std::string& program, const std::vector<std::string>& arguments, int timeoutSeconds,
               const std::function<bool()>& ready, int signal);
