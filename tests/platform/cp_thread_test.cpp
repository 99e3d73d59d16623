// Every thread of the game and the engine starts through one place, and each starter has a
// way on when the system gives no thread: a data limit or a full process table never aborts
// the game. The table below names each starter by the purpose it gives; a start written
// another way, or a starter without a row, fails.
#include "platform/SerialQueue.h"
#include "platform/cp_thread.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each thread the code starts, by its purpose, and what happens without it.
const std::map<std::string, const char*> kStarters = {
    {"game thread", "the run ends at once with its own exit status"},
    {"serial queue thread", "each piece of work runs as it is queued"},
    {"audio stream thread", "the stream is not opened, as a format it cannot play"},
    {"sound fade thread", "the fading sounds stop at once"},
    {"HTTP worker thread", "the request fails"},
    {"thread that waits for a launched program", "the program ends unwaited"},
    {"remote input listener thread", "nothing is listened for"},
    {"remote input forwarder thread", "nothing is forwarded"},
    {"local match maker thread", "no local match is announced or heard"},
    {"network host thread", "the command is refused"},
    {"online service worker thread", "the commands wait for the next start"},
    {"thread that lets an online service go", "the service is let go on the caller's thread"},
    {"content download thread", "nothing is fetched; the content there stays"},
};

std::string readAll(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RefusedThreads {
public:
    RefusedThreads() { cp_refuseThreadStarts(true); }
    ~RefusedThreads() { cp_refuseThreadStarts(false); }
};

} // namespace

TEST(Threads, EveryThreadStartsThroughTheOneStarterAndEachStarterHasARow)
{
    const std::regex direct(R"(std::thread\s*[({]|std::thread\s+\w+\s*[({]|std::jthread|pthread_create|boost::thread\b|std::async\b)");
    const std::regex starter(R"re(cp_start(?:Detached)?Thread\((?:[^,"]*,)?\s*"([^"]+)")re");
    std::set<std::string> seen;
    for (const char* folder : {"engine", "src", "platform"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(KELVADOR_SOURCES) / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            const std::string text = readAll(entry.path());
            // The expressions are slow: only a text that names threads is searched.
            if (text.find("thread") == std::string::npos && text.find("Thread") == std::string::npos &&
                text.find("async") == std::string::npos)
                continue;
            if (entry.path().filename() != "cp_thread.h") {
                EXPECT_FALSE(std::regex_search(text, direct))
                    << entry.path() << " starts a thread other than through cp_startThread";
            }
            for (std::sregex_iterator it(text.begin(), text.end(), starter), end; it != end; ++it) {
                const std::string purpose = (*it)[1];
                EXPECT_TRUE(kStarters.count(purpose)) << entry.path() << ": \"" << purpose << "\" has no row";
                seen.insert(purpose);
            }
        }
    }
    for (const auto& [purpose, fallback] : kStarters)
        EXPECT_TRUE(seen.count(purpose)) << "no starter of \"" << purpose << "\" is left: its row goes";
}

TEST(Threads, AStartTheSystemRefusesIsSaidAndTheBodyIsNotRun)
{
    const RefusedThreads refused;
    bool ran = false;
    std::thread thread;
    EXPECT_FALSE(cp_startThread(thread, "test thread", [&ran] { ran = true; }));
    EXPECT_FALSE(thread.joinable());
    EXPECT_FALSE(cp_startDetachedThread("test thread", [&ran] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(Threads, ASerialQueueWithoutItsThreadRunsEachPieceAsItIsQueued)
{
    std::string order;
    {
        const RefusedThreads refused;
        SerialQueue queue("test queue");
        queue.Async([&order] { order += 'a'; });
        EXPECT_EQ(order, "a");
        queue.Sync([&order] { order += 'b'; });
        EXPECT_EQ(order, "ab");
    }
    SerialQueue queue("test queue");
    queue.Sync([&order] { order += 'c'; });
    EXPECT_EQ(order, "abc");
}
