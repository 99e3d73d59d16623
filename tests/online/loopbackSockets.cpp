/*
 * Blocking TCP helpers for both ends of an HTTP exchange over 127.0.0.1. A listener gets its port
 * from the kernel, and that port is what a client connects to. Either end then reads and writes
 * whole messages on the connected socket. Descriptors handed back belong to the caller, who closes
 * them.
 */
#include "loopbackSockets.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace {

sockaddr_in loopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

} // namespace

int openLoopbackListener(int& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    // Binding port 0 lets the kernel pick a free one, so parallel runs don't collide; getsockname
    // then overwrites address with the real port.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        throw std::runtime_error("loopback server: no socket");
    }
    port = ntohs(address.sin_port);
    return listener;
}

// Gives -1 both when nobody connects within waitMs and when poll or accept fails.
int acceptWithin(int listener, int waitMs)
{
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, waitMs) <= 0)
        return -1;
    return ::accept(listener, nullptr, nullptr);
}

int connectLoopback(int port)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopbackAddress(port);
    if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return server;
    if (server >= 0)
        ::close(server);
    return -1;
}

std::string readHttpMessage(int socket, int seconds, size_t& headEnd)
{
    std::string text;
    char buffer[8192];
    headEnd = std::string::npos;
    size_t wanted = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Short waits bring the loop back to the deadline check even when the other end stays
        // silent.
        pollfd readable{socket, POLLIN, 0};
        if (::poll(&readable, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        if (headEnd == std::string::npos && (headEnd = text.find("\r\n\r\n")) != std::string::npos) {
            for (const char* field : {"\nContent-Length: ", "\ncontent-length: "}) {
                const size_t at = text.find(field);
                // Without the field, at is npos and fails this test, as does a match in the body.
                // 17 is the length of either field string, newline and space included.
                if (at < headEnd)
                    wanted = size_t(std::atol(text.c_str() + at + 17));
            }
        }
        // With headEnd 40 and a length of 5, the message is complete at 49 bytes.
        if (headEnd != std::string::npos && text.size() >= headEnd + 4 + wanted)
            break;
    }
    return text;
}

void sendAll(int socket, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}
