/*
 * One thread accepts loopback connections in turn, reads one request from each, records it and
 * writes a canned reply before closing. The listener is opened before the thread starts, since
 * serve() uses it and url() needs its port. The mutex covers what that thread shares with a test
 * that reads the requests meanwhile.
 */
#include "CannedHttpServer.h"
#include "loopbackSockets.h"

#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

CannedHttpServer::CannedHttpServer(std::vector<Answer> cannedAnswers) : answers(std::move(cannedAnswers))
{
    listener = openLoopbackListener(port);
    thread = std::thread(&CannedHttpServer::serve, this);
}

CannedHttpServer::~CannedHttpServer()
{
    // The loops check this flag, the delays every 10 ms, so the join does not sit out a long
    // canned delay.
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
        const int client = acceptWithin(listener, 50);
        if (client >= 0) {
            answer(client);
            ::close(client);
        }
    }
}

void CannedHttpServer::answer(int client)
{
    size_t headEnd = std::string::npos;
    const std::string text = readHttpMessage(client, 10, headEnd);
    if (headEnd == std::string::npos)
        return;
    Answer reply;
    {
        std::lock_guard<std::mutex> guard(mutex);
        received.push_back({text.substr(0, headEnd), text.substr(headEnd + 4)});
        // The index stops at the last entry: with two answers, the first three requests get
        // entries 0, 1 and 1. The list must hold at least one answer.
        reply = answers[std::min(next, answers.size() - 1)];
        ++next;
    }
    for (int waited = 0; waited < reply.delayMs && !stopping; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string location = reply.location.empty() ? "" : "Location: " + reply.location + "\r\n";
    const std::string response = "HTTP/1.1 " + std::to_string(reply.status) +
                                 " Canned\r\nContent-Type: application/json\r\nConnection: close\r\n" + location +
                                 "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
    if (reply.trickleMs <= 0) {
        sendAll(client, response + reply.body);
        return;
    }
    sendAll(client, response);
    for (size_t i = 0; i < reply.body.size() && !stopping; ++i) {
        // With MSG_NOSIGNAL a client that has hung up makes the send fail instead of raising a
        // SIGPIPE that would end the test program.
        if (::send(client, &reply.body[i], 1, MSG_NOSIGNAL) != 1)
            return;
        for (int waited = 0; waited < reply.trickleMs && !stopping; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
