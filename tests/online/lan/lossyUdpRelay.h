// A link between two ENet services on the loopback that delays every datagram and loses a share
// of them either way, from when the test says, drawn from a seeded generator: a guest joins the
// relay's port and the relay passes what it keeps on to the host's port, and the host's answers
// back to the guest.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <thread>

class LossyUdpRelay {
public:
    LossyUdpRelay(int hostPort, uint32_t seed, std::chrono::milliseconds delay = {})
        : random(seed), delay(delay), front(bound()), back(bound())
    {
        host.sin_family = AF_INET;
        host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        host.sin_port = htons(uint16_t(hostPort));
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(front, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { relay(); });
    }
    LossyUdpRelay(const LossyUdpRelay&) = delete;
    LossyUdpRelay& operator=(const LossyUdpRelay&) = delete;
    ~LossyUdpRelay()
    {
        stopping = true;
        thread.join();
        ::close(front);
        ::close(back);
    }

    // Where the guest joins.
    int port = 0;
    // The share of the datagrams lost from now on, in percent.
    std::atomic<int> lossPercent{0};
    // The datagrams of at least countedBytes the guest has sent so far, lost ones included.
    std::atomic<size_t> countedBytes{0};
    std::atomic<int> fromGuest{0};

private:
    struct OnTheWay {
        std::chrono::steady_clock::time_point due;
        bool toHost;
        std::string bytes;
    };

    static int bound()
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return fd;
    }

    void take(int from, bool toHost)
    {
        char buffer[4096];
        socklen_t length = sizeof guest;
        const ssize_t bytes = toHost ? ::recvfrom(from, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&guest), &length)
                                     : ::recv(from, buffer, sizeof buffer, 0);
        if (bytes > 0 && toHost && size_t(bytes) >= countedBytes)
            ++fromGuest;
        if (bytes > 0 && int(random() % 100) >= lossPercent)
            onTheWay.push_back({std::chrono::steady_clock::now() + delay, toHost, std::string(buffer, size_t(bytes))});
    }

    void relay()
    {
        pollfd both[2] = {{front, POLLIN, 0}, {back, POLLIN, 0}};
        while (!stopping) {
            const auto now = std::chrono::steady_clock::now();
            while (!onTheWay.empty() && onTheWay.front().due <= now) {
                const OnTheWay& next = onTheWay.front();
                if (next.toHost)
                    ::sendto(back, next.bytes.data(), next.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&host),
                             sizeof host);
                else if (guest.sin_port != 0)
                    ::sendto(front, next.bytes.data(), next.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&guest),
                             sizeof guest);
                onTheWay.pop_front();
            }
            const int wait = onTheWay.empty() ? 20
                                              : int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        onTheWay.front().due - now)
                                                        .count()) + 1;
            if (::poll(both, 2, wait) <= 0)
                continue;
            if (both[0].revents & POLLIN)
                take(front, true);
            if (both[1].revents & POLLIN)
                take(back, false);
        }
    }

    std::mt19937 random;
    const std::chrono::milliseconds delay;
    const int front;
    const int back;
    sockaddr_in host{};
    sockaddr_in guest{};
    std::deque<OnTheWay> onTheWay;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
