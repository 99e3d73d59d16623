/*
 * Starts a program with posix_spawnp and polls for its end until a time limit. Copies of the
 * arguments and the environment become pointer arrays, file actions set up the child's
 * descriptors, and a waitpid loop then yields an exit status or a negative constant. The calling
 * thread is blocked meanwhile, and a program that outlasts the limit is passed to a detached
 * thread.
 */
#include "launchProgram.h"

#include "platform/cp_thread.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> childEnvironment()
{
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "KELVADOR_", 9) != 0)
            out.emplace_back(*e);
    return out;
}

// The pointers lead into the strings of texts, so that vector must stay alive and unchanged until
// the spawn is done. The closing null marks the end of the array for posix_spawnp.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

int launchProgram(const std::vector<std::string>& argv, int waitMs)
{
    if (argv.empty())
        return kLaunchNotStarted;
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> argp = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The actions run in the child in this order: the standard streams are replaced first, then
    // everything from descriptor 3 up is closed.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argp[0], &files, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return kLaunchNotStarted;

    // A steady clock keeps the limit right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int status = 0;
    for (;;) {
        // WNOHANG makes waitpid return 0 while the child runs. Looking before testing the deadline
        // means that even a waitMs of 0 checks once.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return kLaunchNotStarted;
        if (std::chrono::steady_clock::now() >= deadline) {
            // A browser that xdg-open runs in the foreground: it keeps running on its own. Without
            // a thread to wait for it, it is left to end unwaited, a zombie until the game ends.
            cp_startDetachedThread("thread that waits for a launched program", [pid] { waitpid(pid, nullptr, 0); });
            return kLaunchStillRunning;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // posix_spawnp reports a program it could not find through the child's status 127.
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 127 ? kLaunchNotStarted : WEXITSTATUS(status);
    // Reached when a signal ended the child, which leaves no exit status. Real statuses are 0 to
    // 255, so they cannot be mistaken for the negative constants.
    return kLaunchNotStarted;
}
