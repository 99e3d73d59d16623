// The programs a test starts are stopped with everything they started themselves: a wrapper
// such as xvfb-run leaves its X server and the game behind when only the wrapper is killed.
#include "support/BackgroundProgram.h"
#include "support/RunProgram.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace {

// A shell that starts a long sleep beside itself, writes the sleep's pid and waits.
const std::string kStartsAChild = "sleep 60 & echo $! > \"$0\"; wait";
// The same shell computing in place of waiting, until its processor time runs out.
const std::string kStartsAChildAndComputes = "sleep 60 & echo $! > \"$0\"; while :; do :; done";

pid_t childOf(const std::string& pidFile)
{
    pid_t pid = 0;
    for (int i = 0; i < 200 && pid == 0; ++i) {
        std::ifstream(pidFile) >> pid;
        if (pid == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
}

// Alive: neither gone nor a zombie waiting for whoever adopted it.
bool alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] != 'Z' && line[name + 2] != 'X';
}

// The test leaves nothing running either way.
void expectEndsSoon(pid_t pid)
{
    for (int i = 0; i < 200; ++i) {
        if (!alive(pid))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the program's own child " << pid << " still runs";
    kill(pid, SIGKILL);
}

} // namespace

TEST(TestPrograms, AProgramStoppedByTheTestTakesWhatItStartedWithIt)
{
    TempFolders folders;
    {
        SCOPED_TRACE("stopped for computing too long");
        const std::string file = folders.Temp("timed.pid");
        EXPECT_EQ(runProgram("/bin/sh", {"-c", kStartsAChildAndComputes, file}, 1), -1);
        const pid_t child = childOf(file);
        ASSERT_GT(child, 0);
        expectEndsSoon(child);
    }
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "killed beside the test" : "stopped beside the test");
        const std::string file = folders.Temp(hard ? "killed.pid" : "stopped.pid");
        BackgroundProgram program("/bin/sh", {"-c", kStartsAChild, file});
        ASSERT_TRUE(program.Started());
        const pid_t child = childOf(file);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(alive(child));
        if (hard)
            program.Kill();
        else
            program.Stop();
        expectEndsSoon(child);
    }
}
