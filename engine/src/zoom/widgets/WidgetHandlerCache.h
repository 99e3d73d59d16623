// The handlers a widget runs for events of its own kind (press, drag, layout change, ...),
// cached by event so the per-frame and per-input paths never search the handler map.
#pragma once

#include "zoom/model/Event.h"
#include "zoom/model/ZObjectEventHandler.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZObject;

class WidgetHandlerCache {
public:
    WidgetHandlerCache(const char* const* names, int count);

    // The first event name equal to `name` ignoring letter case, or -1.
    int Match(const std::string& name) const;
    // The object's handler installed under `name` goes into the slot.
    void Store(int index, const ZObject& object, const std::string& name);
    void Clear(int index) { slots[size_t(index)] = nullptr; }
    void ClearAll();
    // Every slot from the handler stored under exactly its event name (after a copy).
    void RefillExact(const ZObject& object);
    bool Has(int index) const { return slots[size_t(index)] != nullptr; }
    const char* Name(int index) const { return names[index]; }
    int Count() const { return int(slots.size()); }
    // Installs the handler on the object as ZObject does; when it is for one of the cache's
    // events, caches it and calls `changed` (if given) with the event's index.
    bool Install(ZObject& object, const std::string& name, const std::string& language, const std::string& file,
                 const std::string& function, const std::string& code,
                 const std::function<void(int)>& changed = nullptr);
    // Removes the object's handler as ZObject does; when it was for one of the cache's events,
    // empties its slot and calls `changed` (if given) with the event's index.
    bool Remove(ZObject& object, const std::string& name, const std::function<void(int)>& changed = nullptr);
    // Runs the cached handler on the object; false when none is cached.
    bool Run(int index, ZObject& object, const Kwargs& kwargs = {}) const;

private:
    const char* const* names;
    std::vector<std::shared_ptr<ZObjectEventHandler>> slots;
};
