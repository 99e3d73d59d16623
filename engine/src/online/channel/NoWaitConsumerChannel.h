// The queue through which producer threads hand elements to the game thread. Producers may
// wait briefly for the lock (one append); the consumer, the game thread alone, never waits: a
// poll that finds the lock taken gets nothing this time and tries again on its next frame.
// Unbounded; elements leave in the order in which producers obtained the lock.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <utility>

// Stops the process when the calling thread is not the game thread.
void assertChannelConsumer();

template <class T>
class NoWaitConsumerChannel {
public:
    NoWaitConsumerChannel() = default;
    NoWaitConsumerChannel(const NoWaitConsumerChannel&) = delete;
    NoWaitConsumerChannel& operator=(const NoWaitConsumerChannel&) = delete;
    virtual ~NoWaitConsumerChannel() = default;

    void push(std::shared_ptr<T> element)
    {
        std::lock_guard<std::mutex> guard(mutex);
        queue.push_back(std::move(element));
    }

    // The oldest element, or empty when there is none or the lock is taken.
    std::shared_ptr<T> poll()
    {
        assertChannelConsumer();
        std::unique_lock<std::mutex> guard(mutex, std::try_to_lock);
        if (!guard.owns_lock() || queue.empty())
            return nullptr;
        std::shared_ptr<T> element = std::move(queue.front());
        queue.pop_front();
        return element;
    }

    // Empties the channel. The elements are released after the lock, so an element whose
    // destructor pushes into this channel does not deadlock.
    void clear()
    {
        std::deque<std::shared_ptr<T>> taken;
        {
            std::lock_guard<std::mutex> guard(mutex);
            taken.swap(queue);
        }
    }

protected:
    std::mutex mutex;

private:
    std::deque<std::shared_ptr<T>> queue;
};
