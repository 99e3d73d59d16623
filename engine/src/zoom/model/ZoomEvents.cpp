// Delivering events by the six dispatch modes, the queues of posted events and alarms, and
// the alarm history.
#include "Zoom.h"

#include "platform/cp_assert.h"

#include <algorithm>
#include <cstring>
#include <variant>

namespace {

// Delivers an event to one object that passed the status mask: its hook, its handler of the
// event's name, its closing hook (told the result only when the mode passes it on).
bool deliver(ZObject& object, const Event& event, bool passResult)
{
    object.BeginEvent(event.handlerName, event.kwargs);
    bool result = false;
    auto it = object.GetEventHandlers().find(event.handlerName);
    if (it != object.GetEventHandlers().end()) {
        // Held while it runs: the handler may remove itself.
        const std::shared_ptr<ZObjectEventHandler> handler = it->second;
        result = object.RunInlineScript(*handler, event.kwargs);
    }
    object.EndEvent(event.handlerName, event.kwargs, passResult && result);
    return result;
}

} // namespace

void Zoom::ConvertVarargsToOrderedKwargs(Kwargs& kwargs, int count, va_list args)
{
    kwargs.clear();
    for (int i = 0; i < count; ++i) {
        Kwarg kwarg;
        const char* name = va_arg(args, const char*);
        kwarg.name = name ? name : "";
        const int type = va_arg(args, int);
        switch (type) {
        case int(KwargType::NIL): va_arg(args, void*); break;
        case int(KwargType::OBJECT): {
            const ZObject* object = va_arg(args, const ZObject*);
            kwarg.value = object ? object->GetSerialNumber() : 0u;
            break;
        }
        case int(KwargType::TEXT): {
            const char* text = va_arg(args, const char*);
            kwarg.value = std::string(text ? text : "");
            break;
        }
        case int(KwargType::NUMBER): kwarg.value = va_arg(args, double); break;
        case int(KwargType::BOOL): kwarg.value = va_arg(args, int) != 0; break;
        default: CP_ASSERT(!"a keyword-argument type outside NIL..BOOL");
        }
        kwargs.push_back(std::move(kwarg));
    }
}

bool Zoom::DispatchEvent(const Event& event)
{
    BusyScope scope(*this);
    ZObject* start = event.object ? event.object : LookUpBySerialNumber(event.objSerialNumber);
    const uint32_t mask = event.statusMask;
    switch (event.dispatchMode) {
    case DispatchMode::UNICAST:
        return start && start->IsStatusConfirmedInHierarchy(mask) && deliver(*start, event, true);
    case DispatchMode::BROADCAST:
        if (start)
            start->BroadcastEvent(event.handlerName, mask, event.kwargs);
        return false;
    case DispatchMode::UPWARD:
        for (ZObject* object = start; object && object->IsStatusConfirmedInHierarchy(mask);
             object = object->GetParent())
            deliver(*object, event, false);
        return false;
    case DispatchMode::ROUTED:
        for (ZObject* object = start; object && object->IsStatusConfirmedInHierarchy(mask);
             object = object->GetParent())
            if (deliver(*object, event, true))
                return true;
        return false;
    case DispatchMode::CHAINED:
        if (start)
            start->ChainEvent(event.handlerName, mask, event.kwargs);
        return false;
    case DispatchMode::SIGNAL: {
        auto it = handlerTable.find(event.handlerName);
        if (it == handlerTable.end())
            return false;
        // The table as it stood when the signal went out; an object that left the tree
        // meanwhile is passed over.
        const std::vector<ZObject*> recipients = it->second;
        for (ZObject* object : recipients)
            if (object->GetZoom() == this && object->IsStatusConfirmedInHierarchy(mask))
                deliver(*object, event, false);
        return false;
    }
    }
    CP_ASSERT(!"a dispatch mode outside UNICAST..SIGNAL");
    return false;
}

bool Zoom::SendEvent(const std::string& name, DispatchMode mode, uint32_t statusMask, int kwargCount, ...)
{
    Kwargs kwargs;
    va_list args;
    va_start(args, kwargCount);
    ConvertVarargsToOrderedKwargs(kwargs, kwargCount, args);
    va_end(args);
    return root.SendEventKwargs(name, mode, statusMask, kwargs);
}

void Zoom::PostEvent(Event event)
{
    ++postsSincePass;
    queuedTextBytes += TextBytes(event.handlerName, event.kwargs);
    postedEvents.push_back(std::move(event));
}

size_t Zoom::TextBytes(const std::string& name, const Kwargs& kwargs)
{
    size_t bytes = name.size();
    for (const Kwarg& kwarg : kwargs) {
        bytes += kwarg.name.size();
        if (const auto* text = std::get_if<std::string>(&kwarg.value))
            bytes += text->size();
    }
    return bytes;
}

void Zoom::RecountQueuedText()
{
    queuedTextBytes = 0;
    for (const Event& event : postedEvents)
        queuedTextBytes += TextBytes(event.handlerName, event.kwargs);
    for (const Alarm& alarm : postedAlarms)
        queuedTextBytes += alarm.text.size();
    for (const std::string& text : alarmHistory)
        queuedTextBytes += text.size();
}

std::string Zoom::RefuseScriptPost() const
{
    if (postedEvents.size() + postedAlarms.size() >= POSTED_LIMIT)
        return std::to_string(postedEvents.size() + postedAlarms.size()) + " events and alarms already wait";
    if (postsSincePass >= POSTS_PER_PASS_LIMIT)
        return std::to_string(postsSincePass) + " events and alarms were posted since the queues' last pass";
    return {};
}

std::string Zoom::RefuseScriptQueuedText(size_t bytes) const
{
    if (bytes <= QUEUED_TEXT_LIMIT && queuedTextBytes <= QUEUED_TEXT_LIMIT - bytes)
        return {};
    return "the texts of the waiting events and alarms would pass " + std::to_string(QUEUED_TEXT_LIMIT) + " bytes";
}

// Delivers what was due when the pass began. What the handlers it runs post waits for the
// next pass, so a handler that posts itself again cannot keep one step going forever.
template <class Item, class Deliver>
bool Zoom::ProcessQueue(std::vector<Item>& queue, double step, Deliver deliverItem)
{
    if (queue.empty())
        return false;
    const uint32_t generation = queueGeneration;
    std::vector<Item> pending = std::move(queue);
    queue.clear();
    std::vector<Item> waiting;
    bool delivered = false;
    for (Item& item : pending) {
        if (queueGeneration != generation)
            break; // the queue was emptied or replaced; what is left of this pass is void
        if (item.delay <= 0) {
            deliverItem(item);
            delivered = true;
        } else {
            waiting.push_back(std::move(item));
        }
    }
    if (queueGeneration == generation) {
        waiting.insert(waiting.end(), std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
        queue = std::move(waiting);
    }
    for (Item& item : queue)
        item.delay -= step;
    return delivered;
}

bool Zoom::ProcessPostedEvents(double step)
{
    postsSincePass = 0;
    const bool delivered = ProcessQueue(postedEvents, step, [this](const Event& event) { DispatchEvent(event); });
    RecountQueuedText();
    return delivered;
}

void Zoom::SendAlarm(const std::string& text, DispatchMode mode, uint32_t statusMask)
{
    if (alarmCallback)
        alarmCallback(text.c_str());
    root.SendEventKwargs("OnAlarm", mode, statusMask, {{"text", text}});
    if (int(alarmHistory.size()) < alarmHistoryLimit) {
        alarmHistory.push_back(text);
        queuedTextBytes += text.size();
    }
}

void Zoom::PostAlarm(const char* text, DispatchMode mode, uint32_t statusMask, double delay)
{
    CP_ASSERT(text != nullptr);
    ++postsSincePass;
    postedAlarms.push_back({text, delay, mode, statusMask});
    queuedTextBytes += postedAlarms.back().text.size();
}

bool Zoom::ProcessPostedAlarms(double step)
{
    const bool delivered = ProcessQueue(
        postedAlarms, step, [this](const Alarm& alarm) { SendAlarm(alarm.text, alarm.dispatchMode, alarm.statusMask); });
    RecountQueuedText();
    return delivered;
}

bool Zoom::PopAlarmHistory(char* buffer, size_t size)
{
    if (alarmHistory.empty() || !buffer || size == 0)
        return false;
    const std::string& oldest = alarmHistory.front();
    const size_t length = oldest.size() < size - 1 ? oldest.size() : size - 1;
    std::memcpy(buffer, oldest.data(), length);
    buffer[length] = '\0';
    queuedTextBytes -= std::min(queuedTextBytes, alarmHistory.front().size());
    alarmHistory.erase(alarmHistory.begin());
    return true;
}
