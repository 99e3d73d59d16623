/*
 * Passes callables through a mutex-guarded deque to one thread, which sleeps on a condition until
 * there is work or the destructor asks it to end.
 */
#include "SerialQueue.h"

#include "cp_thread.h"

#include <future>
#include <pthread.h>

SerialQueue::SerialQueue(const std::string& name)
{
    cp_startThread(thread, "serial queue thread", [this, name] {
        // Thread names are limited to 15 characters.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        run();
    });
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    wake.notify_one();
    if (thread.joinable())
        thread.join();
}

void SerialQueue::Async(std::function<void()> piece)
{
    if (!thread.joinable()) {
        piece();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        work.push_back(std::move(piece));
    }
    wake.notify_one();
}

void SerialQueue::Sync(std::function<void()> piece)
{
    std::promise<void> done;
    // The references stay valid because this call waits for the piece. Called from a piece on the
    // queue's own thread, it would wait for itself.
    Async([&] {
        piece();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialQueue::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return ending || !work.empty(); });
        // Empty here means ending is set: pieces still queued run first.
        if (work.empty())
            return;
        std::function<void()> piece = std::move(work.front());
        work.pop_front();
        // Unlocked while the piece runs, so that it can queue more work.
        lock.unlock();
        piece();
        lock.lock();
    }
}
