// A second device for the discovery tests: its own process, so its user id differs from the
// test's (the id is one per process).
//
//   lan_discovery_peer PORT VERSION NAME FILE [invite USERID]
//
// Announces the user NAME with VERSION (major.minor.patch) on the discovery group at PORT,
// hosts and announces a match (at an address where nothing answers), and invites USERID when
// asked, or with "-" the first user it hears ("invited"). Every update it receives is
// appended to FILE as "KIND REASON"; a second after its invitation is refused (three seconds
// after the start when it invites nobody) it withdraws its match and appends "withdrawn".
// Runs until SIGTERM.
#include "online/lan/MulticastLocalMatchMaker.h"
#include "online/service/OnlineService.h"

#include "idlePeerService.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> stopRequested{false};

void append(const std::string& path, const std::string& line)
{
    std::ofstream out(path, std::ios::app);
    out << line << "\n";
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
