// A back end for the tests of the online service: it records what the worker asks of it, in
// order, and answers messages as a test scripts it. Sends can be held at a gate, so a test
// can look at the service while its worker is busy.
#pragma once

#include "online/internetmatch/InternetMatch.h"
#include "online/messages/NetworkMessage.h"
#include "online/service/OnlineService.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestService : public OnlineService {
public:
    explicit TestService(std::string serviceName = "test") : OnlineService(2, 7, 3, 2), serviceName(std::move(serviceName)) {}
    ~TestService() override { stopWorker(); }

    // The answer to each message; SEND_OK when unset. Runs on the worker.
    std::function<int32_t(const NetworkMessage&)> answer;
    // The error of the next logins, empty for success; the e-mail the back end learns.
    std::string loginError;
    std::string loginEmail;

    // Sends wait here while the gate is closed.
    void closeGate();
    void openGate();

    // What the worker asked, in order: "send <payload text>", "match <id>", "leave", "start",
    // "login <name>", "logout", "stop".
    std::vector<std::string> events();
    std::vector<std::shared_ptr<NetworkMessage>> sentMessages();
    std::vector<std::shared_ptr<InternetMatch>> matchesSet();
    int sendAttempts();
    // Waits (at most 20 s) until the predicate holds for the events; false on time-out.
    bool waitForEvents(const std::function<bool(const std::vector<std::string>&)>& holds);
    bool waitForSendAttempts(int count);
    // Waits (at most 20 s) until `count` messages were sent and recorded: an attempt is counted
    // before the gate, so it says nothing of what sentMessages() holds yet.
    bool waitForSent(size_t count);

    std::string name() override { return serviceName; }
    std::string getPlayerName(const std::string&) override { return ""; }
    std::shared_ptr<InternetMatch> getCurrentMatch() override;
    std::string getCurrentMatchId() override;
    bool isRealtime() override { return false; }
    std::shared_ptr<const boost::property_tree::ptree> getPlayerMetadata(const std::string&) override { return nullptr; }

    using OnlineService::enqueueCommand;

    // Opens the gate and waits for the worker to end. A subclass calls it first in its own
    // destructor: the worker calls virtual functions, and each destructor that ends changes
    // the object's type under it.
    void stopWorker()
    {
        openGate();
        shutdownWorker();
    }

protected:
    int32_t doSendMessage(std::shared_ptr<NetworkMessage> message) override;
    void doSetCurrentMatch(const InternetMatch& match) override;
    void doLeaveMatch() override;
    std::string doLogin(const std::string& user, const std::string& password) override;
    void stop() override;
    void doLogout() override;
    void doStartGame() override;

private:
    void record(const std::string& event);

    const std::string serviceName;
    std::mutex mutex;
    std::condition_variable changed;
    bool gateOpen = true;
    int attempts = 0;
    std::vector<std::string> log;
    std::vector<std::shared_ptr<NetworkMessage>> sent;
    std::vector<std::shared_ptr<InternetMatch>> matches;
    std::shared_ptr<InternetMatch> current;
};

// A text message of type 13, for tests that send several and tell them apart.
std::shared_ptr<NetworkMessage> textMessage(const std::string& text, uint8_t type = NetworkMessage::GAME_DATA_MESSAGE);
std::string payloadText(const NetworkMessage& message);

// Polls the condition every millisecond until it holds (at most 20 s); false on time-out.
bool waitUntil(const std::function<bool()>& holds);

// Polls the service's update channel until `count` updates arrived (at most 20 s).
std::vector<std::shared_ptr<OnlineServiceUpdate>> pollUpdates(OnlineService& service, size_t count);
// Every update that arrives within the given time.
std::vector<std::shared_ptr<OnlineServiceUpdate>> pollUpdatesFor(OnlineService& service, std::chrono::milliseconds time);
