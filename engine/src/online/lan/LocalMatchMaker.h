// Match discovery on the local network, the half that does not depend on the transport: the
// local user's identity and announcements, the match this device hosts, the users and matches
// other devices announce, the texts of the six discovery datagrams, and the channel of updates
// that the LAN lobby polls. A transport (MulticastLocalMatchMaker) sends and receives the
// datagrams and calls back the table operations.
//
// Locks: the match lock before the run lock (hostMatch starts the transport); the run lock
// before the table locks, and a transport's table of invitations before the match table (an
// invitation's match is forgotten with it); the user lock and the match lock are never held
// together; the post lock, then the channel's lock, are taken last. Only the game thread calls
// the public operations.
#pragma once

#include "online/channel/NoWaitConsumerChannel.h"
#include "online/lan/LocalMatch.h"
#include "online/lan/LogBudget.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class OnlineService;
struct InternetFriend;

// The lobby's notice of a change to a match; the match is a copy of its own.
struct MatchUpdate {
    enum Kind : int32_t { NEW = 0, UPDATE = 1, DELETE = 2, INVITE_RECEIVED = 3, INVITE_ACCEPTED = 4, INVITE_REJECTED = 5 };
    static constexpr int32_t KIND_COUNT = 6;
    int32_t kind = NEW;
    std::shared_ptr<LocalMatch> match;
};

class LocalMatchMaker {
public:
    // Hostile networks can announce without end. Beyond MAX_MATCHES new matches are ignored;
    // the user table makes room by age and by sender: a user not heard within userTimeoutMs goes
    // first, a sender never holds more than MAX_USERS_PER_SENDER entries (its own oldest makes
    // room for its next), and a full table makes room from the sender holding the most.
    static constexpr size_t MAX_USERS = 64;
    static constexpr size_t MAX_USERS_PER_SENDER = 4;
    static constexpr size_t MAX_MATCHES = 32;
    // The lobby takes one update a frame, and lists matches, users and invitations from the
    // tables, not from the updates: at most this many wait in all. An invitation received, or
    // an answer to this device's invitation, folds into the one of its kind that waits (the
    // newest in the older one's place); news of other devices' matches (new, changed, withdrawn)
    // beyond the bound is dropped, and the others push out the oldest news.
    static constexpr int64_t MAX_WAITING_UPDATES = 64;

    explicit LocalMatchMaker(OnlineService* service);
    LocalMatchMaker(const LocalMatchMaker&) = delete;
    LocalMatchMaker& operator=(const LocalMatchMaker&) = delete;
    virtual ~LocalMatchMaker();

    // The identifier under which this process announces its user, made once per process.
    static std::string localUserId();

    void start();
    void stop();
    bool isRunning() const { return running; }
    bool isHosting() const { return hosting; }
    // Makes the description the hosted match (posting DELETE for a replaced one, then NEW).
    // A text that does not parse throws boost::property_tree::ptree_error.
    std::shared_ptr<LocalMatch> hostMatch(const std::string& json);
    // "username" or "match".
    bool announce(const std::string& what);
    // "username", "match" or the empty text for both.
    bool withdraw(const std::string& what);
    // The users heard within userTimeoutMs, by id.
    std::shared_ptr<std::list<InternetFriend>> getUsers();

    // The oldest invitation received that is still repeated and was not refused, or none; and
    // whether that invitation (its sender's, to its match) still waits for an answer (not
    // forgotten, withdrawn, refused or made room for). Game thread.
    virtual std::shared_ptr<LocalMatch> nextInvitation() = 0;
    virtual bool holdsInvitation(const LocalMatch& invitation) = 0;

    // Transport operations.
    virtual void invite(const std::string& userId, const std::string& details) = 0;
    virtual void withdrawMatch() = 0;
    // Refuses an invitation nextInvitation gave (its sender's, to its match).
    virtual void rejectInvite(const LocalMatch& invitation, const std::string& reason) = 0;
    virtual bool announceUser(const std::string& what) = 0;
    virtual bool sendWithdrawal(const std::string& what) = 0;

    // Called by the transport as datagrams arrive. True when the match was new.
    bool onMatchAdvertised(const LocalMatch& match);
    void onMatchWithdrawn(const std::string& connectUrl);
    // A time of uint64_t(-1) means now. The address is the datagram's, as the transport writes
    // it ("group -> sender"); its sender part is what the table is shared by.
    void onUserSeen(const std::string& name, const std::string& id, uint64_t time, const std::string& address);
    // Posts the kind with a copy of the hosted match; nothing without one.
    void postMatchUpdate(int32_t kind);
    void postMatchUpdate(int32_t kind, const LocalMatch& match);

    static std::string makeConnectDatagram(const LocalMatch& match, int32_t reason);
    static std::string makeHelloDatagram(int32_t major, int32_t minor, int32_t patch, const std::string& username,
                                         const std::string& userId);
    static std::string makeInviteDatagram(int32_t major, int32_t minor, int32_t patch, const std::string& userId,
                                          const std::string& matchJson, const std::string& inviteId);
    static std::string makeInviteAcceptedDatagram(const std::string& inviteId);
    static std::string makeInviteRejectedDatagram(const std::string& inviteId, const std::string& reason);

    NoWaitConsumerChannel<MatchUpdate> updates;
    // Updates of the channel the lobby has not let go yet.
    int64_t waitingUpdates() const { return *waiting; }

    uint32_t userTimeoutMs = 10000;

    // The sender part of a transport's address text ("group -> sender"), the whole text when it
    // has none.
    static std::string senderOf(const std::string& address);

protected:
    // Lines about datagrams that were ignored or made room for others.
    LogBudget ignoredLines;
    // Shared with the updates, which count themselves out wherever they end.
    const std::shared_ptr<std::atomic<int64_t>> waiting = std::make_shared<std::atomic<int64_t>>(0);

    virtual void doStart() = 0;
    virtual void doStop() = 0;

    // The match lock guards these four and the transport's pending invitation. Recursive:
    // hostMatch holds it while a first start drops the previous hosted match.
    std::recursive_mutex matchLock;
    std::shared_ptr<LocalMatch> currentMatch;
    std::atomic<bool> hosting{false};
    std::atomic<bool> matchAnnounced{false};
    std::string currentMatchJson;

    // The user lock guards these two and the sending of hellos.
    std::mutex userLock;
    std::string username;
    std::atomic<bool> userAnnounced{false};

    OnlineService* const service;
    std::atomic<bool> running{false};

    // The hosted match's id and URL as the receive path sees them (own datagrams come back).
    std::string hostedMatchId();
    std::string hostedConnect();
    // Whenever currentMatch changes (match lock held).
    void setOwn(const std::shared_ptr<LocalMatch>& match);
    // Forgets the match when the table holds it at its URL (posting DELETE): the match an
    // invitation brought goes with the invitation.
    void forgetMatch(const LocalMatch& match);
    // The matches of other devices the table holds.
    size_t matchesHeld();

private:
    struct UserEntry {
        std::string name;
        std::string sender;
        uint64_t lastSeen = 0;
    };

    void clearTables();
    // NEW, UPDATE or DELETE.
    static bool isNews(int32_t kind);
    // Room for one more user from the sender (userTableLock held); whether someone had to go.
    bool makeRoomForUser(const std::string& sender, uint32_t now);

    // Held while an update is posted, so that the count of those waiting and the channel agree.
    std::mutex postLock;
    std::mutex runLock;
    std::mutex matchTableLock;
    std::map<std::string, LocalMatch> matches;
    std::mutex userTableLock;
    std::map<std::string, UserEntry> users;
    // A copy of the hosted match's id and URL for the transport's thread.
    std::mutex ownLock;
    std::string ownMatchId;
    std::string ownConnect;
};
