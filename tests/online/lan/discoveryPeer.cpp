// A second device for the discovery tests: its own process, so its user id differs from the
// test's (the id is one per process).
//
//   lan_discovery_peer PORT VERSION NAME FILE [invite USERID | flood RATE]
//
// Announces the user NAME with VERSION (major.minor.patch) on the discovery group at PORT,
// hosts and announces a match (at an address where nothing answers), and invites USERID when
// asked, or with "-" the first user it hears ("invited"). Every update it receives is
// appended to FILE as "KIND REASON"; a second after its invitation is refused (three seconds
// after the start when it invites nobody) it withdraws its match and appends "withdrawn".
// With "flood" it invites the first user it hears RATE times a second, each time to a match
// of its own, from the addresses 127.0.0.2 to 127.0.0.101 in turn ("flooding"), and appends
// "sent N" every second. Runs until SIGTERM.
#include "online/lan/MulticastLocalMatchMaker.h"
#include "online/service/OnlineService.h"

#include "idlePeerService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> stopRequested{false};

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
    if (argc == 7 && std::string(argv[5]) == "flood") {
        append(file, "started");
        while (!stopRequested) {
            const auto users = maker.getUsers();
            if (users && !users->empty()) {
                // Its own invitations are not read back.
                const std::string userId = users->front().id;
                maker.stop();
                flood(port, major, minor, patch, userId, std::atoi(argv[6]), file);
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
