// A budget of log lines for what strangers on the network can make happen without end (ignored
// datagrams and packets): a few lines a second get through, the rest are counted, and the next
// line that gets through says how many were left out. Any thread.
#pragma once

#include <cstdint>
#include <mutex>

class LogBudget {
public:
    explicit LogBudget(int linesPerSecond = 5) : linesPerSecond(linesPerSecond) {}

    // cp_log's format, spent from the budget.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The whole budget again, for a new match or shop: what an earlier one spent in its last
    // second must not silence the first lines of the next.
    void Renew();

private:
    const int linesPerSecond;
    std::mutex lock;
    uint32_t windowStart = 0;
    bool started = false;
    int spent = 0;
    int leftOut = 0;
};
