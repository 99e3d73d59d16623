// Event files of scripted runs: an input is the whole file. Properties: an event for each line
// at most; every input event has a known type; an input event read with names reads again,
// written as plain numbers, into the same pass and the same bytes; a push has no empty key.
#include "EventScript.h"

#include "fuzz/fuzzing.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::string asNumbers(const ScheduledEvent& s)
{
    const CP_EVENT& e = s.event;
    long long x = e.x;
    long long y = e.y;
    if (e.type == CP_EVENT_CHAR) {
        uint32_t c = 0;
        std::memcpy(&c, reinterpret_cast<const char*>(&e) + 12, 4);
        x = c;
        y = 0;
    }
    return std::to_string(s.frame) + " " + std::to_string(e.type) + " " + std::to_string(e.code) + " " +
           std::to_string(e.mods) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(e.dx) + " " + std::to_string(e.dy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzFolders().Temp("events.txt");
    writeFuzzFile(path, data, size);
    const std::vector<ScheduledEvent> events = loadEventScript(path);
    fuzzRequire(events.size() <= size_t(std::count(data, data + size, '\n')) + 1, "an event for each line at most");
    for (const ScheduledEvent& s : events) {
        if (s.push) {
            for (const auto& [key, value] : *s.push)
                fuzzRequire(!key.empty(), "a push has no empty key");
            continue;
        }
        fuzzRequire(s.event.type >= CP_EVENT_KEYDOWN && s.event.type <= CP_EVENT_SYSTEM, "a known event type");
        ScheduledEvent again;
        std::string error;
        fuzzRequire(parseEventLine(asNumbers(s), &again, &error), "the event written as numbers reads again");
        fuzzRequire(again.frame == s.frame && std::memcmp(&again.event, &s.event, sizeof(CP_EVENT)) == 0,
                    "into the same event");
    }
    return 0;
}
