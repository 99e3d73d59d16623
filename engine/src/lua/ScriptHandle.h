// The stable name under which scripts hold a C++ object that can die while they still refer
// to it (a tank, a trigger, an interface object). The object owns one ScriptHandle; userdata
// keep only its serial number, so a script that uses an object after it is gone gets a clean
// error instead of a dangling pointer.
#pragma once

#include <cstdint>

namespace kvlua {

class ScriptHandle {
public:
    explicit ScriptHandle(void* owner);
    ~ScriptHandle();
    ScriptHandle(const ScriptHandle&) = delete;
    ScriptHandle& operator=(const ScriptHandle&) = delete;

    uint64_t Serial() const { return serial; }
    // The object takes a new identity (a pooled record launched again): every reference that
    // scripts kept to its previous life is dead.
    void Renew();

    // The owner of a live serial, or null.
    static void* Find(uint64_t serial);

private:
    void* owner;
    uint64_t serial;
};

} // namespace kvlua
