// The outbox across a kill -9: a real child process queues six turns, is killed while the
// fourth is being sent, and a second run of it delivers the rest.
#include "online/outbox/MessageStore.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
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

// A child queues six turns and is killed while the fourth is being sent: three wait in its
// outbox. False when the child did not get that far.
bool killWithTurnsWaiting(const std::string& root)
{
    Child first({OUTBOX_CHILD, root, "queue", "6", "3"});
    if (!first.started() || !waitForFile(root + "/queued") || !waitForFile(root + "/blocked"))
        return false;
    first.killHard();
    return true;
}

// The same, in a child of its own folders: the outbox's path, empty when the child did not get
// that far.
std::string outboxOfAKilledChild(const TempFolders& folders)
{
    return killWithTurnsWaiting(folders.Root()) ? MessageStore::pathFor("kill") : "";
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
    ASSERT_TRUE(killWithTurnsWaiting(root));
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

// Damage that SQLite itself would pass over in silence, made after a kill -9 left turns in the
// outbox: each is found, logged, kept aside with the turns in it, and reported.
TEST(OutboxAcrossAKill, DamageToTheOutboxIsFoundAndTheDamagedFileKept)
{
    const struct {
        const char* name;
        void (*damage)(const std::string& path);
    } cases[] = {
        {"database file emptied", [](const std::string& path) { std::filesystem::resize_file(path, 0); }},
        {"log overwritten with zeros",
         [](const std::string& path) {
             const auto size = std::filesystem::file_size(path + "-wal");
             std::ofstream(path + "-wal", std::ios::binary) << std::string(size_t(size), '\0');
         }},
        {"log overwritten with other bytes",
         [](const std::string& path) {
             std::string bytes = readTextFile(path + "-wal");
             for (size_t i = 0; i < bytes.size(); ++i)
                 bytes[i] = char(0x5A ^ (i * 131));
             std::ofstream(path + "-wal", std::ios::binary) << bytes;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolders folders;
        const std::string path = outboxOfAKilledChild(folders);
        ASSERT_FALSE(path.empty());
        ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u) << "the turns wait in the log";
        const std::string database = readTextFile(path), log = readTextFile(path + "-wal");
        c.damage(path);
        const std::string damagedDatabase = readTextFile(path), damagedLog = readTextFile(path + "-wal");

        MessageStore store;
        ASSERT_TRUE(store.open("kill"));
        EXPECT_TRUE(store.wasDamaged());
        EXPECT_TRUE(store.readAll().empty());
        store.close();
        EXPECT_EQ(readTextFile(path + ".damaged"), damagedDatabase);
        EXPECT_EQ(readTextFile(path + ".damaged-wal"), damagedLog);
        const std::string logText = readTextFile(folders.Save("log.txt"));
        EXPECT_NE(logText.find("DB Error: the outbox " + path + " is damaged: "), std::string::npos) << logText;
        EXPECT_NE(logText.find("moved it to " + path + ".damaged"), std::string::npos);
    }
}

// A write-ahead log whose frames are overwritten behind its header after a kill: SQLite drops
// frames whose checksums fail without a word, which no check at open can always see (frames
// overwritten at random no longer name the log they belong to). The turns that wait were
// copied into the database file as they were kept, and all of them are still there.
TEST(OutboxAcrossAKill, ALogOverwrittenBehindItsHeaderLosesNoTurn)
{
    const struct {
        const char* name;
        void (*damage)(std::string& log);
    } cases[] = {
        {"committed frames overwritten",
         [](std::string& log) {
             for (size_t i = 32 + 24; i < 32 + 24 + 100; ++i)
                 log[i] = char(~log[i]);
         }},
        {"everything after the header at random",
         [](std::string& log) {
             uint32_t noise = 0x9E3779B9u;
             for (size_t i = 32; i < log.size(); ++i) {
                 noise = noise * 1664525u + 1013904223u;
                 log[i] = char(noise >> 24);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolders folders;
        const std::string path = outboxOfAKilledChild(folders);
        ASSERT_FALSE(path.empty());
        std::string log = readTextFile(path + "-wal");
        ASSERT_GT(log.size(), size_t(32 + 24 + 100));
        c.damage(log);
        std::ofstream(path + "-wal", std::ios::binary) << log;

        MessageStore store;
        ASSERT_TRUE(store.open("kill"));
        EXPECT_EQ(store.readAll().size(), 3u);
    }
}

// The outbox as a kill leaves it, undamaged, is no damage.
TEST(OutboxAcrossAKill, AnOutboxLeftByAKillIsNoDamage)
{
    TempFolders folders;
    const std::string root = folders.Root();
    ASSERT_TRUE(killWithTurnsWaiting(root));
    MessageStore store;
    ASSERT_TRUE(store.open("kill"));
    EXPECT_FALSE(store.wasDamaged());
    EXPECT_EQ(store.readAll().size(), 3u);
}
