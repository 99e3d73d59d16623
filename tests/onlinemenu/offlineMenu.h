// The online menu on a backend client that reaches no server: the scene starts logged out,
// and answers are handed to it directly.
#pragma once

#include "onlinemenu/OnlineMenu.h"

#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendService.h"
#include "online/service/OnlineServiceManager.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>

// Installs a ParseOnlineService as the shared backend and then starts the menu, so a test begins
// with both in place. A test makes the menu ask for something and hands it the result statusAnswer
// builds. TearDown ends the menu before the services.
class OfflineOnlineMenu : public testing::Test {
protected:
    void SetUp() override
    {
        service = std::make_shared<ParseOnlineService>("http://127.0.0.1:9/parse", "http://127.0.0.1:9", "app",
                                                       "rest", "kelvador_hd", 2, 7, 3, folders.Save("backend"));
        setParseOnlineService(service);
        menu.Init();
    }
    void TearDown() override
    {
        menu.Terminate();
        OnlineServiceManager::instance().stopService();
        // Waits while folders still exists, as the service was given a save path inside it.
        OnlineServiceManager::instance().waitForStoppedServices();
        setParseOnlineService(nullptr);
    }

    InternetMatchCommandResult statusAnswer(bool success, const ServerStatus& status) const
    {
        // The id is read at call time, so the status check must already be pending.
        return InternetMatchCommandResult(menu.statusCheckTicket().id(), InternetMatchMaker::GET_SERVER_STATUS, success, status);
    }

    TempFolders folders;
    std::shared_ptr<ParseOnlineService> service;
    OnlineMenu& menu = getOnlineMenu();
};
