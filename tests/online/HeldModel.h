// A match model whose player metadata answers only when the test lets it: the owner of an ENet
// host asks for it when a peer connects, so a test can hold that thread busy for as long as it
// needs (at most five seconds, so that a failing test still ends).
#pragma once

#include "TestService.h"

#include "online/messages/NetworkMessage.h"
#include "online/netmodel/NetworkModel.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class HeldModel : public NetworkModel {
public:
    std::shared_ptr<NetworkMessage> toNetworkMessage() override
    {
        return textMessage("model", NetworkMessage::ADVANCE_GAME_STATE_MESSAGE);
    }
    void FromNetworkMessage(const NetworkMessage&) override {}
    std::string getLocalPlayerMetadata() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        condition.notify_all();
        condition.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
        return R"({"name":"HOST"})";
    }
    std::string getLocalPlayerName() override { return "HOST"; }
    int32_t getMaxMessageSize() override { return 18632; }
    void setCurrentSeed(uint32_t) override {}

    // Whether a thread is (or was) held within the time.
    bool awaitHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return condition.wait_for(lock, std::chrono::seconds(10), [this] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(mutex);
        released = true;
        condition.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool entered = false;
    bool released = false;
};
