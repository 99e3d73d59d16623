#include "ScriptHandle.h"

#include <unordered_map>

namespace kvlua {

namespace {

// Never destroyed: objects with handles may live in other static objects, whose destructors
// run in no fixed order with this one.
std::unordered_map<uint64_t, void*>& liveHandles()
{
    static auto* handles = new std::unordered_map<uint64_t, void*>;
    return *handles;
}

uint64_t nextSerial = 1;

} // namespace

ScriptHandle::ScriptHandle(void* owner)
    : owner(owner), serial(nextSerial++)
{
    liveHandles()[serial] = owner;
}

ScriptHandle::~ScriptHandle()
{
    liveHandles().erase(serial);
}

void ScriptHandle::Renew()
{
    liveHandles().erase(serial);
    serial = nextSerial++;
    liveHandles()[serial] = owner;
}

void* ScriptHandle::Find(uint64_t serial)
{
    auto it = liveHandles().find(serial);
    return it == liveHandles().end() ? nullptr : it->second;
}

} // namespace kvlua
