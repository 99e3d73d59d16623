/*
 * Forks a child that enters its own user and mount namespaces, mounts a tmpfs over the folder and
 * runs the body, while the parent polls for its end and turns the exit status into the result. The
 * mount belongs to the child's namespace, so it goes with the last process there and needs no
 * unmount.
 */
#include "MemoryFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool writeProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// In the child: a user namespace keeping the user's own ids (the mount namespace needs one to
// be made without root), then the mount.
bool mountMemoryFolder(const std::string& folder, size_t bytes)
{
    // Read before unshare: in the new namespace both show as the overflow id until the maps are
    // written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // setgroups must be denied first, or the kernel refuses gid_map to an unprivileged process.
    // Each map is one range of length 1: uid 1000 gives "1000 1000 1".
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !writeProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
        return false;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    return ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

constexpr int kMountFailed = 125;

} // namespace

int runOnMemoryFolder(const std::string& folder, size_t bytes, int timeoutSeconds, const std::function<int()>& body)
{
    // Text still buffered here would be copied by the fork and printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // A group of its own, so that a child killed for running too long takes what it started.
        ::setpgid(0, 0);
        if (!mountMemoryFolder(folder, bytes))
            ::_exit(kMountFailed);
        const int result = body();
        std::fflush(nullptr);
        ::_exit(result);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // The group exists only once the child has run setpgid, so the child is also killed by its
        // own pid.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            std::fprintf(stderr, "runOnMemoryFolder: the child ran longer than %d s and was killed\n", timeoutSeconds);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "runOnMemoryFolder: the child was stopped by signal %d\n", WTERMSIG(status));
        return -1;
    }
    // An exit status keeps 8 bits: a body returning 256 reads as 0, and one returning 125 as
    // kNoMemoryFolder.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return code == kMountFailed ? kNoMemoryFolder : code;
}

bool fillFolder(const std::string& folder)
{
    const std::string path = folder + "/filler";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == ENOSPC;
    static const char kZeros[4096] = {};
    ssize_t written;
    while ((written = ::write(fd, kZeros, sizeof kZeros)) > 0) {
    }
    // Looked at before close, which may change errno.
    const bool full = written < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}
