// Remote input between two real games on 127.0.0.1: one listens (on a port the system picks,
// which its log names), the other forwards the events of its event file. At the receiver the
// typed console lines that would touch files or run scripts are refused. (The lines are ones
// that change nothing where they do run: the sender's console works in the build's resource
// folder.)
#include "support/BackgroundProgram.h"
#include "support/ProcessorLimit.h"
#include "support/RunProgram.h"
#include "support/TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The listening game runs until the test stops it, bounded by the processor time it inherits
// from the test: a wait for its log ends with it, the wall clock only guarding against a hang.
constexpr int kHungMs = 120 * kHangGuardFactor * 1000;

// One game's folders, handed to the programs it starts through the environment.
void useFolders(const std::string& root)
{
    fs::create_directories(root + "/save");
    fs::create_directories(root + "/temp");
    setenv("KELVADOR_SAVE_DIR", (root + "/save").c_str(), 1);
    setenv("KELVADOR_TEMP_DIR", (root + "/temp").c_str(), 1);
}

// Character events typing the text at one frame each, then Return.
std::string typeLine(int& frame, const std::string& text)
{
    std::string events;
    for (char c : text)
        events += std::to_string(frame++) + " CHAR 0 0 '" + std::string(1, c) + "' 0 0 0\n";
    events += std::to_string(frame) + " KEYDOWN RETURN 0 0 0 0 0\n";
    events += std::to_string(frame++) + " KEYUP RETURN 0 0 0 0 0\n";
    return events;
}

// Sends the events to the listening game from a second game, which ends after its frames.
void forward(const TempFolders& folders, const std::string& port, const std::string& events)
{
    writeTextFile(folders.Temp("typing.events"), events);
    ASSERT_EQ(runProgram(KELVADOR_EXE,
                         {"--headless", "--debug", "--size", "320x180", "--frames", "200", "--draw-from", "200",
                          "--forward-input", "127.0.0.1:" + port, "--events", folders.Temp("typing.events")},
                         180),
              0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Remote input: forwarding events to 127.0.0.1:" + port), std::string::npos) << log;
    EXPECT_EQ(log.find("refused"), std::string::npos) << log; // at home the lines run
}

TEST(RemoteInput, TwoGamesOnTheLoopback)
{
    TempFolders folders;
    unsetenv("KELVADOR_DATA"); // the resource folder beside the executable
    const std::string receiverRoot = folders.Root() + "/receiver";
    useFolders(receiverRoot);
    // Only the logs are looked at: neither game draws a frame.
    BackgroundProgram receiver(KELVADOR_EXE, {"--headless", "--debug", "--size", "320x180", "--draw-from", "1000000",
                                              "--listen-input", "127.0.0.1:0"});
    ASSERT_TRUE(receiver.Started());
    useFolders(folders.Root());

    const std::string receiverLog = receiverRoot + "/save/log.txt";
    const std::string listening = "EventListener: listening on 127.0.0.1:";
    const std::string log = waitForTextAfter(receiver, receiverLog, listening, 0, kHungMs);
    const size_t at = log.find(listening);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string port = log.substr(at + listening.size(), log.find('\n', at) - at - listening.size());

    // Control-TAB opens the console and a directory listing follows. The console prints its
    // answers where the cursor is, so the next line comes from a second run once the first
    // has been answered.
    int frame = 30;
    forward(folders, port,
            "20 KEYDOWN TAB LCONTROL 0 0 0 0\n21 KEYUP TAB LCONTROL 0 0 0 0\n" + typeLine(frame, "DIR"));
    std::string received =
        waitForTextAfter(receiver, receiverLog, "Console: DIR refused: this game takes remote input", 0, kHungMs);
    EXPECT_NE(received.find("Console: DIR refused: this game takes remote input"), std::string::npos) << received;
    frame = 30;
    forward(folders, port, typeLine(frame, "zoomlua"));
    received = waitForTextAfter(receiver, receiverLog, "Console: zoomlua refused: this game takes remote input", 0,
                                kHungMs);
    receiver.Stop();
    EXPECT_NE(received.find("Console: zoomlua refused: this game takes remote input"), std::string::npos)
        << received;
    EXPECT_NE(received.find("EventListener: 127.0.0.1:"), std::string::npos) << received;
    EXPECT_NE(received.find(" disconnected after "), std::string::npos) << received;
}

} // namespace
