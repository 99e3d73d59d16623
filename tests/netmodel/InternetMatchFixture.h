// A seeded match played as an Internet match: the game's backend client is the active online
// service, logged in from a stored session as user "u1" of a server that is never reached (every
// request fails at once) or of a canned one, and the test hands it the match being played.
#pragma once

#include "LanMatchFixture.h"

#include "online/backend/ParseOnlineService.h"
#include "online/channel/OnlineServiceUpdate.h"
#include "online/internetmatch/InternetMatch.h"
#include "online/service/OnlineServiceManager.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

class InternetMatchTest : public LanMatchTest {
protected:
    std::shared_ptr<ParseOnlineService> backend;

    // server: the address of a server that answers, in place of one that is never reached.
    void UseBackend(const std::string& userId = "u1", const std::string& server = "http://127.0.0.1:1")
    {
        std::filesystem::create_directories(folders.Save("backend"));
        writeTextFile(folders.Save("backend/session.json"),
                      "{\"userID\": \"" + userId + "\", \"username\": \"ann\", \"token\": \"r:t1\"}\n");
        backend = std::make_shared<ParseOnlineService>(server + "/parse", server + "/status", "app", "rest",
                                                       "kelvador", 1, 0, 0, folders.Save("backend"));
        OnlineServiceManager::instance().setService(backend);
        setGameMode(GAME_MODE_INTERNET);
    }
    void TearDown() override
    {
        getGame().Terminate();
        OnlineServiceManager::instance().stopService();
        backend.reset();
        OnlineServiceManager::instance().waitForStoppedServices();
        LanMatchTest::TearDown();
    }

    // The client takes a match on its worker, which tells so; the game reads it from there.
    // Updates before that one are dropped.
    bool EnterMatch(const InternetMatch& match) const
    {
        backend->setMatch(match);
        return WaitFor([&] {
            for (auto update = backend->updates.poll(); update; update = backend->updates.poll()) {
                const auto set = update->match();
                if (update->getKind() == OnlineServiceUpdate::MatchSet && set && set->id == match.id &&
                    set->latestStateId == match.latestStateId)
                    return true;
            }
            return false;
        });
    }
    bool EnterMatch(const std::string& id) const
    {
        InternetMatch match;
        match.id = id;
        return EnterMatch(match);
    }

    // Polls for up to five seconds of wall time.
    template <typename Test>
    static bool WaitFor(Test test)
    {
        for (int wait = 0; wait < 500; ++wait) {
            if (test())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return test();
    }
};
