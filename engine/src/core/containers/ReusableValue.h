// A value that its owner writes again and again and hands out to other threads as shared
// pointers (the match model's message, to a transport and an outbox). The owner may write it
// again only when no pointer it handed out is left, and only after everything those pointers'
// threads did with it. A use count cannot tell that (it is read with relaxed order); here the
// last holder to let go clears a held flag with release order, and the owner reads the flag
// with acquire order. The owner's calls come from one thread at a time.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

template <class T>
class ReusableValue {
public:
    // Whether there is a value and no pointer handed out to it is left: the owner may write it.
    bool IsFree() const { return value && !held->load(std::memory_order_acquire); }

    // A new value in place of the old one, which stays with whoever still holds it.
    void Replace(std::shared_ptr<T> fresh)
    {
        value = std::move(fresh);
        held = std::make_shared<std::atomic<bool>>(false);
    }

    // The value, to write only while it is free (or just replaced).
    T& Get() const { return *value; }

    // A pointer to hand out: the value counts as held until it and every copy of it are gone.
    std::shared_ptr<T> HandOut()
    {
        held->store(true, std::memory_order_relaxed);
        return std::shared_ptr<T>(value.get(), [kept = value, flag = held](T*) {
            flag->store(false, std::memory_order_release);
        });
    }

private:
    std::shared_ptr<T> value;
    std::shared_ptr<std::atomic<bool>> held;
};
