// The outbox across a kill -9: a real child process queues six turns, is killed while the
// fourth is being sent, and a second run of it delivers the rest.
#include "online/outbox/MessageStore.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A child that is killed when the test ends, whatever way it ends.
class Child {
public:
    explicit Child(const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid = -1;
    }
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }

    void killHard()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

    // The exit status, or -1 when it did not end within the time.
    int wait(std::chrono::seconds patience)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

private:
    pid_t pid = -1;
};

bool waitForFile(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fileExists(path)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The payload texts of sent.txt, in order.
std::vector<std::string> sentTexts(const std::string& path)
{
    std::vector<std::string> texts;
    std::istringstream lines(readTextFile(path));
    std::string word, number, id;
    while (lines >> word >> number >> id)
        texts.push_back(word + " " + number);
    return texts;
}

} // namespace

TEST(OutboxAcrossAKill, EveryQueuedTurnIsSentOnceAndInOrder)
{
    TempFolders folders;
    const std::string root = folders.Root();
    {
        Child first({OUTBOX_CHILD, root, "queue", "6", "3"});
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(waitForFile(root + "/queued"));
        ASSERT_TRUE(waitForFile(root + "/blocked"));
        first.killHard();
    }
    EXPECT_EQ(sentTexts(root + "/sent.txt"), (std::vector<std::string>{"msg 0", "msg 1", "msg 2"}));

    Child second({OUTBOX_CHILD, root, "resume", "3"});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.wait(std::chrono::seconds(30)), 0);
    EXPECT_EQ(sentTexts(root + "/sent.txt"),
              (std::vector<std::string>{"msg 0", "msg 1", "msg 2", "msg 3", "msg 4", "msg 5"}));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(MessageStore::pathFor("kill").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from netmessage", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
}
