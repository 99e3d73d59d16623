// The queue through which producer threads hand elements to the game thread. Producers may
// wait briefly for the lock (one append); the consumer, the game thread alone, never waits: a
// poll that finds the lock taken gets nothing this time and tries again on its next frame.
// Unbounded by itself (a producer that bounds what waits folds and drops through the two
// operations below); elements leave in the order in which producers obtained the lock.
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

    // Puts the element in the place of the first waiting one for which same answers true;
    // false (nothing changed) when none does. The replaced element is released after the lock.
    template <class Same>
    bool fold(std::shared_ptr<T> element, Same same)
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (std::shared_ptr<T>& waiting : queue)
            if (same(*waiting)) {
                std::swap(waiting, element);
                return true;
            }
        return false;
    }

    // Takes out the first waiting element for which which answers true; whether there was one.
    template <class Which>
    bool dropFirst(Which which)
    {
        std::shared_ptr<T> dropped;
        std::lock_guard<std::mutex> guard(mutex);
        for (auto it = queue.begin(); it != queue.end(); ++it)
            if (which(**it)) {
                dropped = std::move(*it);
                queue.erase(it);
                return true;
            }
        return false;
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
