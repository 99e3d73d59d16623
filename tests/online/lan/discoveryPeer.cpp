// A second device for the discovery tests: its own process, so its user id differs from the
// test's (the id is one per process).
//
//   lan_discovery_peer PORT VERSION NAME FILE [invite USERID | flood RATE | crowd before|after |
//                      refused CYCLES | faithful held|copied]
//
// Announces the user NAME with VERSION (major.minor.patch) on the discovery group at PORT,
// hosts and announces a match (at an address where nothing answers), and invites USERID when
// asked, or with "-" the first user it hears ("invited"). Every update it receives is
// appended to FILE as "KIND REASON"; a second after its invitation is refused (three seconds
// after the start when it invites nobody) it withdraws its match and appends "withdrawn".
// With "flood" it invites the first user it hears RATE times a second, each time to a match
// of its own, from the addresses 127.0.0.2 to 127.0.0.101 in turn ("flooding"), and appends
// "sent N" every second. With "crowd" it invites the first user it hears from a thousand
// addresses, each to a match of its own, thirty times a second in turn (each address's invitation
// comes back every half minute, so every one is new to the user's table), addresses whose text
// sorts before or after 127.0.5.5, the address of a faithful inviter that it starts three
// seconds later and that repeats its invitation every second as a game does ("faithful
// MATCHID"), and appends "sent N" every second; on SIGUSR1 the faithful inviter withdraws its
// match ("withdrawn"). With "refused" it invites the first user it hears to another game's match
// from fifty addresses at once; each address withdraws its match when it hears the refusal and
// invites again to a new one (an invitation not refused within a second is sent again), until
// CYCLES refusals were withdrawn from ("cycles N" every thousand, then "done N"). With
// "faithful" a faithful inviter at 127.0.5.5 comes after others: with "held" sixty-four
// addresses each invite the user to a match of its own every second, and the faithful one
// begins once it has heard each of theirs refused; with "copied" the faithful one announces its
// match every second, a stranger at 127.0.6.6 copies the match it hears on the group and invites
// the user to it every second ("copied MATCHID"), and the faithful one begins after the
// stranger's third invitation. The faithful one invites every second ("faithful MATCHID") and
// appends "refused after N" once it hears its invitation refused, N its invitations sent, or
// "unanswered after N" when it has sent N without hearing it. Runs until SIGTERM.
#include "online/lan/MulticastLocalMatchMaker.h"
#include "online/service/OnlineService.h"

#include "idlePeerService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<bool> withdrawRequested{false};

void append(const std::string& path, const std::string& line)
{
    std::ofstream out(path, std::ios::app);
    out << line << "\n";
}

constexpr int kFloodAddresses = 100;

// Invitations to the user, RATE a second, each from the next of the hundred addresses, until
// SIGTERM.
void flood(int port, int major, int minor, int patch, const std::string& userId, int rate, const std::string& file)
{
    std::vector<int> sockets;
    for (int i = 0; i < kFloodAddresses; ++i) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + uint32_t(i));
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        sockets.push_back(fd);
    }
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_addr.s_addr = inet_addr(MulticastLocalMatchMaker::DEFAULT_GROUP);
    group.sin_port = htons(uint16_t(port));
    append(file, "flooding");
    const auto start = std::chrono::steady_clock::now();
    long sent = 0;
    for (int second = 1; !stopRequested; ++second) {
        for (; !stopRequested && sent < long(rate) * second; ++sent) {
            LocalMatch match;
            match.game = "kelvador_hd";
            match.players.push_back("FLOOD");
            match.setConnect("enet://127.0.0." + std::to_string(2 + sent % kFloodAddresses) + ":32218", false);
            const std::string datagram = LocalMatchMaker::makeInviteDatagram(
                major, minor, patch, userId, match.toJSON(), "flood" + std::to_string(sent));
            ::sendto(sockets[size_t(sent % kFloodAddresses)], datagram.data(), datagram.size(), 0,
                     reinterpret_cast<const sockaddr*>(&group), sizeof group);
            // The second's invitations spread over it, a few at a time.
            if (sent % 20 == 0)
                std::this_thread::sleep_until(start + std::chrono::microseconds(sent * 1000000 / rate));
        }
        append(file, "sent " + std::to_string(sent));
    }
    for (const int fd : sockets)
        ::close(fd);
}

// Datagrams to the group from any address of the loopback, one socket for all: the source of
// each is chosen as it is sent.
class GroupSender {
public:
    explicit GroupSender(int port) : socket(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        group.sin_family = AF_INET;
        group.sin_addr.s_addr = inet_addr(MulticastLocalMatchMaker::DEFAULT_GROUP);
        group.sin_port = htons(uint16_t(port));
    }
    ~GroupSender() { ::close(socket); }
    void send(const std::string& from, const std::string& datagram)
    {
        iovec bytes{const_cast<char*>(datagram.data()), datagram.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        msghdr message{};
        message.msg_name = &group;
        message.msg_namelen = sizeof group;
        message.msg_iov = &bytes;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst.s_addr = inet_addr(from.c_str());
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
        ::sendmsg(socket, &message, 0);
    }

private:
    const int socket;
    sockaddr_in group{};
};

// The datagrams heard on the group (its own among them): a socket that shares the port.
class GroupListener {
public:
    explicit GroupListener(int port) : socket(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(uint16_t(port));
        ::bind(socket, reinterpret_cast<sockaddr*>(&any), sizeof any);
        ip_mreq membership{};
        membership.imr_multiaddr.s_addr = inet_addr(MulticastLocalMatchMaker::DEFAULT_GROUP);
        ::setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership);
    }
    ~GroupListener() { ::close(socket); }
    // The next datagram within the time; empty when none came.
    std::string next(int ms)
    {
        pollfd ready{socket, POLLIN, 0};
        if (::poll(&ready, 1, ms) <= 0)
            return "";
        char buffer[4096];
        const ssize_t length = ::recv(socket, buffer, sizeof buffer, 0);
        return length > 0 ? std::string(buffer, size_t(length)) : "";
    }

private:
    const int socket;
};

std::string invitationTo(int major, int minor, int patch, const std::string& userId, const LocalMatch& match,
                         const std::string& inviteId)
{
    return LocalMatchMaker::makeInviteDatagram(major, minor, patch, userId, match.toJSON(), inviteId);
}

LocalMatch matchAt(const std::string& address, const std::string& game, const std::string& player)
{
    LocalMatch match;
    match.game = game;
    match.players.push_back(player);
    match.setConnect("enet://" + address + ":32218", false);
    return match;
}

// A thousand addresses invite the user in turn, thirty a second, and three seconds on a faithful
// inviter at 127.0.5.5 repeats its invitation every second until SIGUSR1 withdraws it.
void crowd(int port, int major, int minor, int patch, const std::string& userId, bool before, const std::string& file)
{
    constexpr int kAddresses = 1000, kRate = 30;
    GroupSender sender(port);
    std::vector<std::pair<std::string, LocalMatch>> senders;
    for (int i = 0; i < kAddresses; ++i) {
        const std::string address =
            "127.0." + std::to_string((before ? 1 : 6) + i / 250) + "." + std::to_string(1 + i % 250);
        senders.emplace_back(address, matchAt(address, "kelvador_hd", "CROWD"));
    }
    const std::string faithfulAddress = "127.0.5.5";
    const LocalMatch faithful = matchAt(faithfulAddress, "kelvador_hd", "FAITHFUL");
    append(file, "crowding");
    const auto start = std::chrono::steady_clock::now();
    auto nextRepeat = start + std::chrono::seconds(3);
    bool faithfulStarted = false, withdrawn = false;
    for (long sent = 0; !stopRequested; ++sent) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(sent * 1000000 / kRate));
        const auto& [address, match] = senders[size_t(sent % kAddresses)];
        sender.send(address, invitationTo(major, minor, patch, userId, match, "crowd" + std::to_string(sent % kAddresses)));
        if ((sent + 1) % kRate == 0)
            append(file, "sent " + std::to_string(sent + 1));
        if (withdrawRequested && !withdrawn) {
            for (int i = 0; i < 10; ++i)
                sender.send(faithfulAddress, LocalMatchMaker::makeConnectDatagram(faithful, 0));
            withdrawn = true;
            append(file, "withdrawn");
        }
        if (withdrawn || std::chrono::steady_clock::now() < nextRepeat)
            continue;
        sender.send(faithfulAddress, invitationTo(major, minor, patch, userId, faithful, "faithful"));
        nextRepeat += std::chrono::seconds(1);
        if (!faithfulStarted)
            append(file, "faithful " + faithful.matchId);
        faithfulStarted = true;
    }
}

// A datagram heard on the group as JSON; an empty tree for one that does not parse.
boost::property_tree::ptree parsed(const std::string& datagram)
{
    boost::property_tree::ptree tree;
    try {
        std::istringstream in(datagram);
        boost::property_tree::read_json(in, tree);
    } catch (const boost::property_tree::ptree_error&) {
        tree.clear();
    }
    return tree;
}

// The invitation id of a refusal; empty for any other datagram.
std::string refusedInvitation(const std::string& datagram)
{
    const boost::property_tree::ptree tree = parsed(datagram);
    return tree.get<int>("type", 0) == 6 ? tree.get<std::string>("inviteId", "") : "";
}

// Fifty addresses each invite the user to another game's match, and withdraw it once refused.
void refused(int port, int major, int minor, int patch, const std::string& userId, long cycles, const std::string& file)
{
    constexpr int kAddresses = 50;
    GroupSender sender(port);
    GroupListener listener(port);
    struct Inviter {
        std::string address;
        LocalMatch match;
        std::string inviteId;
        std::chrono::steady_clock::time_point sentAt;
    };
    std::vector<Inviter> inviters;
    std::map<std::string, size_t> byInvite;
    long done = 0;
    const auto invite = [&](size_t i) {
        Inviter& inviter = inviters[i];
        byInvite.erase(inviter.inviteId);
        inviter.match = matchAt(inviter.address, "another_game", "STRANGER");
        // A game's invitation ids are UUIDs.
        inviter.inviteId = newUuidText();
        byInvite[inviter.inviteId] = i;
        inviter.sentAt = std::chrono::steady_clock::now();
        sender.send(inviter.address, invitationTo(major, minor, patch, userId, inviter.match, inviter.inviteId));
    };
    for (int i = 0; i < kAddresses; ++i) {
        inviters.push_back({"127.0.10." + std::to_string(1 + i), {}, "", {}});
        invite(size_t(i));
    }
    append(file, "inviting");
    while (!stopRequested && done < cycles) {
        const std::string heard = listener.next(50);
        if (!heard.empty()) {
            const auto found = byInvite.find(refusedInvitation(heard));
            if (found == byInvite.end())
                continue;
            const size_t i = found->second;
            sender.send(inviters[i].address, LocalMatchMaker::makeConnectDatagram(inviters[i].match, 0));
            if (++done % 1000 == 0)
                append(file, "cycles " + std::to_string(done));
            invite(i);
        }
        const auto now = std::chrono::steady_clock::now();
        for (Inviter& inviter : inviters)
            if (now - inviter.sentAt > std::chrono::seconds(1)) {
                inviter.sentAt = now;
                sender.send(inviter.address, invitationTo(major, minor, patch, userId, inviter.match, inviter.inviteId));
            }
    }
    append(file, "done " + std::to_string(done));
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A faithful inviter at 127.0.5.5 whom others came before: sixty-four addresses holding the
// user's table ("held"), or a stranger who invites the user to the faithful one's match, copied
// from the group, before the faithful one does ("copied").
void faithful(int port, int major, int minor, int patch, const std::string& userId, bool copied, const std::string& file)
{
    constexpr int kHolders = 64, kStrangersFirst = 3, kPatience = 15;
    GroupSender sender(port);
    GroupListener listener(port);
    const std::string faithfulAddress = "127.0.5.5", strangerAddress = "127.0.6.6";
    const LocalMatch match = matchAt(faithfulAddress, "kelvador_hd", "FAITHFUL");
    const std::string invitation = invitationTo(major, minor, patch, userId, match, "faithful");
    // The datagrams sent every second and their addresses, the faithful one's aside.
    std::vector<std::pair<std::string, std::string>> repeated;
    // The holders' invitations not yet heard refused.
    std::set<std::string> unrefused;
    if (copied)
        repeated.emplace_back(faithfulAddress, match.toJSON());
    for (int i = 0; !copied && i < kHolders; ++i) {
        const std::string address = "127.0.7." + std::to_string(1 + i), inviteId = "held" + std::to_string(i);
        repeated.emplace_back(address, invitationTo(major, minor, patch, userId, matchAt(address, "kelvador_hd", "HELD"), inviteId));
        unrefused.insert(inviteId);
    }
    int strangers = 0, sent = 0;
    bool stranger = false, answered = false;
    auto next = std::chrono::steady_clock::now();
    while (!stopRequested && !answered) {
        if (std::chrono::steady_clock::now() >= next) {
            if (sent == kPatience) {
                append(file, "unanswered after " + std::to_string(sent));
                break;
            }
            next += std::chrono::seconds(1);
            for (const auto& [address, datagram] : repeated)
                sender.send(address, datagram);
            strangers += stranger;
            if (copied ? strangers >= kStrangersFirst : unrefused.empty()) {
                sender.send(faithfulAddress, invitation);
                if (++sent == 1)
                    append(file, "faithful " + match.matchId);
            }
        }
        const std::string heard = listener.next(50);
        const std::string refused = refusedInvitation(heard);
        if (refused == "faithful") {
            append(file, "refused after " + std::to_string(sent));
            answered = true;
        }
        unrefused.erase(refused);
        const boost::property_tree::ptree tree = parsed(heard);
        if (copied && !stranger && tree.get<int>("type", 0) == 1) {
            const LocalMatch copy(tree);
            repeated.emplace_back(strangerAddress, invitationTo(major, minor, patch, userId, copy, "copy"));
            append(file, "copied " + copy.matchId);
            stranger = true;
        }
    }
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 7)
        return 2;
    const int port = std::atoi(argv[1]);
    int major = 0, minor = 0, patch = 0;
    if (std::sscanf(argv[2], "%d.%d.%d", &major, &minor, &patch) != 3)
        return 2;
    const std::string name = argv[3];
    const std::string file = argv[4];
    std::signal(SIGTERM, [](int) { stopRequested = true; });

    // A port of its own, so two peers advertise two matches.
    IdlePeerService service("peer", "enet://127.0.0.1:" + std::to_string(30000 + ::getpid() % 10000));
    service.setUsername(name);
    MulticastLocalMatchMaker maker(&service, major, minor, patch, MulticastLocalMatchMaker::DEFAULT_GROUP, port,
                                   MulticastLocalMatchMaker::DEFAULT_RECEIVE_BUFFER);
    maker.announce("username");
    LocalMatch match;
    match.game = "kelvador_hd";
    match.players.push_back(name);
    match.setConnect(service.hostedUrl(), false);
    maker.hostMatch(match.toJSON());
    maker.announce("match");
    const std::string mode = argc == 7 ? argv[5] : "";
    if (mode == "flood" || mode == "crowd" || mode == "refused" || mode == "faithful") {
        std::signal(SIGUSR1, [](int) { withdrawRequested = true; });
        append(file, "started");
        while (!stopRequested) {
            const auto users = maker.getUsers();
            if (users && !users->empty()) {
                // Its own invitations are not read back.
                const std::string userId = users->front().id;
                maker.stop();
                if (mode == "flood")
                    flood(port, major, minor, patch, userId, std::atoi(argv[6]), file);
                else if (mode == "crowd")
                    crowd(port, major, minor, patch, userId, std::string(argv[6]) == "before", file);
                else if (mode == "refused")
                    refused(port, major, minor, patch, userId, std::atol(argv[6]), file);
                else
                    faithful(port, major, minor, patch, userId, std::string(argv[6]) == "copied", file);
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        maker.stop();
        return 0;
    }
    const bool invites = argc == 7 && std::string(argv[5]) == "invite";
    bool inviteFirstHeard = invites && std::string(argv[6]) == "-";
    if (invites && !inviteFirstHeard)
        maker.invite(argv[6], "");
    append(file, "started");

    bool withdrawn = false;
    int withdrawAt = argc == 7 ? -1 : 300;
    for (int tick = 0; !stopRequested; ++tick) {
        if (inviteFirstHeard) {
            const auto users = maker.getUsers();
            if (users && !users->empty()) {
                maker.invite(users->front().id, "");
                append(file, "invited");
                inviteFirstHeard = false;
            }
        }
        while (const auto update = maker.updates.poll()) {
            append(file, std::to_string(update->kind) + " " + update->match->reason);
            if (update->kind == MatchUpdate::INVITE_REJECTED)
                withdrawAt = tick + 100;
        }
        if (!withdrawn && tick == withdrawAt) {
            maker.withdraw("match");
            append(file, "withdrawn");
            withdrawn = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    maker.stop();
    return 0;
}
