/*
 * Carries the discovery datagrams over one UDP socket and keeps the tables of invitations received
 * and refused. doStart builds an Io and starts a thread that runs its context; datagrams pass from
 * receiveHandler to handleDatagram and on to the tables, while a timer repeats what is announced.
 * An exception that leaves the timer's handler ends the run, and the thread then builds a new Io.
 * The I/O lock guards which Io is current, the invitation lock both tables, and the match lock the
 * invitation this device has sent.
 */
#include "MulticastLocalMatchMaker.h"

#include "online/service/OnlineService.h"
#include "platform/cp_log.h"
#include "platform/cp_thread.h"
#include "platform/cp_time.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace asio = boost::asio;
namespace pt = boost::property_tree;
using udp = asio::ip::udp;

namespace {

// Ids and names in hellos and invitations; longer ones make the datagram unreadable.
constexpr size_t kMaxIdLength = 64;

// A null fallback makes the key required: get then throws a ptree_error when it is missing, as the
// length check does when the text is too long, and handleDatagram discards the datagram. Only
// "username" has the match text limit; other keys have 64.
std::string boundedText(const pt::ptree& tree, const char* key, const char* fallback)
{
    std::string text = fallback ? tree.get<std::string>(key, fallback) : tree.get<std::string>(key);
    if (text.size() > (std::string_view(key) == "username" ? LocalMatch::MAX_TEXT_LENGTH : kMaxIdLength))
        throw pt::ptree_error(std::string(key) + " too long");
    return text;
}

} // namespace

// All that is replaced together when the socket fails. The context comes first because members are
// destroyed in reverse order, and the socket and the timer must end before the context they use.
// The sender is written by each receive, so it has to live as long as the receive is pending.
struct MulticastLocalMatchMaker::Io {
    asio::io_context context;
    udp::socket socket{context};
    asio::steady_timer timer{context};
    udp::endpoint sender;
    udp::endpoint group;
};

MulticastLocalMatchMaker::MulticastLocalMatchMaker(OnlineService* service, int32_t versionMajor, int32_t versionMinor,
                                                   int32_t versionPatch, const std::string& groupAddress, int32_t port,
                                                   size_t receiveBufferSize)
    : LocalMatchMaker(service), versionMajor(versionMajor), versionMinor(versionMinor), versionPatch(versionPatch),
      groupAddress(groupAddress), port(port), receiveBufferSize(receiveBufferSize), receiveBuffer(receiveBufferSize)
{
    boost::system::error_code error;
    // Parsed only to reject a bad address at construction, where the caller can see the error;
    // openSocket parses the same text later, where errors are just logged.
    asio::ip::make_address_v4(groupAddress, error);
    if (error)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "group address " + groupAddress);
    cp_log("MulticastLocalMatchMaker()\n");
}

MulticastLocalMatchMaker::~MulticastLocalMatchMaker()
{
    cp_log("~MulticastLocalMatchMaker() begin\n");
    stop();
    // stop does nothing when the matchmaker is not running, so doStop is called once more to make
    // sure no thread is left joinable, which would end the program when ioThread is destroyed. Its
    // steps test what is still there and can be repeated.
    doStop();
    cp_log("~MulticastLocalMatchMaker() end\n");
}

std::string MulticastLocalMatchMaker::versionText() const
{
    return std::to_string(versionMajor) + "." + std::to_string(versionMinor) + "." + std::to_string(versionPatch);
}

std::string MulticastLocalMatchMaker::pendingInvite()
{
    std::lock_guard<std::recursive_mutex> guard(matchLock);
    return pendingInviteId;
}

void MulticastLocalMatchMaker::openSocket(Io& next)
{
    const auto any = udp::endpoint(asio::ip::address_v4::any(), uint16_t(port));
    next.sender = any;
    next.socket.open(any.protocol());
    // Has to be set between open and bind: it lets several sockets on one device share the port,
    // and bind would otherwise fail for the second.
    next.socket.set_option(asio::socket_base::reuse_address(true));
    next.socket.bind(any);
    const auto group = asio::ip::make_address_v4(groupAddress);
    // The broadcast address is not a group that can be joined. It needs the broadcast option
    // instead, without which the system refuses to send to it.
    if (group == asio::ip::address_v4::broadcast()) {
        next.group = udp::endpoint(group, uint16_t(port));
        next.socket.set_option(asio::socket_base::broadcast(true));
    } else {
        next.group = udp::endpoint(group, uint16_t(port));
        boost::system::error_code error;
        next.socket.set_option(asio::ip::multicast::join_group(group), error);
        if (error) {
            cp_log("MutlicastLocalMatchMaker: socket unable to join multicast group\n");
            throw boost::system::system_error(error);
        }
    }
    boost::system::error_code error;
    next.socket.set_option(asio::ip::multicast::hops(MULTICAST_TTL), error);
    if (error) {
        cp_log("MutlicastLocalMatchMaker: socket unable to set ttl\n");
        throw boost::system::system_error(error);
    }
}

void MulticastLocalMatchMaker::doStart()
{
    cp_log("MutlicastLocalMatchMaker: doStart()\n");
    // Comes before the thread starts, because ioThreadWorker returns at once when it finds no Io.
    rebuild();
    // Without its thread nothing is sent or heard; the next start tries again.
    if (!ioThread.joinable())
        cp_startThread(ioThread, "local match maker thread", [this] { ioThreadWorker(); });
    cp_log("MutlicastLocalMatchMaker: doStart() finished\n");
}

void MulticastLocalMatchMaker::rebuild()
{
    auto next = std::make_shared<Io>();
    bool opened = false;
    // A socket that cannot be opened does not end the start. The timer is still armed, and while a
    // user or a match is announced the next tick's send throws, which brings the thread back here
    // for another try.
    try {
        openSocket(*next);
        opened = true;
    } catch (const std::exception& error) {
        cp_log("MutlicastLocalMatchMaker: ERROR - %s\n", error.what());
    }
    // Declared outside the block so that the replaced Io is destroyed after the I/O lock is
    // released.
    std::shared_ptr<Io> old;
    {
        std::lock_guard<std::mutex> guard(ioLock);
        // Tested under the lock that doStop takes after running was cleared: either this sees the
        // stop and installs nothing, or doStop finds the new Io and stops it.
        if (!running)
            return;
        if (opened)
            armReceive(*next);
        armTimer(*next);
        old = std::exchange(io, next);
        // Gives the new socket a full period of silence. With the old stamp left in place, the
        // next tick could find the timeout already passed and throw the new socket away too.
        lastReceiveMs = cp_getMilliseconds();
    }
    // The old objects' context no longer runs: freeing it drops its pending handlers.
}

// One receive is pending at a time, since receiveBuffer and the sender are overwritten by the
// next. The handler keeps a plain reference to the Io: that holds because the thread keeps the Io
// alive while its context runs, and pending handlers are dropped with the context.
void MulticastLocalMatchMaker::armReceive(Io& current)
{
    current.socket.async_receive_from(asio::buffer(receiveBuffer.data(), receiveBufferSize), current.sender,
                                      [this, &current](const boost::system::error_code& error, size_t bytes) {
                                          receiveHandler(current, bool(error), bytes);
                                      });
}

void MulticastLocalMatchMaker::armTimer(Io& current)
{
    current.timer.expires_after(std::chrono::seconds(tickSeconds));
    current.timer.async_wait(
        [this, &current](const boost::system::error_code& error) { receiveTimeout(current, bool(error)); });
}

void MulticastLocalMatchMaker::ioThreadWorker()
{
    for (;;) {
        std::shared_ptr<Io> current;
        {
            std::lock_guard<std::mutex> guard(ioLock);
            if (!running || !io)
                return;
            current = io;
            // A context that was stopped or ran out of work returns from run at once until it is
            // restarted. This happens under the I/O lock together with the test of running;
            // otherwise a restart could undo the stop from doStop, and its join would wait for
            // ever.
            current->context.restart();
        }
        try {
            current->context.run();
            if (!running)
                return;
            // Out of work while running: the socket and the timer both failed.
            throw std::runtime_error("out of work");
        } catch (const std::exception& error) {
            cp_log("MulticastLocalMatchMaker: ioService failed: %s\n", error.what());
            // Lets go of the failed Io before rebuild, so that the exchange there releases the
            // last reference and frees the socket. The pause keeps a lasting failure from turning
            // this loop into a busy one.
            current.reset();
            cp_sleep(100);
            if (!running)
                return;
            cp_log("MutlicastLocalMatchMaker: doStart()\n");
            rebuild();
        }
    }
}

void MulticastLocalMatchMaker::receiveHandler(Io& current, bool failed, size_t bytes)
{
    if (!failed && bytes > 0) {
        lastReceiveMs = cp_getMilliseconds();
        boost::system::error_code ignored;
        const std::string address =
            current.group.address().to_string(ignored) + " -> " + current.sender.address().to_string(ignored);
        // The datagram is handled before the next receive is armed, so the buffer and the sender
        // stay unchanged while they are read. A failed receive is skipped and armed again, without
        // a rebuild.
        handleDatagram(std::string(receiveBuffer.data(), std::min(bytes, receiveBufferSize)), address);
    }
    if (running && current.socket.is_open())
        armReceive(current);
}

void MulticastLocalMatchMaker::receiveTimeout(Io& current, bool failed)
{
    if (!running)
        return;
    // The sends below use send, not trySend, on purpose: what they throw leaves context.run and
    // makes the thread replace the socket. The pending invitation is repeated only while a match
    // is hosted, and until an answer clears its id.
    if (!failed) {
        if (hosting) {
            std::lock_guard<std::recursive_mutex> guard(matchLock);
            if (matchAnnounced && !currentMatchJson.empty())
                send(currentMatchJson);
            if (!pendingInviteId.empty())
                send(pendingInviteDatagram);
        }
        if (userAnnounced) {
            std::lock_guard<std::mutex> guard(userLock);
            send(makeHelloDatagram(versionMajor, versionMinor, versionPatch, username, localUserId()));
        }
        // A device that announces hears its own datagrams too, so silence beyond userTimeoutMs
        // (10001 ms with the default of 10000) means the socket no longer receives, not that
        // nobody else is there. Throwing skips armTimer, which is right because the new Io brings
        // its own timer.
        if ((matchAnnounced || userAnnounced) && cp_getMilliseconds() - lastReceiveMs > userTimeoutMs)
            throw std::runtime_error("Multicast packet recieve timeout.");
    }
    armTimer(current);
}

void MulticastLocalMatchMaker::noteOtherVersion(const std::string& name, const std::string& id,
                                                const std::string& version, const std::string& senderAddress)
{
    // Hellos are repeated on every tick, so each id gets one line. Once the set holds MAX_USERS
    // ids, further ones get none, which limits both the set and the log.
    if (otherVersionUsers.size() >= MAX_USERS || !otherVersionUsers.insert(id).second)
        return;
    cp_log("MM: version mismatch: %s -> %s (%s) is version %s, this one %s; not listed\n", id.c_str(), name.c_str(),
           senderAddress.c_str(), version.c_str(), versionText().c_str());
}

// Runs on the I/O thread. Nothing may escape from here: an exception would leave context.run, and
// one unreadable datagram would cost the socket. A missing or unreadable type becomes -1 and is
// ignored.
void MulticastLocalMatchMaker::handleDatagram(const std::string& received, const std::string& senderAddress)
{
    const std::string text = received.substr(0, receiveBufferSize);
    try {
        std::istringstream in(text);
        pt::ptree tree;
        pt::read_json(in, tree);
        switch (tree.get<int>("type", -1)) {
        case 1:
            onMatchAdvertised(LocalMatch(tree));
            break;
        case 2: {
            const std::string connect = boundedText(tree, "connect", nullptr);
            onMatchWithdrawn(connect);
            // The match was already taken from the table above, so dropping the invitations does
            // not post a second DELETE for it. Only invitations from the datagram's own sender go.
            forgetInvitationsTo(connect, senderOf(senderAddress));
            break;
        }
        case 3: {
            const std::string name = boundedText(tree, "username", "");
            const std::string id = boundedText(tree, "id", nullptr);
            const std::string version = boundedText(tree, "version", "0");
            if (id == localUserId())
                break;
            // A hello without a version counts as "0", which cannot equal a text of three parts,
            // so its user is noted as another version's and not listed.
            if (version != versionText()) {
                noteOtherVersion(name, id, version, senderAddress);
                break;
            }
            onUserSeen(name, id, uint64_t(-1), senderAddress);
            break;
        }
        case 4: {
            const std::string userId = boundedText(tree, "userId", nullptr);
            const std::string inviteId = boundedText(tree, "inviteId", nullptr);
            const std::string version = boundedText(tree, "version", "0");
            // Invitations for other users are heard too: a stranger can send them without end.
            inviteLines.log("MM: Got INVITE %s for %s (v%s)\n", inviteId.c_str(), userId.c_str(), version.c_str());
            if (userId == localUserId() && version == versionText())
                onInviteReceived(userId, inviteId, tree.get_child("match"), senderAddress);
            break;
        }
        case 5: {
            const std::string inviteId = boundedText(tree, "inviteId", nullptr);
            std::lock_guard<std::recursive_mutex> guard(matchLock);
            // Clearing the id on the first answer stops the timer's repeats and makes later copies
            // of the answer fall out here. An answer to an earlier invitation fails the same test,
            // because only the newest id is kept.
            if (pendingInviteId.empty() || inviteId != pendingInviteId)
                break;
            cp_log("MulticastLocalMatchMaker: Got invite invited for inviteId %s\n", inviteId.c_str());
            pendingInviteId.clear();
            if (hosting)
                postMatchUpdate(MatchUpdate::INVITE_ACCEPTED);
            break;
        }
        case 6: {
            const std::string inviteId = boundedText(tree, "inviteId", nullptr);
            const std::string reason = boundedText(tree, "reason", "");
            std::lock_guard<std::recursive_mutex> guard(matchLock);
            if (pendingInviteId.empty() || inviteId != pendingInviteId)
                break;
            cp_log("MulticastLocalMatchMaker: Got invite rejected for inviteId %s\n", inviteId.c_str());
            pendingInviteId.clear();
            if (hosting && currentMatch) {
                // The reason goes into a copy, so that later updates about the hosted match do not
                // carry an old refusal.
                LocalMatch copy(*currentMatch);
                copy.reason = reason;
                postMatchUpdate(MatchUpdate::INVITE_REJECTED, copy);
            }
            break;
        }
        default:
            break;
        }
    } catch (const pt::ptree_error& error) {
        ignoredLines.log("MulticastLocalMatchMaker receive_from: ptree error - %s\n", error.what());
    } catch (...) {
        ignoredLines.log("MulticastLocalMatchMaker receive_from: unknown error\n");
    }
}

// An invitation is known by its sender and match, and ends in one of four ways: refused before
// under the same id, it is refused again; under another id it is ignored while the refused one is
// still heard; already held, it is only kept alive; otherwise it is new and enters the table.
void MulticastLocalMatchMaker::onInviteReceived(const std::string& userId, const std::string& inviteId,
                                                const pt::ptree& matchTree, const std::string& senderAddress)
{
    const std::string matchId = boundedText(matchTree, "matchId", nullptr);
    const InviteKey key{senderOf(senderAddress), matchId};
    const std::string& sender = key.first;
    const uint32_t now = cp_getMilliseconds();
    std::string refusal;
    {
        std::lock_guard<std::mutex> guard(inviteLock);
        forgetQuiet(now);
        const auto refused = refusals.find(key);
        if (refused != refusals.end() && inviteId == refused->second.inviteId) {
            refused->second.lastSeen = now;
            refusal = makeInviteRejectedDatagram(inviteId, refused->second.reason);
        } else {
            // Another invitation to a match already invited to is neither reported nor answered,
            // nor keeps the one held alive: once that goes quiet, the other is news.
            if (refused != refusals.end() && now - refused->second.lastSeen < userTimeoutMs)
                return;
            const auto known = receivedInvites.find(key);
            if (known != receivedInvites.end()) {
                ReceivedInvite& invite = known->second;
                if (inviteId == invite.inviteId) {
                    invite.lastSeen = now;
                    // Stops at the largest value, because a wrap to 0 would make the most repeated
                    // invitation look like the least repeated one to roomFrom.
                    if (invite.repeats < UINT32_MAX)
                        ++invite.repeats;
                }
                return;
            }
            // Parsed before anything changes: if the match is unreadable, the exception leaves
            // both tables as they were and nobody loses a place for it. The sender is stored in
            // the match because holdsInvitation and rejectInvite build their key from it.
            LocalMatch match(matchTree);
            match.sender = sender;
            if (!makeRoomForInvite(sender, inviteId, now))
                return;
            if (refused != refusals.end())
                refusals.erase(refused);
            receivedInvites.emplace(key, ReceivedInvite{inviteId, now, ++arrivals, 0, std::make_shared<LocalMatch>(match)});
            inviteLines.log("    -> I am %s, invited to %s\n", userId.c_str(), match.connect.c_str());
            // This may post a NEW, so the lobby can get two updates for one invitation. When the
            // match table is full the match is not listed, but the invitation still holds its own
            // copy.
            onMatchAdvertised(match);
            postMatchUpdate(MatchUpdate::INVITE_RECEIVED, match);
            return;
        }
    }
    // The inviter repeats its invitation until it hears the refusal; a stranger, without end.
    inviteLines.log("rejected again - %s\n", refusal.c_str());
    // Sent after the invitation lock is released, so that the game thread's calls do not wait for
    // the network.
    trySend(refusal);
}

bool MulticastLocalMatchMaker::makeRoomForInvite(const std::string& sender, const std::string& inviteId, uint32_t now)
{
    size_t held = 0;
    for (const auto& [key, invite] : receivedInvites)
        held += key.first == sender;
    // Each new invitation shows the player a box: a sender's next ones wait until its older ones
    // have gone quiet or been answered.
    if (held >= MAX_INVITES_PER_SENDER) {
        inviteLines.log("MM: invitations: %s has %d already, %s ignored\n", sender.c_str(),
                        int(MAX_INVITES_PER_SENDER), inviteId.c_str());
        return false;
    }
    if (receivedInvites.size() < MAX_RECEIVED_INVITES)
        return true;
    const auto from = roomFrom(sender, now);
    if (from == receivedInvites.end()) {
        inviteLines.log("MM: invitations: the table keeps its %d, %s (%s) ignored\n", int(MAX_RECEIVED_INVITES),
                        inviteId.c_str(), sender.c_str());
        return false;
    }
    // Logged first, because forgetInvitation erases the entry that from points to.
    inviteLines.log("MM: invitations: %s (%s) makes room\n", from->second.inviteId.c_str(), from->first.first.c_str());
    forgetInvitation(from);
    return true;
}

// Chooses who leaves a full table, looking only at the senders that hold the most. Best is an
// invitation not heard for overdueMs, the one with the fewest repeats first and then the one quiet
// the longest. Without one, the newest invitation of those senders may go, but only if that evens
// out the shares. The end iterator means the newcomer is turned away.
MulticastLocalMatchMaker::InviteTable::iterator MulticastLocalMatchMaker::roomFrom(const std::string& sender,
                                                                                   uint32_t now)
{
    std::map<std::string, size_t> perSender;
    for (const auto& [key, invite] : receivedInvites)
        ++perSender[key.first];
    size_t most = 0;
    for (const auto& [who, count] : perSender)
        most = std::max(most, count);
    // The age in the clock's 32 bits holds across its wrap.
    const auto quietFor = [now](const ReceivedInvite& invite) { return now - invite.lastSeen; };
    auto overdue = receivedInvites.end(), newest = receivedInvites.end();
    for (auto it = receivedInvites.begin(); it != receivedInvites.end(); ++it) {
        const ReceivedInvite& invite = it->second;
        if (perSender[it->first.first] != most)
            continue;
        if (quietFor(invite) >= overdueMs &&
            (overdue == receivedInvites.end() || invite.repeats < overdue->second.repeats ||
             (invite.repeats == overdue->second.repeats && quietFor(invite) > quietFor(overdue->second))))
            overdue = it;
        // The boxes go oldest first: the newest is the least likely to be before the player.
        if (newest == receivedInvites.end() || invite.arrival > newest->second.arrival)
            newest = it;
    }
    if (overdue != receivedInvites.end())
        return overdue;
    // Taking one of the most-holding senders' places for one that would then hold as many
    // changes only who holds them.
    return perSender[sender] + 1 < most ? newest : receivedInvites.end();
}

// Prefers the refusal that has been quiet the longest: if its inviter were still repeating, the
// next copy would no longer be recognised and would come before the player as a new invitation.
// Equal ages are settled by which was refused first.
void MulticastLocalMatchMaker::makeRoomForRefusal(uint32_t now)
{
    if (refusals.size() < MAX_REFUSALS)
        return;
    std::map<std::string, size_t> perSender;
    for (const auto& [key, refusal] : refusals)
        ++perSender[key.first];
    size_t most = 0;
    for (const auto& [who, count] : perSender)
        most = std::max(most, count);
    // The age in the clock's 32 bits holds across its wrap.
    const auto quietFor = [now](const Refusal& refusal) { return now - refusal.lastSeen; };
    auto oldest = refusals.end();
    for (auto it = refusals.begin(); it != refusals.end(); ++it) {
        const Refusal& refusal = it->second;
        if (perSender[it->first.first] == most &&
            (oldest == refusals.end() || quietFor(refusal) > quietFor(oldest->second) ||
             (quietFor(refusal) == quietFor(oldest->second) && refusal.refusedAt < oldest->second.refusedAt)))
            oldest = it;
    }
    inviteLines.log("MM: refusals: %s (%s) makes room\n", oldest->second.inviteId.c_str(), oldest->first.first.c_str());
    refusals.erase(oldest);
}

// Needs the invitation lock. The match is compared and forgotten before the erase, since the
// reference points into the entry. Returning the next iterator lets the callers remove entries in
// the middle of a loop.
MulticastLocalMatchMaker::InviteTable::iterator MulticastLocalMatchMaker::forgetInvitation(InviteTable::iterator invite)
{
    const LocalMatch& match = *invite->second.match;
    // Another sender may invite to the same match at the same URL: what it brought stays.
    const bool shared = std::any_of(receivedInvites.begin(), receivedInvites.end(), [&](const auto& other) {
        return other.first != invite->first && other.second.match->connect == match.connect &&
               other.second.match->matchId == match.matchId;
    });
    if (!shared)
        forgetMatch(match);
    return receivedInvites.erase(invite);
}

void MulticastLocalMatchMaker::forgetQuiet(uint32_t now)
{
    // The age in the clock's 32 bits holds across its wrap.
    for (auto it = receivedInvites.begin(); it != receivedInvites.end();)
        it = now - it->second.lastSeen >= userTimeoutMs ? forgetInvitation(it) : std::next(it);
}

void MulticastLocalMatchMaker::forgetInvitationsTo(const std::string& connect, const std::string& sender)
{
    std::lock_guard<std::mutex> guard(inviteLock);
    // The keys sort by sender first, so one sender's entries lie side by side and the loop can end
    // at the first other sender.
    for (auto it = receivedInvites.lower_bound({sender, ""}); it != receivedInvites.end() && it->first.first == sender;)
        it = it->second.match->connect == connect ? forgetInvitation(it) : std::next(it);
    for (auto it = refusals.lower_bound({sender, ""}); it != refusals.end() && it->first.first == sender;)
        it = it->second.connect == connect ? refusals.erase(it) : std::next(it);
}

std::vector<MulticastLocalMatchMaker::TableSize> MulticastLocalMatchMaker::invitationTables()
{
    std::lock_guard<std::mutex> guard(inviteLock);
    return {{"invitations waiting for an answer", receivedInvites.size(), MAX_RECEIVED_INVITES},
            {"refused invitations", refusals.size(), MAX_REFUSALS},
            {"matches heard of, those invited to among them", matchesHeld(), MAX_MATCHES}};
}

std::shared_ptr<LocalMatch> MulticastLocalMatchMaker::nextInvitation()
{
    std::lock_guard<std::mutex> guard(inviteLock);
    // Quiet invitations are otherwise removed only when another arrives, so they are cleared here
    // too; without this the player could be shown one whose sender left long ago.
    forgetQuiet(cp_getMilliseconds());
    const ReceivedInvite* oldest = nullptr;
    // The table is ordered by sender and match, not by time, so the lowest arrival number has to
    // be searched for. The caller shares the match and can keep it after the entry is gone.
    for (const auto& [key, invite] : receivedInvites)
        if (!oldest || invite.arrival < oldest->arrival)
            oldest = &invite;
    return oldest ? oldest->match : nullptr;
}

bool MulticastLocalMatchMaker::holdsInvitation(const LocalMatch& invitation)
{
    std::lock_guard<std::mutex> guard(inviteLock);
    forgetQuiet(cp_getMilliseconds());
    return receivedInvites.count({invitation.sender, invitation.matchId}) > 0;
}

void MulticastLocalMatchMaker::send(const std::string& datagram)
{
    // Held during the send, so that rebuild and doStop cannot replace or close the socket in the
    // middle. No caller may hold this lock already, as it is not recursive.
    std::lock_guard<std::mutex> guard(ioLock);
    if (!io || !io->socket.is_open())
        throw std::system_error(std::make_error_code(std::errc::not_connected), "send_to");
    io->socket.send_to(asio::buffer(datagram), io->group);
}

// For senders that can live with a lost datagram. It swallows the error, so a failure here does
// not make the thread rebuild; the timer's own sends do that.
bool MulticastLocalMatchMaker::trySend(const std::string& datagram)
{
    try {
        send(datagram);
        return true;
    } catch (const std::exception& error) {
        cp_log("MatchMaker: Unable to broadcast: %s\n", error.what());
        return false;
    }
}

bool MulticastLocalMatchMaker::socketOpen()
{
    std::lock_guard<std::mutex> guard(ioLock);
    return io && io->socket.is_open();
}

void MulticastLocalMatchMaker::invite(const std::string& userId, const std::string&)
{
    if (!running)
        start();
    if (!running)
        return;
    std::lock_guard<std::recursive_mutex> guard(matchLock);
    const std::string inviteId = newUuidText();
    // An invitation needs a match to carry, so one is made from the service's URL when none is
    // hosted. hosting has to be set for the timer to repeat the invitation and for its answer to
    // be posted. No NEW is posted and matchAnnounced is left alone, so the match is not advertised
    // to everyone.
    if (service && !hosting) {
        auto match = std::make_shared<LocalMatch>();
        match->setConnect(service->hostedUrl(), true);
        {
            std::lock_guard<std::mutex> users(userLock);
            match->players.push_back(username);
        }
        currentMatch = match;
        currentMatchJson = match->toJSON();
        hosting = true;
        setOwn(match);
    }
    // Replaces an invitation still waiting for its answer: that one is no longer repeated, and a
    // late answer to it is ignored. If the first send fails, the timer tries again.
    pendingInviteId = inviteId;
    pendingInviteDatagram = makeInviteDatagram(versionMajor, versionMinor, versionPatch, userId, currentMatchJson, inviteId);
    cp_log("INVITE: %s\n", pendingInviteDatagram.c_str());
    trySend(pendingInviteDatagram);
}

void MulticastLocalMatchMaker::withdrawMatch()
{
    if (!running)
        return;
    std::lock_guard<std::recursive_mutex> guard(matchLock);
    if (!currentMatch)
        return;
    const std::string datagram = makeConnectDatagram(*currentMatch, 0);
    // UDP does not report a lost datagram, so the withdrawal is sent ten times, 5 ms apart, and
    // given up at the first send that fails. The hosted match itself stays; withdraw("match")
    // drops it.
    for (int i = 0; i < 10; ++i) {
        if (!trySend(datagram))
            break;
        cp_sleep(5);
    }
    pendingInviteId.clear();
}

void MulticastLocalMatchMaker::rejectInvite(const LocalMatch& invitation, const std::string& reason)
{
    if (!running)
        return;
    std::string datagram;
    {
        std::lock_guard<std::mutex> guard(inviteLock);
        const auto found = receivedInvites.find({invitation.sender, invitation.matchId});
        if (found == receivedInvites.end())
            return;
        const ReceivedInvite& invite = found->second;
        makeRoomForRefusal(cp_getMilliseconds());
        // The refusal keeps the time the invitation was last heard, not the time of the answer, so
        // its age tells whether the inviter is still repeating. forgetInvitation comes last
        // because invite and found both point into the entry it erases.
        refusals[found->first] = Refusal{invite.inviteId, invite.match->connect, reason, invite.lastSeen, ++refusalsMade};
        datagram = makeInviteRejectedDatagram(invite.inviteId, reason);
        forgetInvitation(found);
    }
    inviteLines.log("rejected - %s\n", datagram.c_str());
    trySend(datagram);
}

void MulticastLocalMatchMaker::sendHello(const std::string& name)
{
    trySend(makeHelloDatagram(versionMajor, versionMinor, versionPatch, name, localUserId()));
}

bool MulticastLocalMatchMaker::announceUser(const std::string& what)
{
    if (what == "username") {
        if (!socketOpen()) {
            cp_log("MatchMaker: Unable to broadcast: %s\n", "no socket or endpoint");
            return false;
        }
        std::lock_guard<std::mutex> guard(userLock);
        // sendHello takes no lock, so the caller holds the user lock around it. For "match"
        // nothing is sent here: the advert goes out with the timer's next tick.
        sendHello(username);
        return true;
    }
    return what == "match";
}

bool MulticastLocalMatchMaker::sendWithdrawal(const std::string& what)
{
    if (!socketOpen())
        return false;
    if (userAnnounced && (what == "username" || what.empty())) {
        std::lock_guard<std::mutex> guard(userLock);
        // Repeated because a single datagram may be lost. userAnnounced is cleared afterwards,
        // which ends the timer's hellos.
        for (int i = 0; i < 5; ++i) {
            sendHello("");
            cp_sleep(5);
        }
        userAnnounced = false;
    }
    if (matchAnnounced && (what == "match" || what.empty())) {
        std::lock_guard<std::recursive_mutex> guard(matchLock);
        if (currentMatch)
            trySend(makeConnectDatagram(*currentMatch, 0));
        matchAnnounced = false;
    }
    return true;
}

// The order matters: the withdrawal needs the open socket, the context is stopped so that the
// thread can end, and the socket is closed only after the join, when no handler can use it. The
// I/O lock is released before the join, because the thread may need it to finish.
void MulticastLocalMatchMaker::doStop()
{
    cp_log("MutlicastLocalMatchMaker: doStop() begin\n");
    if (userAnnounced)
        sendWithdrawal("");
    {
        std::lock_guard<std::mutex> guard(ioLock);
        if (io)
            io->context.stop();
    }
    // A thread that joins itself would never return, so the join is left out if the I/O thread is
    // the one that stops.
    if (ioThread.joinable() && ioThread.get_id() != std::this_thread::get_id())
        ioThread.join();
    {
        std::lock_guard<std::mutex> guard(ioLock);
        if (io) {
            boost::system::error_code ignored;
            io->socket.close(ignored);
        }
        io.reset();
    }
    {
        std::lock_guard<std::recursive_mutex> guard(matchLock);
        pendingInviteId.clear();
    }
    std::lock_guard<std::mutex> guard(inviteLock);
    // Goes through forgetInvitation instead of clear, so that the matches the invitations brought
    // leave the match table and the lobby gets their DELETE.
    for (auto it = receivedInvites.begin(); it != receivedInvites.end();)
        it = forgetInvitation(it);
    refusals.clear();
    cp_log("MutlicastLocalMatchMaker: doStop() end\n");
}
