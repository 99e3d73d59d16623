// How the online menu takes the backend client's answers: in the order the client's worker gave
// them (its updates and the results of its requests come through one channel), each result only
// by the ticket the menu holds for it.
#include "../online/CannedHttpServer.h"
#include "offlineMenu.h"

#include "onlinemenu/OnlineMenu.h"

#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_time.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace {

bool sawLogOut(CannedHttpServer& server)
{
    for (const CannedHttpServer::Request& request : server.requests())
        if (request.head.find("/logout ") != std::string::npos)
            return true;
    return false;
}

} // namespace

// The friends list is read, then the session ends (here by a log-out the menu did not make):
// the player who left keeps no friends in the menu and none in the cache file.
TEST(OnlineMenuAnswerOrder, AFriendsListReadBeforeTheSessionEndedIsGoneWithTheSession)
{
    TempFolders folders;
    ::mkdir(folders.Save("backend").c_str(), 0700);
    writeTextFile(folders.Save("backend/session.json"), R"({"userID":"me","username":"ann","token":"r:0123456789"})");
    // One body serves every request: an open server of this version, and one friend.
    CannedHttpServer server({{200, R"({"ver":"2.7.3","open":"1","result":[{"id":"b1","username":"bob"}]})"}});
    auto service = std::make_shared<ParseOnlineService>(server.url() + "/parse", server.url() + "/status", "app",
                                                        "rest", "kelvador_hd", 2, 7, 3, folders.Save("backend"));
    setParseOnlineService(service);
    OnlineMenu& menu = getOnlineMenu();
    menu.Init();
    ASSERT_TRUE(service->isLoggedIn());

    menu.refreshFriends();
    service->logout();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!sawLogOut(server) && std::chrono::steady_clock::now() < until)
        cp_sleep(5);
    ASSERT_TRUE(sawLogOut(server));
    cp_sleep(300); // the worker posts LoggedOut once the server has answered
    // A frame's share each, as the scene takes them.
    for (int frame = 0; frame < 10; ++frame)
        menu.handleOnlineServiceUpdate();

    EXPECT_TRUE(menu.getFriendsList()->empty());
    EXPECT_NE(::access(OnlineMenu::friendsCachePath().c_str(), F_OK), 0) << "no friends cache is left behind";

    menu.Terminate();
    OnlineServiceManager::instance().stopService();
    OnlineServiceManager::instance().waitForStoppedServices();
    setParseOnlineService(nullptr);
}

TEST_F(OfflineOnlineMenu, AResultIsTakenOnlyByItsTicketAndOnlyOnce)
{
    menu.refreshFriends();
    const Ticket asked = menu.friendsTicket();
    ASSERT_TRUE(asked.isPending());
    const auto friends = [](const char* name) {
        return InternetFriendList{InternetFriend{std::string("id-") + name, name}};
    };

    // An answer to a request the menu does not hold a ticket for (an earlier scene's, say).
    menu.handleCommandResult(
        InternetMatchCommandResult(newCommandId(), InternetMatchMaker::GET_FRIENDS, true, friends("cy")));
    EXPECT_TRUE(menu.getFriendsList()->empty());
    EXPECT_TRUE(menu.friendsTicket().isPending());

    menu.handleCommandResult(
        InternetMatchCommandResult(asked.id(), InternetMatchMaker::GET_FRIENDS, true, friends("bob")));
    ASSERT_EQ(menu.getFriendsList()->size(), 1u);
    EXPECT_EQ(menu.getFriendsList()->front().playerName, "bob");
    EXPECT_FALSE(menu.friendsTicket().isPending()) << "the answer spends the ticket";

    // The same answer again is nobody's.
    menu.handleCommandResult(
        InternetMatchCommandResult(asked.id(), InternetMatchMaker::GET_FRIENDS, true, friends("dan")));
    EXPECT_EQ(menu.getFriendsList()->front().playerName, "bob");
}
