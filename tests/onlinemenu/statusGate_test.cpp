// The online menu's server status gate, on a backend client that reaches no server (the
// answers are handed to the gate directly): which answers let the held request go, and that a
// request that never goes out no longer counts as waiting.
#include "offlineMenu.h"

#include "support/BrowserStub.h"

#include <cstdlib>

namespace {

using StatusGate = OfflineOnlineMenu;

TEST_F(StatusGate, OnlyAWholeGoodAnswerSendsTheHeldRequest)
{
    struct Case {
        bool success;
        ServerStatus status;
        bool sent;
    };
    const Case cases[] = {
        {false, {}, false},
        {true, {{"ver", "2.8"}, {"open", "1"}}, false},
        {true, {{"ver", "2.7.3"}, {"open", "0"}}, false},
        {true, {{"open", "1"}}, false},
        {true, {{"ver", "2.7.3"}, {"open", "yes"}}, false},
        // A fault anywhere in the answer is found before anything is sent.
        {true, {{"ver", "2.7.3"}, {"open", "1"}, {"incTData", "x"}}, false},
        {true, {{"ver", "2.7.3"}, {"open", "1"}, {"incTData", "0"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.status.size() << " keys, open "
                                        << (c.status.count("open") ? c.status.at("open") : "-"));
        menu.Init();
        menu.refreshMatchList();
        ASSERT_TRUE(menu.isHoldingCommand());
        const CommandId listId = menu.matchListTicket().id();
        ASSERT_NE(listId, kNoCommandId);
        EXPECT_FALSE(menu.matchListReceived);
        menu.checkServerStatus(statusAnswer(c.success, c.status));
        EXPECT_FALSE(menu.isHoldingCommand());
        EXPECT_EQ(menu.serverAvailable, c.sent);
        EXPECT_EQ(menu.statusCheckTicket().id(), kNoCommandId);
        if (c.sent) {
            EXPECT_EQ(menu.matchListTicket().id(), listId) << "the answer to the sent request is awaited";
        } else {
            EXPECT_EQ(menu.matchListTicket().id(), kNoCommandId) << "nothing is awaited";
            EXPECT_TRUE(menu.matchListReceived) << "the list stops showing that it refreshes";
        }
    }
}

// A server that turns this version away offers the update page: the backend's when its
// settings name one, else the maker's; asked for this platform, and only over http or https.
TEST_F(StatusGate, UpdateNowOpensTheUpdatePageForThisPlatform)
{
    BrowserStub browser(folders);
    const ServerStatus tooOld = {{"ver", "2.8"}, {"open", "1"}};
    struct Case {
        const char* configured;
        const char* answer; // 1 Cancel, 2 Update Now
        std::string opened;
    };
    const Case cases[] = {
        {"", "2", "https://kelvador.example/update.html?platform=4\n"},
        {"https://host/update", "2", "https://host/update?platform=4\n"},
        {"http://host/get?os=linux#top", "2", "http://host/get?os=linux&platform=4#top\n"},
        {"file:///etc/passwd", "2", ""},
        {"", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configured) + " answered " + c.answer);
        if (*c.configured)
            setenv("KELVADOR_BACKEND_UPDATE_URL", c.configured, 1);
        else
            unsetenv("KELVADOR_BACKEND_UPDATE_URL");
        setenv("KELVADOR_BOX_ANSWER", c.answer, 1);
        menu.Init();
        menu.refreshMatchList();
        menu.checkServerStatus(statusAnswer(true, tooOld));
        EXPECT_EQ(browser.Take(), c.opened);
    }
    unsetenv("KELVADOR_BACKEND_UPDATE_URL");
    unsetenv("KELVADOR_BOX_ANSWER");
}

TEST_F(StatusGate, ARequestReplacedBeforeTheAnswerNoLongerWaits)
{
    menu.refreshMatchList();
    ASSERT_NE(menu.matchListTicket().id(), kNoCommandId);
    auto login = std::make_shared<OnlineServiceCommand>(OnlineServiceCommand::LOGIN,
                                                        LoginParams{"ann", "secret"});
    menu.submitAfterStatusCheck(login, nullptr);
    EXPECT_EQ(menu.matchListTicket().id(), kNoCommandId) << "the match list request was dropped unsent";
    menu.checkServerStatus(statusAnswer(true, {{"ver", "1"}, {"open", "0"}}));
    // With nothing waiting, a refresh asks again.
    menu.refreshMatchList();
    EXPECT_NE(menu.matchListTicket().id(), kNoCommandId);
    EXPECT_TRUE(menu.isHoldingCommand());
}

} // namespace
