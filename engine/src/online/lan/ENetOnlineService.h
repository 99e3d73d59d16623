// The online service of LAN play: match messages between two devices over ENet (reliable UDP,
// channel 0). One device hosts at an enet:// URL that LAN discovery advertises; the other
// joins it. A service thread runs the ENet host and turns network events and received
// messages into updates; sends run on the service's worker.
//
// A request for the match state is answered by the network thread itself, at a bounded rate per
// peer and never through the outbox: three bytes from a peer cannot make the device store or
// queue a whole model each.
//
// Only the peers the host accepted (at most getMaxPlayers - 1 of them) are dispatched; a peer
// beyond that is told so and disconnected, and packets of peers never accepted are dropped.
// URLs name IPv4 literals only: nothing is resolved.
#pragma once

#include "online/lan/LogBudget.h"
#include "online/service/OnlineService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetPacket ENetPacket;

// An enet:// URL's IPv4 address (network byte order) and port.
struct ENetAddressText {
    uint32_t address = 0;
    int32_t port = 0;
};
// "enet://a.b.c.d:port" with an IPv4 literal and a port of 1 to 65535; none otherwise.
std::optional<ENetAddressText> parseENetUrl(const std::string& url);

class ENetOnlineService : public OnlineService {
public:
    static constexpr int32_t DEFAULT_PORT = 32218;
    // The port of a join URL that names an address alone.
    static constexpr int32_t ADHOC_PORT = 32227;
    // Player metadata longer than this is refused.
    static constexpr size_t MAX_METADATA_LENGTH = 4096;
    // An accepted peer not heard from for this long (ENet pings every half second) is taken
    // for dead: a new connection from its address takes its place in a full match.
    static constexpr uint32_t SILENT_PEER_MS = 2000;
    // A peer gets the match state at most this often, however often it asks.
    static constexpr std::chrono::milliseconds STATE_ANSWER_INTERVAL{250};

    ENetOnlineService(int32_t versionMajor, int32_t versionMinor, int32_t versionPatch, int32_t port,
                      int32_t maxPlayers);
    ~ENetOnlineService() override;

    std::string name() override { return "enet"; }
    std::string getPlayerName(const std::string& peerId) override;
    void setMatch(const InternetMatch& match) override;
    std::shared_ptr<InternetMatch> getCurrentMatch() override { return nullptr; }
    // Empty: a new URL of this device's address and a port a little above the configured one.
    std::string hostMatch(const std::string& url) override;
    bool joinMatch(const std::string& url) override;
    std::string hostedUrl() override;
    std::string getCurrentMatchId() override;
    bool isRealtime() override { return true; }
    std::shared_ptr<const boost::property_tree::ptree> getPlayerMetadata(const std::string& peerId) override;
    // (peer id, metadata) by ascending peer id.
    std::vector<std::pair<std::string, std::shared_ptr<const boost::property_tree::ptree>>> getAllPlayerMetadata();

    void disconnect();
    int32_t getPort() const { return port; }
    // One packet of the accepted peer with that id, as the service thread reads it: updates
    // posted, metadata stored. Whether the sender is to be disconnected (it left).
    bool dispatchPacket(uint32_t peerId, const uint8_t* bytes, size_t length);
    // The number of peers connected now.
    size_t connectedPeers();

protected:
    int32_t doSendMessage(std::shared_ptr<NetworkMessage> message) override;
    void doLeaveMatch() override;
    std::string doLogin(const std::string& username, const std::string& password) override;
    void stop() override;
    void doLogout() override {}
    void doStartGame() override;

private:
    struct Peer {
        ENetPeer* peer = nullptr;
        uint32_t id = 0;
        // A request for the match state that has not been answered yet: any number of requests
        // in between get the one answer.
        bool stateRequested = false;
        std::chrono::steady_clock::time_point lastStateAnswer{};
    };

    bool host(uint32_t address, int32_t port);
    bool join(uint32_t address, const std::string& metadata, int32_t port);
    void startServiceThread(std::shared_ptr<NetworkMessage> connectMessage); // serviceMutex held
    void serviceThreadWorker(uint64_t generation, std::shared_ptr<NetworkMessage> connectMessage);
    void onConnect(ENetPeer* peer, const std::shared_ptr<NetworkMessage>& connectMessage);
    void onDisconnect(ENetPeer* peer);
    void onReceive(ENetPeer* peer, ENetPacket* packet);
    void storeMetadata(uint32_t id, const NetworkMessage& message);
    // Answers the peers' state requests that are due (serviceMutex held).
    void answerStateRequests();
    void sendTo(ENetPeer* peer, const NetworkMessage& message);
    const Peer* findPeer(const ENetPeer* peer) const;
    // An accepted peer at the new peer's address that has fallen silent, dropped to make room
    // for it; whether there was one (serviceMutex held).
    bool replaceSilentPeer(const ENetPeer* newPeer);
    void postUpdate(int32_t kind, const std::string& text);
    // serviceMutex taken after the pause handshake.
    std::unique_lock<std::mutex> pauseService();
    void joinOldThread();

    std::atomic<uint32_t> hostAddress{0};
    std::atomic<int32_t> port;
    const int32_t basePort;
    std::mutex urlLock;
    std::string hostedUrlText;

    ENetHost* enetHost = nullptr;
    std::vector<Peer> peers;
    std::set<uint32_t> readyPeers;
    LogBudget ignoredLines;
    std::mutex metadataLock;
    std::map<uint32_t, std::shared_ptr<const boost::property_tree::ptree>> peerMetadata;

    std::mutex serviceMutex;
    std::atomic<int32_t> pauseRequests{0};
    std::condition_variable pauseCondition;
    std::thread serviceThread;
    std::vector<std::thread> oldThreads; // serviceMutex held
    std::atomic<bool> serviceThreadStarted{false};
    // Set by the destructor: no host is made again, not even by a network thread that lost its own.
    std::atomic<bool> closing{false};
    // A service thread ends once the generation moved on: it never services a newer host.
    std::atomic<uint64_t> generation{0};
};
