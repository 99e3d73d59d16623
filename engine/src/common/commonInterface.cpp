/*
 * Keeps one pointer to the installed hook table, so the table itself must outlive its use.
 */
#include "commonInterface.h"

namespace {

const CommonInterfaceHooks* g_interfaceHooks = nullptr;

} // namespace

void setCommonInterfaceHooks(const CommonInterfaceHooks* hooks)
{
    g_interfaceHooks = hooks;
}

const CommonInterfaceHooks* getCommonInterfaceHooks()
{
    return g_interfaceHooks;
}
