/*
 * Hands a hand-built push payload to cp_handlePush and cp_receivePush and checks what reaches the
 * app delegate's two callbacks, which the fixture points at file globals. The fixture resets those
 * globals before each test and takes the callbacks off afterwards. The first test covers the
 * flattened texts, the alert and the badge; the second covers the application state and the
 * dropping of a repeat.
 */
#include "platform/cp_app.h"
#include "platform/cp_push.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>

namespace {

std::map<std::string, std::string> g_received;
std::string g_alert;
int g_deliveries = 0;

CP_PUSH_DICT payload(const std::string& alert, double badge)
{
    auto aps = std::make_shared<CP_PUSH_DICT>();
    aps->emplace_back("alert", alert);
    aps->emplace_back("badge", badge);
    CP_PUSH_DICT push;
    push.emplace_back("matchId", std::string("m42"));
    push.emplace_back("turn", 3.0);
    push.emplace_back("aps", aps);
    // A value that is neither text nor number nor a nested dictionary; the handler must get past
    // it.
    push.emplace_back("sent", CP_PUSH_OTHER{"date", "2026-12-13"});
    return push;
}

class Push : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_received.clear();
        g_alert.clear();
        g_deliveries = 0;
        cp_AppDelegate& d = cp_getAppDelegate();
        d.g_pushReceived = [](const std::map<std::string, std::string>& m) {
            g_received = m;
            ++g_deliveries;
        };
        d.g_notifyFuncPtr = [](const char* text) { g_alert = text; };
    }
    void TearDown() override
    {
        cp_AppDelegate& d = cp_getAppDelegate();
        d.g_pushReceived = nullptr;
        d.g_notifyFuncPtr = nullptr;
    }
    TempFolders folders;
};

} // namespace

TEST_F(Push, FlattensThePayloadIntoTexts)
{
    cp_handlePush(payload("Your turn", 2));
    EXPECT_EQ(g_received["matchId"], "m42");
    EXPECT_EQ(g_received["turn"], "3");
    EXPECT_EQ(g_received["alert"], "Your turn");
    // The nested dictionary's entries move up to the top level and its own key disappears.
    EXPECT_EQ(g_received.count("aps"), 0u);
    EXPECT_EQ(g_alert, "Your turn");
    EXPECT_EQ(cp_getBadgeNumber(), 2);
}

TEST_F(Push, TheSameNotificationTwiceIsDroppedWithALogLine)
{
    cp_receivePush(payload("Once", 1), true);
    EXPECT_EQ(g_received["applicationState"], "active");
    cp_receivePush(payload("Once", 1), true);
    EXPECT_EQ(g_deliveries, 1);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("Double push!"), std::string::npos);
    cp_receivePush(payload("Twice", 1), false);
    EXPECT_EQ(g_deliveries, 2);
    EXPECT_EQ(g_received["applicationState"], "inactive");
}
