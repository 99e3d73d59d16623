/*
 * Drives the log and the crash reporter through their public calls and judges them by the files
 * they leave in temporary folders. The log cases write lines, restart the log to stand for a new
 * run, and read back which numbered file holds which text. The crash cases put a pending report in
 * place, by a child process that dies or by hand, then handle it as the next start would. The
 * folders object comes first in each case, because the paths depend on it.
 */
#include "platform/cp_crash.h"
#include "platform/cp_log.h"

#include "support/TempFolders.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One run of the program as far as the log is concerned: named, then a line.
void run(const std::string& text)
{
    // The reset has to come before the line, so that the line opens a new run's log and does not
    // join the last one.
    cp_resetLogForNewRun();
    cp_log("%s\n", text.c_str());
}

} // namespace

TEST(Log, LinesBeforeTheApplicationNameStayOutOfTheFile)
{
    TempFolders folders;
    cp_setAppName("");
    cp_log("early line\n");
    cp_setAppName("Kelvador Test");
    cp_log("named line\n");
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_EQ(log.find("early line"), std::string::npos);
    // The colon and space end the prefix that the log puts before the text, so this also shows
    // that the line has one.
    EXPECT_NE(log.find(": named line\n"), std::string::npos);
}

TEST(Log, EachRunRotatesTheEarlierLogs)
{
    TempFolders folders;
    for (int r = 1; r <= 3; ++r)
        run("run " + std::to_string(r));
    // A higher number means an older run: after three runs, run 3 is in log.txt, run 2 in
    // log.1.txt and run 1 in log.2.txt.
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("run 3"), std::string::npos);
    EXPECT_NE(readTextFile(folders.Save("log.1.txt")).find("run 2"), std::string::npos);
    EXPECT_NE(readTextFile(folders.Save("log.2.txt")).find("run 1"), std::string::npos);
    EXPECT_FALSE(fileExists(folders.Save("log.0.txt")));
}

// A pipe put in the log's place while the game runs would hold the next line's open for good.
TEST(Log, APipeInTheLogsPlaceIsSetAsideAndTheLogGoesOn)
{
    TempFolders folders;
    run("before");
    const std::string log = folders.Save("log.txt");
    ASSERT_EQ(::rename(log.c_str(), (log + ".before").c_str()), 0);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    cp_log("after\n");
    struct stat info;
    // lstat looks at the name without opening it, as opening a pipe for reading would wait for a
    // writer.
    ASSERT_EQ(::lstat((log + ".damaged").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_NE(readTextFile(log).find(": after\n"), std::string::npos);
}

TEST(Log, TwentyRotationsAreKept)
{
    TempFolders folders;
    for (int r = 1; r <= 25; ++r)
        run("run " + std::to_string(r) + ".");
    // Run 25 is in log.txt and run n in number 25 - n, so run 5 is the oldest one kept, at 20, and
    // runs 1 to 4 are gone. The dot ends the number, so that "run 2." cannot match run 20.
    EXPECT_NE(readTextFile(folders.Save("log.20.txt")).find("run 5."), std::string::npos);
    EXPECT_FALSE(fileExists(folders.Save("log.21.txt")));
}

TEST(Log, LongLinesAreCut)
{
    TempFolders folders;
    const std::string text(1500, 'x');
    cp_log("%s", text.c_str());
    const std::string log = readTextFile(folders.Save("log.txt"));
    const size_t colon = log.find(": ");
    ASSERT_NE(colon, std::string::npos);
    // The text starts two characters after the colon. The log adds no line break of its own, so
    // the rest of the file is the kept text: 1,023 of the 1,500 characters.
    EXPECT_EQ(log.size() - colon - 2, 1023u);
}

TEST(Log, ALongLineKeepsItsLineBreakAndItsLastWholeCharacter)
{
    TempFolders folders;
    // 1,200 two-byte characters, a line break, then the next line.
    std::string text;
    // 600 characters of two bytes each make 1,200 bytes, more than a line holds.
    for (int i = 0; i < 600; ++i)
        text += "\xC3\xA9";
    cp_log("%s\n", text.c_str());
    cp_log("next\n");
    const std::string log = readTextFile(folders.Save("log.txt"));
    const size_t colon = log.find(": ");
    const size_t end = log.find('\n', colon);
    ASSERT_NE(end, std::string::npos);
    const std::string first = log.substr(colon + 2, end - colon - 2);
    // The 1,023 bytes of a cut line include its line break, which leaves 1,022 for text, or 511
    // two-byte characters.
    EXPECT_EQ(first.size(), 1022u) << "511 whole characters";
    EXPECT_EQ(first, text.substr(0, 1022));
    EXPECT_NE(log.find(": next\n", end), std::string::npos) << "the next line stands on its own";

    // The same cut on a buffer of 8, one of them for the terminator: seven letters fit without a
    // line break, six with one. The lambda is there to build the va_list that cp_formatLine takes,
    // and returns a copy because the next call overwrites the buffer.
    char line[8];
    auto format = [&line](const char* f, ...) {
        va_list args;
        va_start(args, f);
        cp_formatLine(line, sizeof line, f, args);
        va_end(args);
        return std::string(line);
    };
    EXPECT_EQ(format("%s", "short"), "short");
    EXPECT_EQ(format("%s\n", "abcdefghij"), "abcdef\n");
    EXPECT_EQ(format("%s", "abcdefghij"), "abcdefg");
}

TEST(Log, StateHashesHaveOneLineFormTestsCanCompare)
{
    TempFolders folders;
    cp_logStateHash("round 2", 0x00ab12cd0000ff01ull);
    cp_logStateHash("terrain", 0);
    const std::string log = readTextFile(folders.Save("log.txt"));
    // The hash is padded to 16 lowercase hex digits, so leading zeros stay and even 0 has the full
    // width.
    EXPECT_NE(log.find(": State hash round 2: 00ab12cd0000ff01\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": State hash terrain: 0000000000000000\n"), std::string::npos) << log;
}

TEST(CrashReport, ACrashedChildIsReportedAtTheNextStart)
{
    TempFolders folders;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The reporter is enabled only in the child, so the test process keeps its own signal
        // handling.
        cp_enableCrashReporter();
        std::raise(SIGSEGV);
        // Reached only if the signal did not end the child; the WIFSIGNALED check then fails.
        // _exit skips the exit handlers inherited from the test process.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The reporter must let the signal end the process after writing its report, so the parent
    // still sees SIGSEGV.
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    ASSERT_TRUE(fileExists(cp_pendingCrashReportPath()));

    // An earlier report in crash.txt shows that the new one moves it to crash.1.txt instead of
    // overwriting it.
    writeTextFile(folders.Save("crash.txt"), "an older report");
    cp_handlePendingCrashReport();
    EXPECT_FALSE(fileExists(cp_pendingCrashReportPath()));
    const std::string log = readTextFile(folders.Save("log.txt"));
    // raise() sends the signal from the process itself: a negative code, written as such.
    const std::string code = "with signal SIGSEGV (code " + std::to_string(SI_TKILL) + ", address=0x";
    EXPECT_NE(log.find(code), std::string::npos) << log;
    EXPECT_NE(readTextFile(folders.Save("crash.txt")).find("Crashed on "), std::string::npos);
    EXPECT_EQ(readTextFile(folders.Save("crash.1.txt")), "an older report");
}

TEST(CrashReport, AnUnreadableReportIsLoggedAndForgotten)
{
    TempFolders folders;
    writeTextFile(cp_pendingCrashReportPath(), "garbage without fields");
    cp_handlePendingCrashReport();
    // The pending file goes even when it cannot be parsed; otherwise each start would report it
    // again.
    EXPECT_FALSE(fileExists(cp_pendingCrashReportPath()));
    EXPECT_FALSE(fileExists(folders.Save("crash.txt")));
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("Could not parse crash report"), std::string::npos);
}

// A pending report that is not a regular file is never read (a pipe or a link to a device
// could block or never end); it is reported once and then gone, a folder with contents kept
// aside under a numbered name.
TEST(CrashReport, APendingReportThatIsNotARegularFileIsReportedOnce)
{
    const struct {
        const char* kind;
        std::function<void(const std::string&)> make;
        const char* keptAs;
    } cases[] = {
        {"empty folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }, nullptr},
        {"folder with a file",
         [](const std::string& p) {
             mkdir(p.c_str(), 0700);
             writeTextFile(p + "/inside", "kept");
         },
         "crash.pending.1/inside"},
        {"link to a device", [](const std::string& p) { symlink("/dev/zero", p.c_str()); }, nullptr},
        {"pipe", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, nullptr},
    };
    for (const auto& c : cases) {
        // Fresh folders for each kind, so the log searched below holds nothing from the kind
        // before.
        TempFolders folders;
        const std::string pending = cp_pendingCrashReportPath();
        c.make(pending);
        cp_handlePendingCrashReport();
        // The second call stands for a further start, which must find nothing left to report.
        cp_handlePendingCrashReport();
        const std::string log = readTextFile(folders.Save("log.txt"));
        const std::string line = "Could not load crash report: not a regular file\n";
        EXPECT_NE(log.find(line), std::string::npos) << c.kind << "\n" << log;
        // The first and the last match are the same place only when the line occurs once.
        EXPECT_EQ(log.find(line), log.rfind(line)) << c.kind << ": reported once";
        struct stat st;
        // lstat does not follow the link, so it fails only when the pending name itself is gone.
        EXPECT_NE(lstat(pending.c_str(), &st), 0) << c.kind;
        if (c.keptAs) {
            EXPECT_EQ(readTextFile(folders.Save(c.keptAs)), "kept") << c.kind;
        }
        EXPECT_FALSE(fileExists(folders.Save("crash.txt"))) << c.kind;
    }
}
