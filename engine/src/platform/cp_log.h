// The one log of the process: the platform log (stderr) and, once the application has a
// name, "log.txt" in the save folder, rotated into numbered files at the first line of a run.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int CP_LOG_LINE_SIZE = 1024;
constexpr int CP_LOG_ROTATIONS = 20;

void cp_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void cp_setAppName(const char* name);
const char* cp_getAppName(); // empty until cp_setAppName

// vsnprintf into a line of size bytes (its zero included). A text too long for it is cut
// before the first character that does not fit whole, and keeps its closing line break, so
// that it cannot run on into the line written after it.
void cp_formatLine(char* line, size_t size, const char* format, va_list args);

// What the lines written on one thread are charged to while a layer above works for something
// whose lines are bounded (an interface document): every line of cp_log and cp_consolePrintf is
// offered to it first, and a line it refuses is counted there, not written.
class CpLineAllowance {
public:
    virtual bool Admit(const char* line) = 0;

protected:
    ~CpLineAllowance() = default;
};

// Sets this thread's allowance (nullptr: none) and returns the one it replaces.
CpLineAllowance* cp_setLineAllowance(CpLineAllowance* allowance);

// The system console only: no file.
void cp_consolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The line "State hash <name>: <16 hex digits>", by which tests compare two runs of the same
// input (a replay, another build or machine).
void cp_logStateHash(const char* name, uint64_t hash);

// Renames stem.txt to stem.0.txt, then stem.n.txt to stem.(n+1).txt for n = 19..0.
// stem is a full path without the ".txt".
void cp_rotateFiles(const std::string& stem);

// The log's time stamp: local date, time and offset from UTC.
std::string cp_dateText(long long secondsSinceEpoch);

// Starts the next cp_log line in a fresh "log.txt" again, as at the start of a run (tests).
void cp_resetLogForNewRun();
