#include "ClassInfo.h"

namespace kvlua {

void* castTo(void* p, const ClassInfo* from, const ClassInfo* to)
{
    for (const ClassInfo* c = from; c; c = c->parent) {
        if (c == to)
            return p;
        if (!c->parent)
            break;
        p = c->toParent(p);
    }
    return nullptr;
}

bool isA(const ClassInfo* cls, const ClassInfo* base)
{
    for (const ClassInfo* c = cls; c; c = c->parent)
        if (c == base)
            return true;
    return false;
}

} // namespace kvlua
