/*
 * Keeps one handler pointer per event name in a fixed table, so that running an event by its index
 * needs no search. A slot holds what the object had when Store or RefillExact last read it;
 * handlers added or removed later show only after another such call.
 */
#include "WidgetHandlerCache.h"

#include "ZObject.h"

#include <strings.h>

WidgetHandlerCache::WidgetHandlerCache(const char* const* eventNames, int count)
    : names(eventNames), slots(size_t(count))
{
}

int WidgetHandlerCache::Match(const std::string& name) const
{
    // Case is ignored here, whereas Store looks the given spelling up as it stands.
    for (int i = 0; i < Count(); ++i)
        if (strcasecmp(name.c_str(), names[i]) == 0)
            return i;
    return -1;
}

void WidgetHandlerCache::Store(int index, const ZObject& object, const std::string& name)
{
    auto it = object.GetEventHandlers().find(name);
    slots[size_t(index)] = it == object.GetEventHandlers().end() ? nullptr : it->second;
}

void WidgetHandlerCache::ClearAll()
{
    for (auto& slot : slots)
        slot = nullptr;
}

void WidgetHandlerCache::RefillExact(const ZObject& object)
{
    for (int i = 0; i < Count(); ++i)
        Store(i, object, names[i]);
}

bool WidgetHandlerCache::Run(int index, ZObject& object, const Kwargs& kwargs) const
{
    // Held while it runs: a handler may remove itself.
    std::shared_ptr<ZObjectEventHandler> handler = slots[size_t(index)];
    return handler && object.RunEventHandler(*handler, kwargs);
}
