// What the binding layer knows of one C++ class that scripts see: its Lua name, its parent
// and how to turn a pointer to it into a pointer to that parent. One record per C++ type for
// the whole process; every Lua state that registers the class shares it.
#pragma once

#include <cstddef>

namespace kvlua {

struct ClassInfo {
    const char* name = nullptr; // also the registry key of the class's metatable; null until registered
    const ClassInfo* parent = nullptr;
    void* (*toParent)(void*) = nullptr;
    void (*destroy)(void*) = nullptr; // a value held inside a userdata
    size_t size = 0;
    size_t align = 1;
};

template <class T>
ClassInfo& classInfo()
{
    static ClassInfo info;
    return info;
}

// The object p of class `from` seen as a `to`; null when `from` is not a `to`.
void* castTo(void* p, const ClassInfo* from, const ClassInfo* to);
bool isA(const ClassInfo* cls, const ClassInfo* base);

} // namespace kvlua
