#include "commonInterface.h"

namespace {

const CommonInterfaceHooks* g_hooks = nullptr;

} // namespace

void setCommonInterfaceHooks(const CommonInterfaceHooks* hooks)
{
    g_hooks = hooks;
}

const CommonInterfaceHooks* getCommonInterfaceHooks()
{
    return g_hooks;
}
