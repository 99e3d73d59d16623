// The support mail: which log files each variant collects and in which order, the framing and
// the 1 MiB cap, the crash attachment, the subject's date, and the mail handed to xdg-email as
// arguments (a stand-in on the PATH writes them down) or, without it, the notice.
#include "menus/supportMail.h"

#include "platform/cp_log.h"
#include "support/TempFolders.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The expected text is built by hand and compared with what the two collectors gather from a
// temporary save folder; then the finished mail is checked, and last its way to the mail program.
// The framing helper serves both collectors, which differ in the line ends after each file: two
// for the numbered one, one for the folder one. The game's own log lands in that same folder, so
// it is both an input to the collectors and the place where the tests look for notices and
// failures.
std::string block(const std::string& name, const std::string& bytes, const char* closing)
{
    return "========================================\n= " + name + "\n========================================\n\n" +
           bytes + closing;
}

class SupportMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeTextFile(folders.Save("log.txt"), "this run's log\n");
        // The names 2 and 10 tell numeric order from alphabetical order, and log.old.txt has no
        // number, so only the folder variant takes it.
        for (const char* name : {"log.1.txt", "log.10.txt", "log.2.txt", "log.0.txt", "log.old.txt"})
            writeTextFile(folders.Save(name), std::string("bytes of ") + name);
        // The name ends in log.txt without starting with log, so matching the end alone would
        // wrongly collect it.
        writeTextFile(folders.Save("catalog.txt"), "not a log");
    }
    TempFolders folders;
};

TEST_F(SupportMailTest, EachVariantCollectsItsOwnFilesInItsOwnOrder)
{
    // "log.txt" is the run's own log, written by the game as the test runs.
    const std::string current = readTextFile(folders.Save("log.txt"));
    std::string numbered;
    // Five are log.txt and the numbers 0, 1, 2 and 10, in numeric order; log.old.txt is left out.
    EXPECT_EQ(appendNumberedLogFiles("log", numbered), 5);
    EXPECT_EQ(numbered, block("log.txt", current, "\n\n") + block("log.0.txt", "bytes of log.0.txt", "\n\n") +
                            block("log.1.txt", "bytes of log.1.txt", "\n\n") +
                            block("log.2.txt", "bytes of log.2.txt", "\n\n") +
                            block("log.10.txt", "bytes of log.10.txt", "\n\n"));
    std::string folder;
    EXPECT_EQ(appendFolderLogFiles("log", folder), 6);
    // Found at position 0, so nothing comes before these blocks. The order is alphabetical, which
    // puts 10 ahead of 2 and log.txt last, as t sorts after the digits and after o.
    EXPECT_EQ(folder.find(block("log.0.txt", "bytes of log.0.txt", "\n") +
                          block("log.1.txt", "bytes of log.1.txt", "\n") +
                          block("log.10.txt", "bytes of log.10.txt", "\n") +
                          block("log.2.txt", "bytes of log.2.txt", "\n") +
                          block("log.old.txt", "bytes of log.old.txt", "\n")),
              0u)
        << folder;
    EXPECT_NE(folder.find("= log.txt\n"), std::string::npos) << "after every numbered file";
    EXPECT_EQ(folder.find("catalog"), std::string::npos);
}

TEST_F(SupportMailTest, TheFolderVariantStopsAfterOneMebibyte)
{
    std::string big;
    for (int i = 0; big.size() < 1500000; ++i)
        big += "line " + std::to_string(i) + " of a long log\n";
    // log.0.txt comes first in the folder variant's order, so the cap is reached inside the very
    // first file.
    writeTextFile(folders.Save("log.0.txt"), big);
    std::string text;
    // The file that is cut short still counts as collected.
    EXPECT_EQ(appendFolderLogFiles("log", text), 1);
    const std::string tail = "\n1MB limit reached, truncating.\n";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Ahead of the closing notice the text may run at most 32 bytes past 1 MiB.
    EXPECT_LE(text.size(), 1048576u + 32 + tail.size());
    EXPECT_EQ(text.find("log.1.txt"), std::string::npos) << "no later file";
    // The numbered variant has no cap.
    std::string numbered;
    appendNumberedLogFiles("log", numbered);
    EXPECT_NE(numbered.find(big), std::string::npos);
}

// A pipe among the logs (one set aside, or moved up a number by the log's rotation) would hold
// the game until something wrote to it, a link to a device would never end: both variants
// leave them out with a line in the log.
TEST_F(SupportMailTest, SpecialFilesAmongTheLogsAreLeftOut)
{
    // Written before the pipe and the link are made, so that the move does not touch them and they
    // keep the numbers 7 and 8.
    cp_log("this run's first line moves the logs up a number\n");
    ASSERT_EQ(::mkfifo(folders.Save("log.7.txt").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", folders.Save("log.8.txt").c_str()), 0);
    std::string numbered, folder;
    // Both counts are the same as in the first test, although two more names now fit the pattern.
    EXPECT_EQ(appendNumberedLogFiles("log", numbered), 5);
    EXPECT_EQ(appendFolderLogFiles("log", folder), 6);
    for (const char* name : {"= log.7.txt\n", "= log.8.txt\n"}) {
        EXPECT_EQ(numbered.find(name), std::string::npos) << name;
        EXPECT_EQ(folder.find(name), std::string::npos) << name;
    }
    const std::string log = readTextFile(folders.Save("log.txt"));
    // Each file left out is named with its full path in the log, along with the system's text for
    // EINVAL.
    for (const char* name : {"log.7.txt", "log.8.txt"})
        EXPECT_NE(log.find("Support mail: " + folders.Save(name) + " is left out: Invalid argument\n"),
                  std::string::npos)
            << name;
}

TEST_F(SupportMailTest, CrashesGoAlongOnlyWhenThereAreAnyAndTheSubjectCarriesTheDate)
{
    const char* previous = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards that
    // pointer is used only to tell whether TZ was set at all.
    const std::string saved = previous ? previous : "";
    setenv("TZ", "UTC0", 1);
    // Makes the C library take up the new TZ, so the expected time in the subject is the same on
    // every machine.
    tzset();
    const std::time_t when = 1665151439; // 2022-10-07 14:03:59 UTC
    SupportMailTexts mail = buildSupportMail(true, when);
    EXPECT_EQ(mail.subject, "Support Request for Kelvador    (2022-Oct-07 14:03:59)");
    EXPECT_EQ(mail.body, "Please describe your issue: \n\n\n\n\n\n--\nSupport is only available in English.");
    // rfind with position 0 looks at the start only, so this checks how the text begins.
    EXPECT_EQ(mail.logs.rfind("Logs for Kelvador HD v2.7.3\n", 0), 0u);
    EXPECT_NE(mail.logs.find(" - 64bit\n\n"), std::string::npos);
    EXPECT_TRUE(mail.crashes.empty());

    writeTextFile(folders.Save("crash.0.txt"), "the crash");
    for (bool about : {true, false}) {
        mail = buildSupportMail(about, when);
        EXPECT_EQ(mail.crashes.rfind("Crash logs for Kelvador HD v2.7.3\n", 0), 0u) << about;
        EXPECT_NE(mail.crashes.find("the crash"), std::string::npos) << about;
        // The 64bit line belongs to the mail built with true; the other one goes without it.
        EXPECT_EQ(mail.logs.find("64bit") != std::string::npos, about);
    }
    // A TZ that was not set is removed again, since an empty one would not be the same.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(SupportMailTest, TheMailGoesToXdgEmailAsArgumentsOrFailsWithTheNotice)
{
    const std::string previousPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string bin = folders.Root() + "/bin";
    fs::create_directories(bin);
    const std::string record = folders.Root() + "/arguments";
    writeTextFile(bin + "/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record +
                                          "\"\nfor a in \"$@\"; do case \"$a\" in /*) /bin/cat \"$a\" >> \"" + record +
                                          ".files\";; esac; done\n");
    ::chmod((bin + "/xdg-email").c_str(), 0755);
    writeTextFile(folders.Save("crash.txt"), "a crash");
    setenv("PATH", bin.c_str(), 1);

    mailAboutSupportLogs();
    const std::string arguments = readTextFile(record);
    // The comparison stops at the bracket because this mail carries the current time.
    EXPECT_EQ(arguments.rfind("--utf8\n--subject\nSupport Request for Kelvador    (", 0), 0u) << arguments;
    EXPECT_NE(arguments.find("\n--body\nPlease describe your issue: \n"), std::string::npos);
    EXPECT_NE(arguments.find("/logs.txt\n"), std::string::npos);
    EXPECT_NE(arguments.find("/crashes.txt\n"), std::string::npos);
    EXPECT_EQ(arguments.substr(arguments.size() - std::string(kSupportMailAddress).size() - 1),
              std::string(kSupportMailAddress) + "\n");
    const std::string attached = readTextFile(record + ".files");
    // Only the folder variant collects log.old.txt, so this shows which one feeds this mail.
    EXPECT_NE(attached.find("bytes of log.old.txt"), std::string::npos);
    EXPECT_NE(attached.find("a crash"), std::string::npos);

    // No mail program: the documented failure, never a success.
    fs::remove(bin + "/xdg-email");
    mailAboutSupportLogs();
    // A mail helper still at work when the game stops waiting has not composed anything yet.
    const std::string helperPid = folders.Root() + "/helper.pid";
    // exec keeps the process number, so the one written down is that of the sleeping process,
    // which can then be ended by it.
    writeTextFile(bin + "/xdg-email", "#!/bin/sh\necho $$ > \"" + helperPid + "\"\nexec /bin/sleep 60\n");
    ::chmod((bin + "/xdg-email").c_str(), 0755);
    mailAboutSupportLogs();
    // An empty or missing number reads as 0, and kill with 0 would signal the test's own process
    // group, hence the check.
    if (const int pid = std::atoi(readTextFile(helperPid).c_str()); pid > 0)
        ::kill(pid, SIGKILL);
    setenv("PATH", previousPath.c_str(), 1);
    // Read once after all three calls, so the log holds the notices of both failures.
    const std::string log = readTextFile(folders.Save("log.txt"));
    EXPECT_NE(log.find("Mail: xdg-email is not installed"), std::string::npos) << log;
    EXPECT_NE(log.find("Box \"Unable to compose email\": You must setup an email account in the Mail app first."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Mail: xdg-email has not answered in 10 s; the message may not have opened"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Box \"Email May Not Have Opened\": The mail program has not answered."), std::string::npos)
        << log;
}

} // namespace
