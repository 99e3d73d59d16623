/*
 * Holds one shared handler pointer per event, in slots parallel to the list of names, so that
 * running an event takes an index and no search. Installing and removing change the object first
 * and touch the slot only when that succeeded, which keeps the cache in step with the object's
 * map.
 */
#include "WidgetHandlerCache.h"

#include "zoom/model/ZObject.h"

#include <strings.h>

// The array of names is kept by pointer: it must hold at least count entries and outlive the
// cache.
WidgetHandlerCache::WidgetHandlerCache(const char* const* eventNames, int count)
    : names(eventNames), slots(size_t(count))
{
}

int WidgetHandlerCache::Match(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (strcasecmp(name.c_str(), names[i]) == 0)
            return i;
    return -1;
}

void WidgetHandlerCache::Store(int index, const ZObject& object, const std::string& name)
{
    auto it = object.GetEventHandlers().find(name);
    // A name the map does not hold empties the slot, so no earlier handler stays behind.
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

bool WidgetHandlerCache::Install(ZObject& object, const std::string& name, const std::string& language,
                                 const std::string& file, const std::string& function, const std::string& code,
                                 const std::function<void(int)>& changed)
{
    // The qualified call goes straight to ZObject's own version, so a widget's override that calls
    // Install is not entered again.
    const bool installed = object.ZObject::SetEventHandler(name, language, file, function, code);
    if (installed)
        if (int index = Match(name); index >= 0) {
            // Looked up by the name as given, whose letter case may differ from the cache's own
            // spelling.
            Store(index, object, name);
            if (changed)
                changed(index);
        }
    return installed;
}

bool WidgetHandlerCache::Remove(ZObject& object, const std::string& name, const std::function<void(int)>& changed)
{
    const bool removed = object.ZObject::RemoveEventHandler(name);
    if (removed)
        if (int index = Match(name); index >= 0) {
            Clear(index);
            if (changed)
                changed(index);
        }
    return removed;
}

bool WidgetHandlerCache::Run(int index, ZObject& object, const Kwargs& kwargs) const
{
    // Held while it runs: a handler may remove itself.
    std::shared_ptr<ZObjectEventHandler> handler = slots[size_t(index)];
    return handler && object.RunEventHandler(*handler, kwargs);
}
