// A serial work queue: one thread of its own runs the queued work, one piece at a time, in
// the order it was queued. Without a thread (none started) each piece runs as it is queued,
// on the caller's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class SerialQueue {
public:
    explicit SerialQueue(const std::string& name);
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;
    // Runs what is still queued, then ends the thread.
    ~SerialQueue();

    void Async(std::function<void()> work);
    // Queues the work and waits until it ran.
    void Sync(std::function<void()> work);

private:
    void run();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool ending = false;
    std::thread thread;
};
