// The online service of LAN play: match messages between two devices over ENet (reliable UDP,
// channel 0). One device hosts at an enet:// URL that LAN discovery advertises; the other
// joins it. One thread owns the ENet host for the service's whole life: it makes, services,
// restarts and destroys the host, and turns network events and received messages into updates.
// Every other thread talks to it through its command queue, so no thread ever waits for the host
// while a frame runs: hosting and joining are asked for and answered by updates, and only the
// worker's sends wait for the owner's word on whether the peers took the message.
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
#include <deque>
#include <future>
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
    // Game thread. Empty: a new URL of this device's address and a port a little above the
    // configured one. Answers the URL the match is to be hosted at (empty for a URL that is no
    // enet:// URL of an IPv4 address) at once; the owner makes the host once the service has
    // logged in (waiting up to a second for a log-in still under way) and logs what it could not.
    std::string hostMatch(const std::string& url) override;
    // Game thread. False for a service not logged in or a URL that names no IPv4 address;
    // otherwise the owner seeks the host, and a connection that cannot be made is answered by
    // Disconnected, as a lost one is.
    bool joinMatch(const std::string& url) override;
    std::string hostedUrl() override;
    std::string getCurrentMatchId() override;
    bool isRealtime() override { return true; }
    std::shared_ptr<const boost::property_tree::ptree> getPlayerMetadata(const std::string& peerId) override;
    // (peer id, metadata) by ascending peer id.
    std::vector<std::pair<std::string, std::shared_ptr<const boost::property_tree::ptree>>> getAllPlayerMetadata();

    // Any thread; the owner drops the host and its peers once it has run what was asked before.
    void disconnect();
    int32_t getPort() const { return port; }
    // One packet of the accepted peer with that id, as the service thread reads it: updates
    // posted, metadata stored. Whether the sender is to be disconnected (it left).
    bool dispatchPacket(uint32_t peerId, const uint8_t* bytes, size_t length);
    // The number of peers connected once the owner has run what was asked before (a host asked
    // for is up, or has failed, by then); waits for it.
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

    // What another thread asks of the host's owner; run in the order asked.
    struct HostCommand {
        enum Kind { HOST, JOIN, DISCONNECT, SEND, COUNT_PEERS };
        explicit HostCommand(Kind asked = DISCONNECT) : kind(asked) {}
        Kind kind;
        uint32_t address = 0;
        int32_t port = 0;
        std::shared_ptr<NetworkMessage> message; // SEND; JOIN: the joined message
        // SEND: the send result; COUNT_PEERS: the count; DISCONNECT: 0 once done, if waited for.
        std::shared_ptr<std::promise<int64_t>> answer;
        // HOST: until when a log-in still under way is waited for.
        std::chrono::steady_clock::time_point loginDeadline{};
    };
    // Queues the command, starting the owner on first use; a command that comes after the
    // owner has ended is answered as if there were no host.
    void post(HostCommand command);
    int64_t ask(HostCommand command);
    static void answer(const HostCommand& command, int64_t value);

    // The owner thread only, from here to answerStateRequests.
    void ownerLoop();
    // Runs the queued commands in order; a HOST waiting for the log-in stops the run.
    void runCommands();
    // False: the command must wait (a HOST before the log-in).
    bool runCommand(HostCommand& command);
    bool createHost(uint32_t address, int32_t port);
    bool createGuest(uint32_t address, int32_t port);
    void destroyHost();
    void serviceHost();
    void onConnect(ENetPeer* peer);
    void onDisconnect(ENetPeer* peer);
    void onReceive(ENetPeer* peer, ENetPacket* packet);
    int32_t sendToPeers(const NetworkMessage& message);
    void storeMetadata(uint32_t id, const NetworkMessage& message);
    void answerStateRequests();
    void sendTo(ENetPeer* peer, const NetworkMessage& message);
    const Peer* findPeer(const ENetPeer* peer) const;
    // An accepted peer at the new peer's address that has fallen silent, dropped to make room
    // for it; whether there was one.
    bool replaceSilentPeer(const ENetPeer* newPeer);
    void postUpdate(int32_t kind, const std::string& text);

    std::atomic<uint32_t> hostAddress{0};
    std::atomic<int32_t> port;
    const int32_t basePort;
    std::mutex urlLock;
    std::string hostedUrlText;

    // The owner's own: the host, its peers and what it was made for.
    ENetHost* enetHost = nullptr;
    bool hosting = false;
    std::shared_ptr<NetworkMessage> joinedMessage;
    // A host that failed is made again by the owner at this time (none: not to be made).
    std::optional<std::chrono::steady_clock::time_point> restartAt;
    std::vector<Peer> peers;
    std::set<uint32_t> readyPeers;
    LogBudget ignoredLines;

    std::mutex metadataLock;
    std::map<uint32_t, std::shared_ptr<const boost::property_tree::ptree>> peerMetadata;

    std::mutex commandLock;
    std::condition_variable commandCondition;
    std::deque<HostCommand> hostCommands; // commandLock held
    std::thread owner;                    // commandLock held to start it
    bool closing = false;                 // commandLock held: the owner ends, none starts again
    bool ownerEnded = false;              // commandLock held
    bool wake = false;                    // commandLock held: asked since the owner last looked
};
