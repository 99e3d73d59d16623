/*
 * One thread takes connections in turn, sends each complete request to the backend over a
 * connection of its own, and returns or drops the answer. Whether to drop it is decided only after
 * the backend's answer has been read, so the request has run its course there first.
 */
#include "LossyRelay.h"
#include "loopbackSockets.h"

#include <unistd.h>

LossyRelay::LossyRelay(int backendPort, std::string lostPath, int lostAnswers)
    : backendPort(backendPort), lostPath(std::move(lostPath)), toLose(lostAnswers)
{
    listener = openLoopbackListener(port);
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
        const int client = acceptWithin(listener, 50);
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
    size_t headEnd = std::string::npos;
    const std::string request = readHttpMessage(client, 30, headEnd);
    const size_t lineEnd = request.find("\r\n");
    if (headEnd == std::string::npos)
        return;
    const int server = connectLoopback(backendPort);
    if (server < 0)
        return;
    sendAll(server, request);
    size_t answerHeadEnd = std::string::npos;
    std::string answer = readHttpMessage(server, 30, answerHeadEnd);
    ::close(server);
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Only the request line is searched, so the text in a header or body does not count. With
        // two answers to lose, the third matching request gets its answer back.
        if (toLose > 0 && request.substr(0, lineEnd).find(lostPath) != std::string::npos) {
            --toLose;
            ++lost;
            return;
        }
    }
    if (answerHeadEnd == std::string::npos)
        return;
    const size_t field = answer.find("\r\nConnection:");
    // A missing header gives npos, which fails this test, and a match beyond the head is in the
    // body and stays.
    if (field < answerHeadEnd)
        answer.erase(field, answer.find("\r\n", field + 2) - field);
    answer.insert(answer.find("\r\n"), "\r\nConnection: close");
    sendAll(client, answer);
}
