// The stable name under which scripts hold a C++ object that can die while they still refer
// to it (a tank, a trigger, an interface object). The object owns one ScriptHandle as a
// member named scriptHandle; userdata keep only its slot and generation, so a script that
// uses an object after it is gone gets a clean error instead of a dangling pointer. The
// handle table is shared by every state and thread: handles are made and destroyed under a
// lock, and looked up without one.
#pragma once

#include <cstdint>

namespace kvlua {

class ScriptHandle {
public:
    ScriptHandle();
    ~ScriptHandle();
    ScriptHandle(const ScriptHandle&) = delete;
    ScriptHandle& operator=(const ScriptHandle&) = delete;

    uint32_t Slot() const { return slot; }
    uint32_t Generation() const { return generation; }
    // Slot and generation in one number, unique over the life of the process.
    uint64_t Key() const { return uint64_t(generation) << 32 | slot; }

    // The object takes a new identity (a pooled record launched again): every reference that
    // scripts kept to its previous life is dead.
    void Renew();

    // The live handle of this slot and generation, or null. O(1).
    static const ScriptHandle* Find(uint32_t slot, uint32_t generation);

private:
    uint32_t slot;
    uint32_t generation; // never 0
};

} // namespace kvlua
