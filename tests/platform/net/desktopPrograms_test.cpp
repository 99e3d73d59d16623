// Web pages and mail go to the desktop's programs, xdg-open and xdg-email. Here a small
// stand-in of each on the PATH writes down the arguments and environment it got, which is
// what the game controls; the real programs would open windows.
#include "platform/net/cp_mail.h"
#include "platform/net/cp_web.h"

#include "support/TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the web-page and mail calls against shell scripts placed first on the PATH, and checks what
// those scripts were given. SetUp writes the scripts and then sets the environment they inherit; a
// test makes its call and reads the result back through Arguments and Log. The record file is the
// shared state: if it exists, a program was started, so a check that nothing ran has to begin
// without it. Environment variables belong to the whole process, so TearDown puts PATH back and
// removes the others.
class DesktopPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // getenv points into the environment itself, which the setenv below may change, so the
        // value is copied. An unset PATH is remembered as empty, and TearDown then leaves it set
        // but empty.
        previousPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        const std::string bin = folders.Root() + "/bin";
        fs::create_directories(bin);
        // Each argument on a line of its own, then the game's settings that reached it.
        const std::string stub = "#!/bin/sh\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$STUB_RECORD\"\n"
                                 "env | grep '^KELVADOR_' > \"$STUB_RECORD.env\"\n"
                                 "exit ${STUB_STATUS:-0}\n";
        for (const char* name : {"xdg-open", "xdg-email"}) {
            writeTextFile(bin + "/" + name, stub);
            ::chmod((bin + "/" + name).c_str(), 0755);
        }
        // The stub folder goes in front, so its programs are found before installed ones. The old
        // folders stay behind it because the script itself needs env and grep.
        setenv("PATH", (bin + ":" + previousPath).c_str(), 1);
        setenv("STUB_RECORD", Record().c_str(), 1);
        // Without this variable the script exits with 0. A test sets it to make the program report
        // a failure.
        unsetenv("STUB_STATUS");
        // A bait value: the script copies each KELVADOR_ variable it inherits into the .env
        // record, so an empty record means that the key was not passed on.
        setenv("KELVADOR_BACKEND_REST_KEY", "rest-key-that-stays-home", 1);
    }
    void TearDown() override
    {
        setenv("PATH", previousPath.c_str(), 1);
        unsetenv("STUB_RECORD");
        unsetenv("STUB_STATUS");
        unsetenv("KELVADOR_BACKEND_REST_KEY");
    }

    std::string Record() const { return folders.Root() + "/arguments"; }
    // Splits the record at line ends, so an argument that itself contains a line break comes back
    // as several entries. Text after the last line break would be dropped, but the script ends
    // each argument with one.
    std::vector<std::string> Arguments() const
    {
        std::vector<std::string> lines;
        std::string text = readTextFile(Record()), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }
    std::string Log() const { return readTextFile(folders.Save("log.txt")); }

    TempFolders folders;
    std::string previousPath;
};

TEST_F(DesktopPrograms, WebPagesOpenAsOneArgument)
{
    EXPECT_TRUE(cp_openWebPage("https://example.org/a page?q=\"x\";rm -rf ~", false));
    // One entry means that no shell split the address. Spaces become %20 and quotes %22, while the
    // semicolon and the tilde arrive unchanged.
    EXPECT_EQ(Arguments(), std::vector<std::string>{"https://example.org/a%20page?q=%22x%22;rm%20-rf%20~"});
    // The script's redirection creates this file even when grep finds nothing.
    EXPECT_EQ(readTextFile(Record() + ".env"), ""); // the game's keys stay with the game
    // The page inside the game is the browser here too; the call answers as when it closed.
    fs::remove(Record());
    EXPECT_FALSE(cp_openWebPage("http://example.org/", true));
    EXPECT_EQ(Arguments(), std::vector<std::string>{"http://example.org/"});
    // The second call returned false although its page was opened, so the result alone does not
    // mean failure. The missing alert is what tells the two apart.
    EXPECT_EQ(Log().find("Restrictions Detected"), std::string::npos);
}

TEST_F(DesktopPrograms, OtherAddressesNeverReachTheBrowser)
{
    // Covers other schemes, a bare path, an empty address and texts with a leading dash, which a
    // command-line program could take for options.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help", "-x http://example.org",
                            "ftp://example.org/", "", "mailto:a@example.org", "/etc/passwd"}) {
        EXPECT_FALSE(cp_openWebPage(url, false)) << url;
        // A false result could also come after the program had run. The absent record shows that
        // it was not started at all.
        EXPECT_FALSE(fs::exists(Record())) << url;
    }
    EXPECT_FALSE(cp_openWebPage(nullptr, false));
    // Each refusal shows the alert (logged in a run with no display).
    EXPECT_NE(Log().find("Box \"Restrictions Detected\": Unable to launch Web Page"), std::string::npos) << Log();
}

TEST_F(DesktopPrograms, ABrowserThatFailsOrIsMissingShowsTheAlert)
{
    // The stub still runs and records its argument, so the call can fail here only by heeding the
    // exit status.
    setenv("STUB_STATUS", "4", 1);
    EXPECT_FALSE(cp_openWebPage("http://example.org/", false));
    EXPECT_NE(Log().find("Restrictions Detected"), std::string::npos);
    // This replaces the whole PATH with a folder that was not created, so neither the stub nor an
    // installed browser can be found.
    setenv("PATH", (folders.Root() + "/nothing").c_str(), 1);
    EXPECT_FALSE(cp_openWebPage("http://example.org/", false));
    // The alert's text is already in the log from the first failure, so this half looks for a
    // message of its own.
    EXPECT_NE(Log().find("Web page: xdg-open is not installed"), std::string::npos) << Log();
}

TEST_F(DesktopPrograms, MailCarriesItsAttachmentsAsPrivateFiles)
{
    const std::string log = "line one\nline two\n";
    const std::string crashes = "crash\n";
    // The entries hold pointers into log and crashes, so those strings must outlive the call. The
    // names cover two edge cases: one that climbs out of its folder and one used twice.
    const std::vector<CP_MAILATTACHMENT> attachments = {
        {log.data(), log.size(), "text/plain", "logs.txt"},
        {crashes.data(), crashes.size(), "text/plain", "../../crashes.txt"},
        {log.data(), log.size(), "text/plain", "logs.txt"},
    };
    ASSERT_EQ(cp_sendMail("Support Request for Kelvador", "Hello\nthere", "support@kelvador.example", &attachments), CP_MAIL_COMPOSED);
    const std::vector<std::string> args = Arguments();
    // The body's line break makes it two entries, so --utf8, the subject pair and the body take 6.
    // Three attachments add 2 each and the address 1, which gives 13.
    ASSERT_EQ(args.size(), 13u);
    const std::vector<std::string> head = {"--utf8", "--subject", "Support Request for Kelvador",
                                           "--body", "Hello",     "there"};
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 6), head);
    EXPECT_EQ(args.back(), "support@kelvador.example");
    EXPECT_EQ(readTextFile(Record() + ".env"), "");
    const std::string mailRoot = folders.Temp("mail");
    const std::string expected[] = {log, crashes, log};
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(args[size_t(6 + 2 * i)], "--attach");
        const fs::path file = args[size_t(7 + 2 * i)];
        // parent_path works on the text alone, so a path that still held the ".." parts of the
        // second name would not compare equal to the mail folder.
        EXPECT_EQ(file.parent_path().parent_path(), fs::path(mailRoot)) << file; // inside its own folder
        EXPECT_EQ(readTextFile(file.string()), expected[i]);
        struct stat info;
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // The mask leaves the permission bits, and 0600 lets the owner alone read and write the
        // copy.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
        names.push_back(file.filename().string());
    }
    EXPECT_EQ(names[0], "logs.txt");
    EXPECT_EQ(names[1].find('/'), std::string::npos);
    EXPECT_NE(names[2], names[0]); // the same name twice does not overwrite the first
}

TEST_F(DesktopPrograms, MailGoesOnlyToAPlainAddress)
{
    // Each address breaks the plain form differently: a leading dash, a query that would add
    // fields, a scheme, a space, a second recipient, an empty side of the @, or two of them.
    for (const char* to : {"-oProxyCommand=x@example.org", "a@example.org?attach=/etc/passwd", "mailto:a@example.org",
                           "a b@example.org", "a@example.org,b@example.org", "@example.org", "a@", "", "a@b@c"}) {
        EXPECT_EQ(cp_sendMail("s", nullptr, to, nullptr), CP_MAIL_FAILED) << to;
        EXPECT_FALSE(fs::exists(Record())) << to;
    }
    EXPECT_EQ(cp_sendMail("s", nullptr, nullptr, nullptr), CP_MAIL_FAILED);
    // Without a body and attachments the message is the subject alone.
    ASSERT_EQ(cp_sendMail("Subject", nullptr, "a.b+c@mail.example.org", nullptr), CP_MAIL_COMPOSED);
    // A null body and null attachments leave out their options altogether instead of passing empty
    // ones. Dots and a plus sign before the @ are accepted.
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--utf8", "--subject", "Subject", "a.b+c@mail.example.org"}));
}

TEST_F(DesktopPrograms, MailWithoutAMailProgramIsRefused)
{
    // The mail stub runs but exits with 3, which has to come back as a failure and not as a
    // composed message.
    setenv("STUB_STATUS", "3", 1);
    EXPECT_EQ(cp_sendMail("s", "b", "a@example.org", nullptr), CP_MAIL_FAILED);
    setenv("PATH", (folders.Root() + "/nothing").c_str(), 1);
    EXPECT_EQ(cp_sendMail("s", "b", "a@example.org", nullptr), CP_MAIL_FAILED);
    EXPECT_NE(Log().find("Mail: xdg-email is not installed"), std::string::npos) << Log();
}

} // namespace
