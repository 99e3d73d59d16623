/*
 * Exposes the engine to Lua as two classes, Zoom and ZObject, and one global, "zoom", through
 * which scripts look up objects and send alarms. The bindings mostly adapt arguments: an omitted
 * one becomes a default, a mode name becomes a DispatchMode, and a script table becomes Kwargs.
 * Bad mode names and tables are raised as kvlua::Error.
 */
#include "zoomScripting.h"

#include "Zoom.h"

#include "lua/LuaClass.h"

#include <cstdio>
#include <optional>

namespace {

DispatchMode modeOf(const std::optional<std::string>& name, DispatchMode otherwise)
{
    if (!name)
        return otherwise;
    // Left uninitialised on purpose of the check below: it is returned only once the lookup has
    // succeeded.
    DispatchMode mode;
    if (!dispatchModeFromName(*name, &mode))
        throw kvlua::Error("unknown dispatch mode '" + *name + "'");
    return mode;
}

// The keyword-argument table of a script, converted on its state's main thread.
Kwargs kwargsOf(ZObject& object, const std::optional<kvlua::LuaRef>& table)
{
    Kwargs kwargs;
    Zoom* zoom = object.GetZoom();
    // No table, or an object that belongs to no Zoom, means an event without arguments and not an
    // error.
    if (!table || !table->IsSet() || !zoom)
        return kwargs;
    lua_State* L = table->State();
    // The conversion reads the table at index -1, so it has to be on top of the stack when the
    // call is made.
    table->Push(L);
    std::string error;
    const bool ok = zoom->Lua_ConvertTableObjectToOrderedKwargs(kwargs, -1, &error);
    // Popped before the result is checked, so that the throw below does not leave the table on the
    // stack.
    lua_pop(L, 1);
    if (!ok)
        throw kvlua::Error("keyword arguments: " + error);
    return kwargs;
}

std::string textForm(const ZObject& object)
{
    // The longest text is 27 characters for a 32-bit serial number, 16 before the digits, 10
    // digits and the bracket, so it fits with its terminator.
    char text[48];
    std::snprintf(text, sizeof text, "[zObjectSerial#:%u]", object.GetSerialNumber());
    return text;
}

} // namespace

void registerZoomScripting(lua_State* L, Zoom& zoom)
{
    kvlua::Class<Zoom>(L, "Zoom")
        .method("LookUpBySerialNumber", [](Zoom& z, uint32_t n) { return z.LookUpBySerialNumber(n); })
        .method("LookUpById", [](Zoom& z, const std::string& id) { return z.LookUpById(id); })
        .method("SendAlarm",
                [](Zoom& z, const std::string& text, std::optional<std::string> mode, std::optional<uint32_t> mask) {
                    // Alarms default to SIGNAL, while the events below default to UNICAST.
                    z.SendAlarm(text, modeOf(mode, DispatchMode::SIGNAL), mask.value_or(0));
                })
        .method("PostAlarm", [](Zoom& z, const std::string& text, std::optional<double> delay,
                                std::optional<std::string> mode, std::optional<uint32_t> mask) {
            // Scripts pass the delay second, before mode and mask, but the engine takes it last.
            // PostEvent differs again: there the script's delay follows the mask.
            z.PostAlarm(text.c_str(), modeOf(mode, DispatchMode::SIGNAL), mask.value_or(0), delay.value_or(0));
        });
    kvlua::Stack<Zoom*>::Push(L, &zoom);
    lua_setglobal(L, "zoom");

    kvlua::Class<ZObject>(L, "ZObject")
        .metamethod("__tostring", [](const ZObject& object) { return textForm(object); })
        .method("Deserialized", &ZObject::Deserialized)
        .method("GetAttribute", &ZObject::GetAttribute)
        .method("SetAttribute", &ZObject::SetAttribute)
        .method("SendEvent",
                [](ZObject& object, const std::string& name, std::optional<std::string> mode,
                   std::optional<uint32_t> mask, std::optional<kvlua::LuaRef> table) {
                    // The arguments are converted before the call is made, so an unknown mode or
                    // an unconvertible table throws without any event being sent.
                    return object.SendEventKwargs(name, modeOf(mode, DispatchMode::UNICAST), mask.value_or(0),
                                                  kwargsOf(object, table));
                })
        .method("PostEvent",
                [](ZObject& object, const std::string& name, std::optional<std::string> mode,
                   std::optional<uint32_t> mask, std::optional<double> delay, std::optional<kvlua::LuaRef> table) {
                    object.PostEventKwargs(name, modeOf(mode, DispatchMode::UNICAST), mask.value_or(0),
                                           kwargsOf(object, table), delay.value_or(0));
                })
        .readonly("serialNumber", [](ZObject& object) { return object.GetSerialNumber(); })
        .property("id", [](ZObject& object) { return object.GetId(); },
                  [](ZObject& object, const std::string& id) { object.SetAttribute("id", id); })
        .property("activeFlag", [](ZObject& object) { return object.GetActiveFlag(); },
                  [](ZObject& object, bool on) { object.SetActiveFlag(on); })
        .property("visibleFlag", [](ZObject& object) { return object.GetVisibleFlag(); },
                  [](ZObject& object, bool on) { object.SetVisibleFlag(on); });
}
