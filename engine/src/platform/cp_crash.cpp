#include "cp_crash.h"

#include "platform/files/cp_file.h"
#include "cp_log.h"
#include "platform/files/cp_path.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

char g_pendingPath[CP_PATH_SIZE];
const int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "SIGNAL";
    }
}

// Async-signal-safe text output: no stdio, no allocation.
void put(int fd, const char* text)
{
    size_t n = std::strlen(text);
    while (n > 0) {
        ssize_t w = ::write(fd, text, n);
        if (w <= 0)
            return;
        text += w;
        n -= size_t(w);
    }
}

void putNumber(int fd, unsigned long long v, int base)
{
    char buf[32];
    int i = sizeof buf - 1;
    buf[i] = '\0';
    do {
        buf[--i] = "0123456789abcdef"[v % unsigned(base)];
        v /= unsigned(base);
    } while (v && i > 0);
    put(fd, buf + i);
}

void onFatalSignal(int sig, siginfo_t* info, void*)
{
    // Nothing here may wait: a pipe or a device in the report's place is passed over.
    int fd = cp_openRegularForWriting(g_pendingPath, O_TRUNC, 0600);
    if (fd >= 0) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        put(fd, "time=");
        putNumber(fd, (unsigned long long)now.tv_sec, 10);
        put(fd, "\nsignal=");
        put(fd, signalName(sig));
        put(fd, "\ncode=");
        // Codes of signals sent by a process (raise, abort, kill) are negative.
        const long long code = info ? info->si_code : 0;
        if (code < 0)
            put(fd, "-");
        putNumber(fd, (unsigned long long)(code < 0 ? -code : code), 10);
        put(fd, "\naddress=");
        putNumber(fd, (unsigned long long)(info ? (uintptr_t)info->si_addr : 0), 16);
        put(fd, "\n\n");
        void* frames[64];
        int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // Let the default action end the process with the right status.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

struct Report {
    long long time = -1;
    std::string signal;
    std::string code;
    unsigned long long address = 0;
    std::string backtrace;
};

bool parse(const std::string& text, Report& r)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && !line.empty()) {
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            return false;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        try {
            if (key == "time")
                r.time = std::stoll(value);
            else if (key == "signal")
                r.signal = value;
            else if (key == "code")
                r.code = value;
            else if (key == "address")
                r.address = std::stoull(value, nullptr, 16);
        } catch (const std::exception&) {
            return false;
        }
    }
    std::ostringstream rest;
    rest << in.rdbuf();
    r.backtrace = rest.str();
    return r.time >= 0 && !r.signal.empty() && !r.code.empty();
}

// Removes a pending report that is not a regular file. A folder that still holds something
// is kept aside under the first free numbered name instead, so nothing is lost and the next
// start does not meet it again.
void removeOrSetAside(const std::string& path)
{
    if (::unlink(path.c_str()) == 0 || ::rmdir(path.c_str()) == 0)
        return;
    struct stat st;
    for (int n = 1; n <= 1000; ++n) {
        const std::string aside = path + "." + std::to_string(n);
        if (::lstat(aside.c_str(), &st) != 0)
            if (::rename(path.c_str(), aside.c_str()) == 0) {
                cp_log("The pending crash report is kept aside as %s\n", aside.c_str());
                return;
            }
    }
}

} // namespace

std::string cp_pendingCrashReportPath()
{
    const std::string folder = cp_getSaveFolder();
    return folder.empty() ? folder : folder + "/crash.pending";
}

bool cp_enableCrashReporter()
{
    const std::string path = cp_pendingCrashReportPath();
    if (path.empty() || path.size() >= sizeof g_pendingPath)
        return false;
    std::memcpy(g_pendingPath, path.c_str(), path.size() + 1);
    // backtrace() loads its unwinder lazily; load it now, outside any signal handler.
    void* warmUp[1];
    backtrace(warmUp, 1);
    struct sigaction sa = {};
    sa.sa_sigaction = onFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals)
        if (sigaction(sig, &sa, nullptr) != 0)
            return false;
    return true;
}

void cp_handlePendingCrashReport()
{
    const std::string path = cp_pendingCrashReportPath();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    // Only a regular file can be a report; reading a pipe or a link to a device could block
    // or never end.
    if (!S_ISREG(st.st_mode)) {
        cp_log("%s", "Could not load crash report: not a regular file\n");
        removeOrSetAside(path);
        return;
    }
    std::vector<char> data;
    Report report;
    if (!cp_readFile(path.c_str(), data)) {
        const std::string text = std::string("Could not load crash report: ") + std::strerror(errno) + "\n";
        cp_log("%s", text.c_str());
    } else if (!parse(std::string(data.begin(), data.end()), report)) {
        cp_log("%s", "Could not parse crash report");
    } else {
        char line[CP_LOG_LINE_SIZE];
        std::snprintf(line, sizeof line, "Crashed on %s: with signal %s (code %s, address=0x%llx)\n",
                      cp_dateText(report.time).c_str(), report.signal.c_str(), report.code.c_str(), report.address);
        cp_log("%s", line);
        const std::string text = std::string(line) + "\nBacktrace:\n" + report.backtrace;
        cp_rotateFiles(cp_homePath("crash"));
        cp_writeFileAtomic(cp_homePath("crash.txt").c_str(), text.data(), text.size(), 0600);
    }
    ::unlink(path.c_str());
}
