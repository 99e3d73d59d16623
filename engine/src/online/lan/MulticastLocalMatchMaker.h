// The transport of LAN discovery: the six discovery datagrams as UDP datagrams to and from a
// multicast group. One socket, bound to the discovery port on every interface and joined to
// the group, sends (always to the group) and receives (from anyone); an I/O thread serves the
// receive and a one-second timer that repeats this device's announcements and pending
// invitation and restarts the socket when the network has fallen silent.
#pragma once

#include "online/lan/LocalMatchMaker.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class MulticastLocalMatchMaker : public LocalMatchMaker {
public:
    static constexpr const char* DEFAULT_GROUP = "239.250.0.1";
    static constexpr int32_t DEFAULT_PORT = 31217;
    static constexpr size_t DEFAULT_RECEIVE_BUFFER = 2048;
    static constexpr int MULTICAST_TTL = 31;
    // Invitations that one device keeps track of, which the lobby shows one at a time, oldest
    // first. An invitation is its sender's to a match: another sender who repeats the match's id
    // sends another invitation. Those waiting for the player's answer hold the table's places:
    // one not repeated within userTimeoutMs is forgotten, as is one whose match its sender
    // withdraws; a sender holds at most MAX_INVITES_PER_SENDER (its next ones are ignored until
    // older ones are forgotten or answered). A full table makes room from the senders holding the
    // most, never by the order of their addresses: first from an invitation not repeated within
    // overdueMs (the least repeated, then the one heard longest ago), else, for a sender holding
    // at least two fewer, from the newest; otherwise the newcomer is ignored, so that invitations
    // repeated faithfully keep their places. A refused invitation leaves its place and is
    // remembered among the refusals, however seldom it is repeated, until its sender withdraws
    // its match or MAX_REFUSALS later refusals have pushed it out (the one heard longest ago of
    // the senders holding the most refusals goes first): its repeats are answered with the
    // refusal, never shown again. Lines about received invitations are written from one budget.
    static constexpr size_t MAX_RECEIVED_INVITES = 64;
    static constexpr size_t MAX_INVITES_PER_SENDER = 4;
    static constexpr size_t MAX_REFUSALS = 1024;

    // A group text that is not an IPv4 address throws std::system_error.
    MulticastLocalMatchMaker(OnlineService* service, int32_t versionMajor, int32_t versionMinor, int32_t versionPatch,
                             const std::string& groupAddress, int32_t port, size_t receiveBufferSize);
    ~MulticastLocalMatchMaker() override;

    std::shared_ptr<LocalMatch> nextInvitation() override;
    bool holdsInvitation(const LocalMatch& invitation) override;
    void invite(const std::string& userId, const std::string& details) override;
    void withdrawMatch() override;
    void rejectInvite(const LocalMatch& invitation, const std::string& reason) override;
    bool announceUser(const std::string& what) override;
    bool sendWithdrawal(const std::string& what) override;

    // One received datagram, as the I/O thread hands it on; cut to the receive buffer's length.
    // Bad datagrams are logged and dropped.
    void handleDatagram(const std::string& text, const std::string& senderAddress);

    // Every table that keeps anything of an invitation received, how many entries each holds
    // and the most it holds: an invitation that ends leaves nothing behind in any of them. A
    // table added to what is kept of invitations belongs here.
    struct TableSize {
        const char* name;
        size_t entries;
        size_t bound;
    };
    std::vector<TableSize> invitationTables();
    // A full table's invitation not repeated for this long gives its place to a newcomer (the
    // inviter repeats every second).
    uint32_t overdueMs = 2000;

    // major.minor.patch: what hellos and invitations must carry to be heard.
    std::string versionText() const;
    std::string pendingInvite();

protected:
    void doStart() override;
    void doStop() override;

private:
    struct Io;
    // An invitation: its sender and its match id.
    using InviteKey = std::pair<std::string, std::string>;
    // All that is kept of an invitation waiting for an answer: forgetting it is erasing its
    // record (forgetInvitation).
    struct ReceivedInvite {
        std::string inviteId;
        uint32_t lastSeen = 0;
        uint64_t arrival = 0;
        // How often its sender repeated it since it was first heard.
        uint32_t repeats = 0;
        std::shared_ptr<LocalMatch> match;
    };
    using InviteTable = std::map<InviteKey, ReceivedInvite>;
    // All that is kept of a refused invitation: what its repeats are answered with, and what its
    // sender's withdrawal names.
    struct Refusal {
        std::string inviteId;
        std::string connect;
        std::string reason;
        uint32_t lastSeen = 0;
        uint64_t refusedAt = 0;
    };
    using RefusalTable = std::map<InviteKey, Refusal>;

    void openSocket(Io& io);
    // New I/O objects in place of the old ones, unless stopped meanwhile.
    void rebuild();
    void armReceive(Io& io);
    void armTimer(Io& io);
    void receiveHandler(Io& io, bool failed, size_t bytes);
    void receiveTimeout(Io& io, bool failed);
    void ioThreadWorker();
    void onInviteReceived(const std::string& userId, const std::string& inviteId,
                          const boost::property_tree::ptree& match, const std::string& senderAddress);
    // Room for one more invitation from the sender, made when needed (inviteLock held); false
    // when the sender holds its share already or the table keeps what it has.
    bool makeRoomForInvite(const std::string& sender, const std::string& inviteId, uint32_t now);
    // The invitation of a full table that gives its place to the sender's, if any (inviteLock
    // held).
    InviteTable::iterator roomFrom(const std::string& sender, uint32_t now);
    // Room for one more refusal, made when the refusals are full (inviteLock held).
    void makeRoomForRefusal(uint32_t now);
    // Throws std::system_error when the datagram cannot go out.
    void send(const std::string& datagram);
    // Logs a failure; answers whether it went out.
    bool trySend(const std::string& datagram);
    bool socketOpen();
    void sendHello(const std::string& name);
    // A device of another version says hello: logged once per user, never listed.
    void noteOtherVersion(const std::string& name, const std::string& id, const std::string& version,
                          const std::string& senderAddress);

    const int32_t versionMajor;
    const int32_t versionMinor;
    const int32_t versionPatch;
    const std::string groupAddress;
    const int32_t port;
    const size_t receiveBufferSize;
    std::vector<char> receiveBuffer;
    std::atomic<uint32_t> lastReceiveMs{0};

    std::mutex ioLock; // guards io: the game thread sends while the I/O thread rebuilds
    std::shared_ptr<Io> io;
    std::thread ioThread;

    // Under the match lock.
    std::string pendingInviteId;
    std::string pendingInviteDatagram;

    // Before the match table's lock (an invitation's match is forgotten with it).
    std::mutex inviteLock;
    // Forgets the invitation in every table that keeps anything of it (inviteLock held).
    InviteTable::iterator forgetInvitation(InviteTable::iterator invite);
    // Forgets the invitations that have gone quiet (inviteLock held).
    void forgetQuiet(uint32_t now);
    // Forgets the sender's invitations to the match at that URL, refused or not.
    void forgetInvitationsTo(const std::string& connect, const std::string& sender);
    uint64_t arrivals = 0;
    uint64_t refusalsMade = 0;
    LogBudget inviteLines;
    InviteTable receivedInvites;
    RefusalTable refusals;

    // The users of another version heard so far (I/O thread only), at most MAX_USERS.
    std::set<std::string> otherVersionUsers;

    static constexpr uint8_t tickSeconds = 1;
};
