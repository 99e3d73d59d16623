#include "ScriptHandle.h"

#include <unordered_map>

namespace kvlua {

namespace {

std::unordered_map<uint64_t, void*>& liveHandles()
{
    static std::unordered_map<uint64_t, void*> handles;
    return handles;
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
