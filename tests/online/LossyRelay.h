// A relay on the loopback interface in front of the real backend: it passes each request on
// and its answer back, except that the answers to the first requests whose request line holds
// a given text are thrown away, the connection closed as if the network had dropped it. The
// server has acted on those requests; the client never hears of it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class LossyRelay {
public:
    // backendPort: the server's port on 127.0.0.1.
    LossyRelay(int backendPort, std::string lostPath, int lostAnswers);
    ~LossyRelay();

    // "http://127.0.0.1:<port>"
    std::string url() const;
    int answersLost();

private:
    void serve();
    void relay(int client);

    const int backendPort;
    const std::string lostPath;
    int toLose;
    int lost = 0;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::thread thread;
};
