#include "CannedHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

CannedHttpServer::CannedHttpServer(std::vector<Answer> cannedAnswers) : answers(std::move(cannedAnswers))
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("canned server: no socket");
    port = ntohs(address.sin_port);
    thread = std::thread(&CannedHttpServer::serve, this);
}

CannedHttpServer::~CannedHttpServer()
{
    stopping = true;
    thread.join();
    ::close(listener);
}

std::string CannedHttpServer::url() const
{
    return "http://127.0.0.1:" + std::to_string(port);
}

std::vector<CannedHttpServer::Request> CannedHttpServer::requests()
{
    std::lock_guard<std::mutex> guard(mutex);
    return received;
}

void CannedHttpServer::serve()
{
    while (!stopping) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0) {
            answer(client);
            ::close(client);
        }
    }
}

void CannedHttpServer::answer(int client)
{
    std::string text;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        if (headEnd == std::string::npos && (headEnd = text.find("\r\n\r\n")) != std::string::npos) {
            const size_t field = text.find("\nContent-Length: ");
            wanted = field < headEnd ? size_t(std::atol(text.c_str() + field + 17)) : 0;
        }
        if (headEnd != std::string::npos && text.size() >= headEnd + 4 + wanted)
            break;
    }
    if (headEnd == std::string::npos)
        return;
    Answer reply;
    {
        std::lock_guard<std::mutex> guard(mutex);
        received.push_back({text.substr(0, headEnd), text.substr(headEnd + 4)});
        reply = answers[std::min(next, answers.size() - 1)];
        ++next;
    }
    for (int waited = 0; waited < reply.delayMs && !stopping; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string response = "HTTP/1.1 " + std::to_string(reply.status) +
                                 " Canned\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                 std::to_string(reply.body.size()) + "\r\n\r\n";
    if (reply.trickleMs <= 0) {
        const std::string whole = response + reply.body;
        ::send(client, whole.data(), whole.size(), MSG_NOSIGNAL);
        return;
    }
    ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
    for (size_t i = 0; i < reply.body.size() && !stopping; ++i) {
        if (::send(client, &reply.body[i], 1, MSG_NOSIGNAL) != 1)
            return;
        for (int waited = 0; waited < reply.trickleMs && !stopping; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
