#include "cp_log.h"

#include "cp_time.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

namespace {

// Named once at start-up on the game thread while other threads may already log: a fixed
// buffer behind a flag, so a reader never sees a string being reallocated.
char g_appName[256];
std::atomic<bool> g_appNamed{false};
std::atomic<bool> g_logFileOpened{false};
std::mutex g_firstOpenMutex;
thread_local CpLineAllowance* t_lineAllowance = nullptr;

// Whether the allowance of this thread lets the line be written. Writing what the allowance
// says about itself may log again; that line is not offered to it.
bool admitted(const char* line)
{
    CpLineAllowance* const allowance = std::exchange(t_lineAllowance, nullptr);
    const bool admit = !allowance || allowance->Admit(line);
    t_lineAllowance = allowance;
    return admit;
}

// Appends the entry to "log.txt", which the first line of a run starts afresh after the
// files of the earlier runs were moved up a number.
void appendToLogFile(const std::string& entry)
{
    // The save folder is named after the application: no name, no file.
    if (!g_appNamed)
        return;
    const std::string path = cp_homePath("log.txt");
    if (!g_logFileOpened) {
        std::lock_guard<std::mutex> lock(g_firstOpenMutex);
        if (!g_logFileOpened) {
            cp_rotateFiles(cp_homePath("log"));
            // A file made but not written to (a full disk) is this run's log all the same:
            // the next line must not move the logs up again.
            if (cp_appendToFile(path.c_str(), entry.data(), entry.size(), true) || cp_isRegularFile(path.c_str()))
                g_logFileOpened = true;
            return;
        }
    }
    cp_appendToFile(path.c_str(), entry.data(), entry.size(), false);
}

// A log line's stamp, read from the program's own clock: a run paced by game time shows its
// simulated date, in UTC, so that one run logs the same stamps on every machine.
std::string logStamp()
{
    const time_t seconds = time_t(cp_getTimeMs() / 1000);
    if (!cp_isClockSimulated())
        return cp_dateText(seconds);
    tm utc;
    gmtime_r(&seconds, &utc);
    char buf[64];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return buf;
}

} // namespace

std::string cp_dateText(long long secondsSinceEpoch)
{
    const time_t t = time_t(secondsSinceEpoch);
    tm local;
    localtime_r(&t, &local);
    char buf[64];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %z", &local);
    return buf;
}

void cp_setAppName(const char* name)
{
    g_appNamed = false;
    std::snprintf(g_appName, sizeof g_appName, "%s", name ? name : "");
    g_appNamed = g_appName[0] != '\0';
}

const char* cp_getAppName()
{
    return g_appName;
}

void cp_rotateFiles(const std::string& stem)
{
    char from[4096];
    char to[4096];
    std::snprintf(to, sizeof to, "%s.0.txt", stem.c_str());
    std::rename((stem + ".txt").c_str(), to);
    for (int n = CP_LOG_ROTATIONS - 1; n >= 0; --n) {
        std::snprintf(from, sizeof from, "%s.%i.txt", stem.c_str(), n);
        std::snprintf(to, sizeof to, "%s.%i.txt", stem.c_str(), n + 1);
        std::rename(from, to);
    }
}

void cp_resetLogForNewRun()
{
    g_logFileOpened = false;
}

void cp_formatLine(char* line, size_t size, const char* format, va_list args)
{
    if (size == 0)
        return;
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(line, size, format, args);
    if (needed < 0)
        line[0] = '\0';
    if (needed < 0 || size_t(needed) < size) {
        va_end(again);
        return;
    }
    std::string whole(size_t(needed) + 1, '\0');
    std::vsnprintf(whole.data(), whole.size(), format, again);
    va_end(again);
    const bool breaks = whole[size_t(needed) - 1] == '\n';
    size_t keep = size - 1 - (breaks ? 1 : 0);
    while (keep > 0 && (static_cast<unsigned char>(whole[keep]) & 0xC0) == 0x80)
        --keep;
    std::memcpy(line, whole.data(), keep);
    if (breaks)
        line[keep++] = '\n';
    line[keep] = '\0';
}

CpLineAllowance* cp_setLineAllowance(CpLineAllowance* allowance)
{
    return std::exchange(t_lineAllowance, allowance);
}

void cp_log(const char* format, ...)
{
    char line[CP_LOG_LINE_SIZE];
    va_list args;
    va_start(args, format);
    cp_formatLine(line, sizeof line, format, args);
    va_end(args);
    if (!admitted(line))
        return;

    std::fputs(line, stderr);

    // Finding the save folder may itself log a failure; that line goes to stderr only.
    // So may the file's opening, which logs what it set aside.
    thread_local bool inLog = false;
    if (inLog)
        return;
    inLog = true;
    appendToLogFile(logStamp() + ": " + line);
    inLog = false;
}

void cp_consolePrintf(const char* format, ...)
{
    char line[1000];
    va_list args;
    va_start(args, format);
    cp_formatLine(line, sizeof line, format, args);
    va_end(args);
    if (admitted(line))
        std::fputs(line, stderr);
}

void cp_logStateHash(const char* name, uint64_t hash)
{
    cp_log("State hash %s: %016llx\n", name ? name : "", static_cast<unsigned long long>(hash));
}
