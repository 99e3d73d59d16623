#include "game/view/notificationOverlay.h"

#include "../text/FakeFont.h"

#include "common/commonServices.h"
#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendService.h"
#include "platform/cp_time.h"
#include "support/TempFolders.h"
#include "text/console/CommandConsole.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>

namespace {

TEST(NotificationText, BreaksAtTheLastBlankThatFits)
{
    struct Case {
        std::string text;
        int columns;
        std::vector<std::string> lines;
    };
    const std::string first(35, 'a');
    const std::string second(14, 'b');
    const Case cases[] = {
        {first + " " + second, 40, {first, second}},
        {"short", 40, {"short"}},
        // Blanks around the break are dropped; a word longer than a line breaks at the width.
        {"one two   three", 8, {"one two", "three"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"", 40, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitNotificationText(c.text.c_str(), c.columns), c.lines) << c.text;
}

TEST(NotificationText, BulletinIsCheckedAfterFifteenMinutesAway)
{
    EXPECT_FALSE(isBulletinCheckDue(1000, 1000 + 10 * 60000));
    EXPECT_TRUE(isBulletinCheckDue(1000, 1000 + 16 * 60000));
    // Across the clock's wrap.
    EXPECT_TRUE(isBulletinCheckDue(0xFFFFF000u, 16 * 60000));
}

// Eight pixels a character and sixteen a line: a 320-pixel overlay has 40 columns.
class CellFont : public FakeFont {
public:
    double StringWidth(const char* text) override { return 8.0 * std::char_traits<char>::length(text); }
    double MaxCharacterHeight(bool) override { return 15; }
};

void run(double seconds)
{
    // Frames of 1/60 s, as a display would pace them.
    for (double t = 0; t < seconds; t += 1.0 / 60)
        tickNotificationOverlay(1.0 / 60);
}

TEST(NotificationOverlay, ShowsCentredLinesAndFadesThemAfterNineSeconds)
{
    TempFolders folders;
    CellFont font;
    setupNotificationOverlayIn(&font, 0, 0, 320, 320);
    const CommandConsole& console = getNotificationConsole();

    // Handed in from another thread, as the platform does; shown at the game thread's tick.
    std::thread platform([] { showNotificationText("Your opponent has played their turn in the match"); });
    platform.join();
    EXPECT_FALSE(notificationOverlayHasText());
    run(0.02);
    ASSERT_TRUE(notificationOverlayHasText());
    // "Your opponent has played their turn in" is 38 characters: one column in.
    EXPECT_EQ(console.GetBufferLine(0), " Your opponent has played their turn in");
    EXPECT_EQ(console.GetBufferLine(1), "               the match");

    run(8.8);
    EXPECT_TRUE(notificationOverlayHasText());
    EXPECT_GT(console.GetAlpha(), 0);
    run(0.3);
    EXPECT_FALSE(notificationOverlayHasText());
    EXPECT_EQ(console.GetBufferLine(0), "");

    // The next text starts at the top again.
    showNotificationText("Snapshot taken!");
    run(0.02);
    EXPECT_EQ(console.GetBufferLine(0), "            Snapshot taken!");
}

// A push is handed to the game's backend client, made for it from the settings, whose update
// channel carries it to the screen that polls it; one that did not wake the application
// switches no scene.
TEST(NotificationOverlay, APushGoesToTheBackendClient)
{
    TempFolders folders;
    writeTextFile(folders.Save("engine.cfg"), "{}\n");
    openCommonPreferences("engine.cfg", 32);
    setenv("KELVADOR_BACKEND_URL", "http://127.0.0.1:1/parse", 1);
    setenv("KELVADOR_BACKEND_APP_ID", "app", 1);
    releaseParseOnlineService();

    std::thread platform([] { onPushReceived({{"m", "m1"}, {"applicationState", "background"}}); });
    platform.join();
    tickNotificationOverlay(0.02);
    const std::shared_ptr<ParseOnlineService> service = getParseOnlineService();
    ASSERT_TRUE(service);
    const auto update = service->updates.poll();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->getKind(), OnlineServiceUpdate::PushMessageReceived);
    const std::map<std::string, std::string>* payload = &update->get<onlineupdate::PushMessageReceived>()->fields;
    EXPECT_EQ(payload->at("m"), "m1");
    EXPECT_EQ(ParseOnlineService::readMatchFromPush(*payload).id, "m1");

    releaseParseOnlineService();
    unsetenv("KELVADOR_BACKEND_URL");
    unsetenv("KELVADOR_BACKEND_APP_ID");
}

} // namespace
