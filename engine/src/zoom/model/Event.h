// The named events that objects of the scripted interface send each other, their keyword
// arguments, the alarms posted for the game, and the XML form of an event in a saved state.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class ZObject;

// How an event travels from the object it starts at.
enum class DispatchMode : uint32_t { UNICAST, BROADCAST, UPWARD, ROUTED, CHAINED, SIGNAL };

// The kinds of keyword argument, in the order of Kwarg's value alternatives.
enum class KwargType : uint32_t { NIL, OBJECT, TEXT, NUMBER, BOOL };

// Bits of a status mask: an object passes when each named flag is set on it and on all its
// ancestors; 0 (and any value above 15) lets every object pass.
constexpr uint32_t STATUS_ACTIVE = 1;
constexpr uint32_t STATUS_VISIBLE = 2;
constexpr uint32_t STATUS_COLLIDABLE = 4;
constexpr uint32_t STATUS_ENABLED = 8;

struct Kwarg {
    std::string name;
    // Nothing, an object's serial number (0 for none), a text, a number or a flag.
    std::variant<std::monostate, uint32_t, std::string, double, bool> value;

    KwargType Type() const { return KwargType(value.index()); }
};
using Kwargs = std::vector<Kwarg>;

struct Event {
    DispatchMode dispatchMode = DispatchMode::UNICAST;
    uint32_t statusMask = 0;
    ZObject* object = nullptr; // the sender of an event sent at once; null for posted events
    double delay = 0;
    uint32_t objSerialNumber = 0;
    std::string handlerName;
    Kwargs kwargs;

    // Appends the event as an `Event` element at `indent` tabs.
    void Serialize(std::string& text, int indent) const;
    // Fills the event from an `Event` element; false, with the reason in `error`, when the
    // element is malformed (unknown mode or type word, unreadable value, empty handler name).
    bool Deserialize(const boost::property_tree::ptree& element, std::string* error);
};

struct Alarm {
    std::string text;
    double delay = 0;
    DispatchMode dispatchMode = DispatchMode::SIGNAL;
    uint32_t statusMask = 0;
};

// "UNICAST" ... "SIGNAL"; reading ignores letter case and refuses any other word.
const char* dispatchModeName(DispatchMode mode);
bool dispatchModeFromName(const std::string& name, DispatchMode* mode);
// "NIL" ... "BOOL", the same way.
const char* kwargTypeName(KwargType type);
bool kwargTypeFromName(const std::string& name, KwargType* type);
