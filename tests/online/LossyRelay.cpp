#include "LossyRelay.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// One whole HTTP message (head and a Content-Length body) from a socket, or what came before
// the peer closed or the time ran out.
std::string readMessage(int socket)
{
    std::string text;
    char buffer[8192];
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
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
                if (at < headEnd)
                    wanted = size_t(std::atol(text.c_str() + at + 17));
            }
        }
        if (headEnd != std::string::npos && text.size() >= headEnd + 4 + wanted)
            break;
    }
    return text;
}

void sendAll(int socket, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

} // namespace

LossyRelay::LossyRelay(int backendPort, std::string lostPath, int lostAnswers)
    : backendPort(backendPort), lostPath(std::move(lostPath)), toLose(lostAnswers)
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("lossy relay: no socket");
    port = ntohs(address.sin_port);
    thread = std::thread(&LossyRelay::serve, this);
}

LossyRelay::~LossyRelay()
{
    stopping = true;
    thread.join();
    ::close(listener);
}

std::string LossyRelay::url() const
{
    return "http://127.0.0.1:" + std::to_string(port);
}

int LossyRelay::answersLost()
{
    std::lock_guard<std::mutex> guard(mutex);
    return lost;
}

void LossyRelay::serve()
{
    while (!stopping) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0) {
            relay(client);
            ::close(client);
        }
    }
}

// One request a connection: the answer goes back with the connection closed after it, so the
// client never reuses a connection the relay has dropped.
void LossyRelay::relay(int client)
{
    const std::string request = readMessage(client);
    const size_t lineEnd = request.find("\r\n");
    if (lineEnd == std::string::npos)
        return;
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(backendPort));
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (server >= 0)
            ::close(server);
        return;
    }
    sendAll(server, request);
    std::string answer = readMessage(server);
    ::close(server);
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (toLose > 0 && request.substr(0, lineEnd).find(lostPath) != std::string::npos) {
            --toLose;
            ++lost;
            return;
        }
    }
    const size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return;
    const size_t field = answer.find("\r\nConnection:");
    if (field < headEnd)
        answer.erase(field, answer.find("\r\n", field + 2) - field);
    answer.insert(answer.find("\r\n"), "\r\nConnection: close");
    sendAll(client, answer);
}
