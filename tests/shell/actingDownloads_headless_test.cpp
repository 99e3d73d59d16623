// A downloaded bulletin shows and never acts by itself, as a player meets it in runs of the
// real game: whatever its posted alarms or events say, arriving at its screen
// opens no browser (a stand-in xdg-open on the PATH writes down what reaches it) and goes to
// no other screen. Links the player clicks still open (downloads_headless_test). And a game
// short of memory ends as a game with broken content does, never by an abort.
#include "gameRuns.h"

#include "support/BrowserStub.h"
#include "support/RunProgram.h"
#include "support/Sanitized.h"
#include "support/TempFolders.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string timesOver(const std::string& text, size_t count)
{
    std::string all;
    for (size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

std::string alarmElement(const std::string& text)
{
    return "<Alarm text=\"" + text + "\" delay=\"0\" dispatchMode=\"SIGNAL\" statusMask=\"0\"/>";
}

// A page with one link, and the sections after it.
std::string pageWithLink(const std::string& sections)
{
    return "<ZOOM version=\"1\"><OBJECT id=\"bulletin_import\" x=\"0\" y=\"0\" width=\"700\" height=\"372\">"
           "<TEXT x=\"10\" y=\"10\" width=\"300\" height=\"40\" text=\"Read more\" urlFlag=\"TRUE\" "
           "url=\"https://example.org/more\"/></OBJECT>" +
           sections + "</ZOOM>\n";
}

struct ActingBulletin {
    const char* shape;
    std::string content;
};

class ActingDownloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("KELVADOR_DATA");
        unsetenv("KELVADOR_BULLETIN_SERVER");
        unsetenv("KELVADOR_MOREGAMES_SERVER");
        fs::create_directories(folders.Save("bulletin"));
    }

    TempFolders folders;
    BrowserStub browser{folders};
};

TEST_F(ActingDownloads, ABulletinsQueuedAlarmsAndEventsDoNothingOnItsScreen)
{
    const ActingBulletin bulletins[] = {
        {"a link alarm", pageWithLink("<PostedAlarmQueue>" + alarmElement("URL https://example.org/alarm") + "</PostedAlarmQueue>")},
        {"2,000 link alarms",
         pageWithLink("<PostedAlarmQueue>" + timesOver(alarmElement("URL https://example.org/alarm"), 2000) + "</PostedAlarmQueue>")},
        {"an alarm naming the back button", pageWithLink("<PostedAlarmQueue>" + alarmElement("bulletin_backbutton") +
                                                     "</PostedAlarmQueue>")},
        {"a click posted to the link",
         pageWithLink("<PostedEventQueue><Event dispatch=\"BROADCAST\" statusMask=\"0\" delay=\"0\" objSerialNumber=\"0\" "
                  "handlerName=\"OnClickContent\"/></PostedEventQueue>")},
    };
    for (const ActingBulletin& acting : bulletins) {
        SCOPED_TRACE(acting.shape);
        browser.Take();
        writeTextFile(folders.Save("bulletin/content.xml"), acting.content);
        writeTextFile(folders.Save("log.txt"), "");
        EXPECT_EQ(runGame("--headless --size 1280x720 --scene BULLETIN --frames 40"), 0);
        EXPECT_EQ(browser.Take(), "");
        const std::string log = readTextFile(folders.Save("log.txt"));
        EXPECT_NE(log.find("Switching to scene BULLETIN"), std::string::npos) << log;
        EXPECT_EQ(log.find("Switching to scene TITLE"), std::string::npos) << log;
        EXPECT_EQ(log.find("only http and https addresses"), std::string::npos) << log;
    }
}

// Short of memory, the bulletin and the shipped one are refused, and the end of the game finds
// no memory for the threads it would start: it goes on without them. How much a run needs
// differs from machine to machine, so the limit comes down from 200 MB (far above what a run of
// the tests needs) until a run ends by a signal; that run may be a want of memory anywhere,
// never a thread that could not start (its crash report says which).
TEST_F(ActingDownloads, AGameShortOfMemoryEndsWithoutAnAbortForAThread)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's own memory is counted in the data limit";
    writeTextFile(folders.Save("bulletin/content.xml"),
                  pageWithLink("<PostedAlarmQueue>" + alarmElement("URL https://example.org/alarm") +
                               "</PostedAlarmQueue>"));
    bool ended = false;
    for (uint64_t megabytes = 200; megabytes >= 8 && !ended; megabytes -= 8) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB of data");
        fs::remove(folders.Save("crash.pending"));
        browser.Take();
        const int status =
            runProgram(KELVADOR_EXE, gameArguments("--headless --size 1280x720 --scene BULLETIN --frames 40"),
                       kRunTimeoutSeconds, [] { return false; }, SIGTERM, megabytes << 20);
        ended = status == -1;
        if (ended) {
            EXPECT_EQ(readTextFile(folders.Save("crash.pending")).find("__throw_system_error"), std::string::npos)
                << readTextFile(folders.Save("crash.pending"));
        } else {
            EXPECT_TRUE(status == 0 || status == 3) << "exit status " << status;
        }
        EXPECT_EQ(browser.Take(), "");
    }
    EXPECT_TRUE(ended) << "no limit ended a run";
}

} // namespace
