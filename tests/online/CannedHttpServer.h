// An HTTP server on the loopback interface that answers each request with the next of a list
// of canned answers (the last one repeats), after an optional delay, and records what it was
// sent. It stands in for the backend where the backend cannot be made to fail as a test needs:
// 500s, broken bodies, slow answers, answers trickled a byte at a time, redirects.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CannedHttpServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        int delayMs = 0;
        // Above 0: the body goes one byte per this many milliseconds, until the server stops.
        int trickleMs = 0;
        // A "Location" header line with this address, for a redirect.
        std::string location = {};
    };
    struct Request {
        std::string head; // request line and header lines
        std::string body;
    };

    explicit CannedHttpServer(std::vector<Answer> answers);
    ~CannedHttpServer();

    // "http://127.0.0.1:<port>"
    std::string url() const;
    std::vector<Request> requests();

private:
    void serve();
    void answer(int client);

    std::vector<Answer> answers;
    size_t next = 0;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<Request> received;
    std::thread thread;
};
