// The online service of LAN play: match messages between two devices over ENet (reliable UDP,
// channel 0). One device hosts at an enet:// URL that LAN discovery advertises; the other
// joins it. One thread owns the ENet host for the service's whole life: it makes, services,
// restarts and destroys the host, and turns network events and received messages into updates.
// Every other thread talks to it through its command queue, so no thread ever waits for the host
// while a frame runs: hosting and joining are asked for and answered by updates, and only the
// worker's sends wait for the owner's word on whether the peers took the message.
//
// What a peer makes this device send in answer (the match state it asks for, the model the game
// answers a round it lacks with, the model a guest that joins again is sent) is sent by the
// network thread itself, never through the outbox: one answer waits at most, whatever was asked
// meanwhile, and it is the model as it stands when it goes, at a bounded rate and amount per
// match. A few bytes from a peer cannot make the device store, queue or send a whole model each.
//
// Only the peers the host accepted (at most getMaxPlayers - 1 of them) are dispatched; a peer
// beyond that is told so and disconnected, and packets of peers never accepted are dropped, as is
// whatever an accepted peer sends before its joined message.
// Once the match has begun, its seat is taken back only by the guest that began it, which shows
// a key it made itself. What a peer's messages make waits for the game within a bound: live aim
// beyond it is dropped, and a peer that fills it is let go. A datagram too long for ENet is
// dropped, never the host; a port held by another program is tried again until it is free; what
// a peer has not acknowledged goes again at a steady pace however much the link loses, and a peer
// that acknowledges nothing for some seconds is lost; and a device that leaves first delivers
// what it sent, within a bounded wait.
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
    // An empty hostMatch offers the match at one of this many ports from the configured one.
    static constexpr int32_t PORT_RANGE = 10;
    // ENet doubles a piece's wait for its acknowledgement with every loss. On a link that loses
    // a share of what it carries at random, a few losses of one piece in a row then hold the
    // match's ordered channel for seconds and leave the peers silent for so long that ENet gives
    // the peer up, though the link carries most of what is sent; a device that leaves just then
    // loses its last round, for nothing brings back the connection of a device that has left.
    // So what a peer has not acknowledged goes again at this steady pace for the connection's
    // whole life, and a peer is lost once it has acknowledged nothing for the time after (a cut
    // link), whatever it lost before: on a link that loses a third either way, that takes some
    // 25 losses in a row.
    static constexpr uint32_t RESEND_MS = 400;
    static constexpr uint32_t LOST_PEER_MS = 10000;
    // How long a device that leaves waits for its peers to acknowledge what it sent, resending
    // at the pace above.
    static constexpr std::chrono::milliseconds LEAVE_TIMEOUT{20000};
    // A host whose port is taken is tried again this often.
    static constexpr std::chrono::seconds HOST_RETRY_INTERVAL{1};
    // The port of a join URL that names an address alone.
    static constexpr int32_t ADHOC_PORT = 32227;
    // The member of a guest's joined metadata that holds its key to the match's seat.
    static constexpr const char* SEAT_KEY = "seat";
    // A peer that connects to a match under way shows the seat's key within this time.
    static constexpr std::chrono::seconds SEAT_TIMEOUT{5};
    // Player metadata longer than this is refused.
    static constexpr size_t MAX_METADATA_LENGTH = 4096;
    // An accepted peer not heard from for this long (ENet pings every half second) is taken
    // for dead: a new connection from its address takes its place in a full match.
    static constexpr uint32_t SILENT_PEER_MS = 2000;
    // A peer gets an answer at most this often, however often it asks, and at most this many
    // bytes of answers a second; the peers of a match get at most this many bytes of answers in
    // all, far more than two devices that miss each other's rounds on a bad link ever need.
    static constexpr std::chrono::milliseconds STATE_ANSWER_INTERVAL{250};
    static constexpr int64_t MAX_ANSWER_BYTES_PER_SECOND = 128 << 10;
    static constexpr int64_t MAX_ANSWER_BYTES_PER_MATCH = 2 << 20;
    // The updates made of peers' messages that may wait for the game, and their bytes: a peer
    // whose messages make more floods. Live aim beyond the first few waiting is dropped.
    static constexpr int64_t MAX_HELD_UPDATES = 1024;
    static constexpr int64_t MAX_HELD_BYTES = 4 << 20;
    static constexpr int64_t MAX_HELD_FOR_LIVE_AIM = 64;
    // Datagrams too long for ENet that one service turn drops before servicing the host.
    static constexpr int MAX_DROPPED_DATAGRAMS_PER_TURN = 256;

    ENetOnlineService(int32_t versionMajor, int32_t versionMinor, int32_t versionPatch, int32_t port,
                      int32_t maxPlayers);
    ~ENetOnlineService() override;

    std::string name() override { return "enet"; }
    std::string getPlayerName(const std::string& peerId) override;
    void setMatch(const InternetMatch& match) override;
    std::shared_ptr<InternetMatch> getCurrentMatch() override { return nullptr; }
    // Game thread. Empty: a new URL of this device's address and a port of the range above the
    // configured one that is free. Answers the URL the match is to be hosted at (empty for a URL
    // that is no enet:// URL of an IPv4 address) at once; the owner makes the host once the
    // service has logged in (waiting up to a second for a log-in still under way). A port held
    // by another program is tried again every second, and Disconnected with the URL tells the
    // game of the first failure. The URL already offered keeps the host that is up.
    std::string hostMatch(const std::string& url) override;
    // Game thread. False for a service not logged in or a URL that names no IPv4 address;
    // otherwise the owner seeks the host, and a connection that cannot be made is answered by
    // Disconnected, as a lost one is.
    bool joinMatch(const std::string& url) override;
    std::string hostedUrl() override;
    bool hostPortSought() override { return hostRetrying; }
    std::string getCurrentMatchId() override;
    bool isRealtime() override { return true; }
    // Game thread. Every seated peer is answered with the model, within the bounds above.
    void answerWithModel() override;
    void beginMatch() override;
    std::shared_ptr<const boost::property_tree::ptree> getPlayerMetadata(const std::string& peerId) override;
    // (peer id, metadata) by ascending peer id.
    std::vector<std::pair<std::string, std::shared_ptr<const boost::property_tree::ptree>>> getAllPlayerMetadata();

    // Any thread; the owner drops the host and its peers once it has run what was asked before.
    void disconnect();
    int32_t getPort() const { return port; }
    // One packet of the peer with that id, as the service thread reads it from an accepted peer:
    // updates posted, metadata stored. Whether the sender is to be disconnected (it left).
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
        // An answer with the model is owed: any number of requests in between get the one
        // answer, which waits until this time.
        bool stateRequested = false;
        std::chrono::steady_clock::time_point nextAnswer{};
        // Its joined or metadata message, and the game-started one, were announced.
        bool announced = false;
        // It said who it is (a joined message) on this connection: a host reads nothing else of
        // a peer before.
        bool joined = false;
        bool started = false;
        // It flooded or was refused, and is being disconnected: nothing more of it is read.
        bool letGo = false;
        // It takes part in the match: always, but for a peer that connects to a match under way
        // before it has shown the seat's key, which it must by the deadline.
        bool seated = true;
        std::chrono::steady_clock::time_point seatDeadline{};
    };
    // The updates made of peers' messages that the game has not let go yet; shared with the
    // updates, which count themselves out wherever they end.
    struct HeldUpdates {
        std::atomic<int64_t> count{0};
        std::atomic<int64_t> bytes{0};
    };

    // What another thread asks of the host's owner; run in the order asked.
    struct HostCommand {
        // HOST_AGAIN: the match offered again at its port, keeping a host that is up.
        // LOCK_SEAT: the match has begun; its guest alone takes its seat back.
        // ANSWER: the seated peers are owed the model. NEW_MATCH: answers are counted anew.
        enum Kind { HOST, HOST_AGAIN, JOIN, DISCONNECT, SEND, COUNT_PEERS, LOCK_SEAT, ANSWER, NEW_MATCH };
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
    void hostFailed();
    bool createGuest(uint32_t address, int32_t port);
    void destroyHost();
    void deliverAndLetPeersGo();
    void serviceHost();
    void dropOversizedDatagrams();
    void onConnect(ENetPeer* peer);
    void onDisconnect(ENetPeer* peer);
    void onReceive(ENetPeer* peer, ENetPacket* packet);
    bool roomForPacket(Peer& from, const uint8_t* bytes, size_t length);
    bool takeSeat(Peer& knocking, const uint8_t* bytes, size_t length);
    // A peer that showed another key hears that the match is left; one that showed none in time
    // is only disconnected.
    void refuseSeat(Peer& knocking, const char* why, bool sayLeft);
    void refuseSilentKnockers();
    void lockSeat();
    // A key nobody can guess: 128 bits of the system's random source.
    static std::string makeSeatKey();
    bool dispatch(Peer* from, uint32_t id, const uint8_t* bytes, size_t length);
    void deliver(OnlineServiceUpdate::Record record, size_t bytes);
    void deliverEvent(int32_t kind, uint32_t id, size_t bytes);
    int32_t sendToPeers(const NetworkMessage& message);
    void storeMetadata(uint32_t id, const NetworkMessage& message);
    void answerStateRequests();
    void sendTo(ENetPeer* peer, const NetworkMessage& message);
    Peer* findPeer(const ENetPeer* peer);
    // An accepted peer at the new peer's address that has fallen silent, dropped to make room
    // for it; whether there was one.
    bool replaceSilentPeer(const ENetPeer* newPeer);
    void postUpdate(int32_t kind, const std::string& text);
    int32_t freePortOfRange() const;

    std::atomic<uint32_t> hostAddress{0};
    std::atomic<int32_t> port;
    const int32_t basePort;
    // This device's key to the seat of a match it joins, the same for every connection.
    const std::string seatKey;
    std::mutex urlLock;
    std::string hostedUrlText;

    // The owner's own: the host, its peers and what it was made for.
    ENetHost* enetHost = nullptr;
    bool hosting = false;
    std::shared_ptr<NetworkMessage> joinedMessage;
    // A host that failed is made again by the owner at this time (none: not to be made).
    std::optional<std::chrono::steady_clock::time_point> restartAt;
    // The key of the seat of the match under way, which only its guest takes back; none before
    // the match begins.
    std::optional<std::string> lockedSeat;
    // The host could not be made since it was last asked for; the game has been told. Written
    // by the owner, read by the game.
    std::atomic<bool> hostRetrying{false};
    std::vector<Peer> peers;
    std::set<uint32_t> readyPeers;
    // The bytes of answers the peers of this match have had, whichever connection took them.
    int64_t answerBytes = 0;
    // Each its own, so that a flood of one kind of line leaves the others their say.
    LogBudget receiveLines;
    LogBudget ignoredLines;
    LogBudget failureLines;
    LogBudget messageLines{20};
    const std::shared_ptr<HeldUpdates> heldUpdates = std::make_shared<HeldUpdates>();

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
