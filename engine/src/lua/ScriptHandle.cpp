#include "ScriptHandle.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace kvlua {

namespace {

constexpr uint32_t kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kMaxChunks = 4096;

struct Entry {
    std::atomic<uint32_t> generation{1};
    std::atomic<const ScriptHandle*> handle{nullptr};
};

// Slots live in chunks that never move, so a look-up reads them without the lock while
// another thread adds a chunk. The chunk pointers are constant-initialized and the chunks
// never freed: objects with handles may live in other static objects, whose destructors
// run in no fixed order.
constinit std::atomic<Entry*> chunks[kMaxChunks] = {};

// Hands out and takes back slots. Never destroyed, for the same reason.
class HandleTable {
public:
    static HandleTable& Get()
    {
        static auto* table = new HandleTable;
        return *table;
    }

    // A free slot now owned by handle; sets slot and generation.
    void Take(const ScriptHandle* handle, uint32_t& slot, uint32_t& generation)
    {
        std::lock_guard lock(mutex);
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = used++;
            if ((slot >> kChunkBits) >= kMaxChunks)
                throw std::length_error("too many objects with script handles");
            auto& chunk = chunks[slot >> kChunkBits];
            if (!chunk.load(std::memory_order_relaxed))
                chunk.store(new Entry[kChunkSize], std::memory_order_release);
        }
        Entry& entry = At(slot);
        generation = entry.generation.load(std::memory_order_relaxed);
        entry.handle.store(handle, std::memory_order_relaxed);
    }

    // Ends the slot's current generation. A slot whose generations are used up is never
    // handed out again, so an old key can never name a new object.
    void Release(uint32_t slot)
    {
        std::lock_guard lock(mutex);
        Entry& entry = At(slot);
        entry.handle.store(nullptr, std::memory_order_relaxed);
        uint32_t next = entry.generation.load(std::memory_order_relaxed) + 1;
        entry.generation.store(next, std::memory_order_release);
        if (next != 0)
            freeSlots.push_back(slot);
    }

private:
    Entry& At(uint32_t slot) { return chunks[slot >> kChunkBits].load(std::memory_order_relaxed)[slot & (kChunkSize - 1)]; }

    std::mutex mutex;
    std::vector<uint32_t> freeSlots;
    uint32_t used = 0;
};

} // namespace

ScriptHandle::ScriptHandle()
{
    HandleTable::Get().Take(this, slot, generation);
}

ScriptHandle::~ScriptHandle()
{
    HandleTable::Get().Release(slot);
}

void ScriptHandle::Renew()
{
    HandleTable& table = HandleTable::Get();
    table.Release(slot);
    table.Take(this, slot, generation);
}

const ScriptHandle* ScriptHandle::Find(uint32_t slot, uint32_t generation)
{
    if ((slot >> kChunkBits) >= kMaxChunks)
        return nullptr;
    const Entry* chunk = chunks[slot >> kChunkBits].load(std::memory_order_acquire);
    if (!chunk)
        return nullptr;
    const Entry& entry = chunk[slot & (kChunkSize - 1)];
    if (entry.generation.load(std::memory_order_acquire) != generation)
        return nullptr;
    return entry.handle.load(std::memory_order_relaxed);
}

} // namespace kvlua
