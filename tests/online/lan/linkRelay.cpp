// The network link between two games of a LAN test, held by the test: the program given runs in a
// network namespace of its own, joined to the caller's by a point-to-point link that this relay
// carries packet by packet. The test breaks the link at will: it writes the state the link is to
// be in into a control file, which the relay reads ten times a second:
//
//   pass       every packet goes across
//   cut        none does (a cable pulled, in both directions)
//   loss N     each packet is lost with probability N percent (a seeded draw: runs repeat)
//
//   lan_link_relay CONTROL READY PROGRAM [ARGUMENT ...]
//
// The caller's side of the link is 10.77.0.1 and carries the caller's multicast, the program's
// side 10.77.0.2 with the multicast group routed to it, so the games find each other across the
// link as across a real network. "ready" goes into the file READY once both sides are up (start
// the caller's game after that: it joins the multicast group on the link's side). The relay ends
// with the program's exit status; SIGTERM is passed on to it, and the program dies with the relay.
// Needs the rights of a network namespace's owner (the LAN tests' in-netns gives them), and runs
// only in a namespace that has nothing but its loopback: it never changes a real network.
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <net/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <random>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t termRequested = 0;

// A namespace made for a test has its loopback and nothing else.
bool onlyLoopback()
{
    struct if_nameindex* names = ::if_nameindex();
    if (!names)
        return false;
    bool only = true;
    for (const struct if_nameindex* i = names; i->if_index != 0; ++i)
        only = only && std::strcmp(i->if_name, "lo") == 0;
    ::if_freenameindex(names);
    return only;
}

int openTun(const char* name)
{
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::snprintf(request.ifr_name, IFNAMSIZ, "%s", name);
    if (::ioctl(fd, TUNSETIFF, &request) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

bool sh(const std::string& command)
{
    if (std::system(command.c_str()) == 0)
        return true;
    std::fprintf(stderr, "lan_link_relay: failed: %s\n", command.c_str());
    return false;
}

// One side of the link: its address, up, carrying the multicast group.
bool bringUp(const char* name, const char* address)
{
    const std::string device = name;
    return sh("ip addr add " + std::string(address) + "/24 dev " + device) &&
           sh("ip link set " + device + " up multicast on") &&
           sh("ip route replace 224.0.0.0/4 dev " + device + " src " + address);
}

struct LinkState {
    enum Kind { Pass, Cut, Loss } kind = Pass;
    int lossPercent = 0;
};

LinkState readControl(const std::string& path)
{
    std::ifstream in(path);
    std::string word;
    LinkState state;
    if (!(in >> word))
        return state;
    if (word == "cut")
        state.kind = LinkState::Cut;
    else if (word == "loss" && (in >> state.lossPercent))
        state.kind = LinkState::Loss;
    state.lossPercent = std::clamp(state.lossPercent, 0, 100);
    return state;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: lan_link_relay CONTROL READY PROGRAM [ARGUMENT ...]\n");
        return 2;
    }
    const std::string control = argv[1], ready = argv[2];
    if (!onlyLoopback()) {
        std::fprintf(stderr, "lan_link_relay: this network has other interfaces; not touching it\n");
        return 125;
    }
    const int near = openTun("kvlink0");
    if (near < 0 || !bringUp("kvlink0", "10.77.0.1")) {
        std::fprintf(stderr, "lan_link_relay: no link on this side (%s)\n", std::strerror(errno));
        return 125;
    }
    if (::unshare(CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "lan_link_relay: no network namespace (%s)\n", std::strerror(errno));
        return 125;
    }
    const int far = openTun("kvlink1");
    if (far < 0 || !sh("ip link set lo up") || !bringUp("kvlink1", "10.77.0.2")) {
        std::fprintf(stderr, "lan_link_relay: no link on the far side\n");
        return 125;
    }

    const pid_t child = ::fork();
    if (child < 0)
        return 125;
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::execv(argv[3], argv + 3);
        std::fprintf(stderr, "lan_link_relay: cannot run %s\n", argv[3]);
        ::_exit(127);
    }
    struct sigaction onTerm {};
    onTerm.sa_handler = [](int) { termRequested = 1; };
    ::sigaction(SIGTERM, &onTerm, nullptr);
    std::ofstream(ready) << "ready\n";

    std::minstd_rand draw(20261216);
    LinkState state;
    auto controlRead = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    bool termPassed = false;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (termRequested && !termPassed) {
            ::kill(child, SIGTERM);
            termPassed = true;
        }
        if (std::chrono::steady_clock::now() - controlRead >= std::chrono::milliseconds(100)) {
            state = readControl(control);
            controlRead = std::chrono::steady_clock::now();
        }
        pollfd sides[2] = {{near, POLLIN, 0}, {far, POLLIN, 0}};
        if (::poll(sides, 2, 10) <= 0)
            continue;
        for (int side = 0; side < 2; ++side) {
            if (!(sides[side].revents & POLLIN))
                continue;
            unsigned char packet[65536];
            for (;;) {
                const ssize_t length = ::read(sides[side].fd, packet, sizeof packet);
                if (length <= 0)
                    break;
                const bool lost = state.kind == LinkState::Cut ||
                                  (state.kind == LinkState::Loss && int(draw() % 100) < state.lossPercent);
                if (!lost && ::write(sides[1 - side].fd, packet, size_t(length)) < 0 && errno != EAGAIN)
                    std::fprintf(stderr, "lan_link_relay: write: %s\n", std::strerror(errno));
            }
        }
    }
}
