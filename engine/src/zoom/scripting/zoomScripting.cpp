// The class Zoom of the interface Lua state and its single instance, the global zoom: object
// creation and destruction, events, alarms, the finders from the root object and the
// look-ups of the root's tables.
#include "zoomScripting.h"

#include "zoom/model/Zoom.h"
#include "zobjectScripting.h"
#include "zoomGlobals.h"
#include "zoomLuaValues.h"

#include "graphics/banks/SpriteSheet.h"
#include "lua/Error.h"
#include "lua/LuaClass.h"

#include <lua.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace {

using kvlua::LuaRef;
using std::optional;
using Mask = optional<uint32_t>;
using Depth = optional<int>;

// The root's all-finders give nil rather than an empty table.
template <class Find>
ZObjectList listOrNil(Find find)
{
    ZObjectList list;
    // This flag is what makes Stack<ZObjectList>::Push send nil for an empty list, so scripts can
    // test the result directly.
    list.nilWhenEmpty = true;
    // The finder receives the vector by reference and fills it in place.
    find(list.objects);
    return list;
}

// An attribute value as its document text; false for a type that has none.
bool attributeText(lua_State* L, int index, std::string& text)
{
    // Switching on the actual type keeps tables, functions, nil and the like out, and leaves text
    // unset for them.
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: text = lua_toboolean(L, index) ? "TRUE" : "FALSE"; return true;
    case LUA_TNUMBER: {
        char buffer[64];
        // Seventeen significant digits are enough to read a double back unchanged: 5 becomes "5"
        // and 0.1 becomes "0.10000000000000001". Integers pass through double too, so very large
        // ones can be rounded.
        std::snprintf(buffer, sizeof buffer, "%.*g", 17, double(lua_tonumber(L, index)));
        text = buffer;
        return true;
    }
    case LUA_TSTRING: text = lua_tostring(L, index); return true;
    default: return false;
    }
}

// The text-keyed entries of a script's attribute table.
std::map<std::string, std::string> attributeMap(const LuaRef& table)
{
    std::map<std::string, std::string> attributes;
    lua_State* L = table.State();
    table.Push(L);
    // A value that is not a table is no error here; it yields an empty map.
    if (lua_istable(L, -1)) {
        // A nil key asks lua_next for the first entry.
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            std::string value;
            // The key's type must be tested before lua_tostring: converting a numeric key in place
            // would confuse the next lua_next. Entries with other keys, or with values that have
            // no text form, are skipped silently.
            if (lua_type(L, -2) == LUA_TSTRING && attributeText(L, -1, value))
                attributes[lua_tostring(L, -2)] = value;
            // Drops the value but keeps the key, which lua_next needs to go on. At the end
            // lua_next removes the key itself, leaving just the table for the pop below.
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return attributes;
}

void refuseUnless(const std::string& refusal, const char* request)
{
    // An empty refusal means the request is allowed. Otherwise its text becomes a Lua error headed
    // by the request's name, and the caller's remaining steps do not run.
    if (!refusal.empty())
        throw kvlua::Error(std::string(request) + ": " + refusal);
}

// The parent of CreateObject: an object, the id of one, or the root object.
ZObject* parentOf(Zoom& z, lua_State* L, const optional<LuaRef>& parent)
{
    // Null stands for the root object, so leaving the parent out and passing nil come to the same.
    if (!parent || !parent->IsSet())
        return nullptr;
    parent->Push(L);
    ZObject* object = nullptr;
    // Only a real string counts as an id. A number is not converted; like other values that are
    // not objects it falls to the branch below and gives null.
    if (lua_type(L, -1) == LUA_TSTRING)
        object = z.LookUpById(lua_tostring(L, -1));
    else
        object = kvlua::Stack<ObjectArgument>::Get(L, -1).object;
    lua_pop(L, 1);
    return object;
}

void registerObjects(kvlua::Class<Zoom>& cls)
{
    // Without a view the ratio is 1, so scripts can multiply or divide by it regardless.
    cls.method("DevicePixelRatio", [](Zoom& z) { return z.GetView() ? z.GetView()->GetScale() : 1.0; })
        .method("CreateObject",
                [](lua_State* L, Zoom& z, const std::string& type, optional<std::string> id, optional<LuaRef> parent,
                   optional<LuaRef> attributes) {
                    // Asked first, so a script at its object limit is stopped before its attribute
                    // table is read and copied.
                    refuseUnless(z.RefuseScriptObject(), "CreateObject");
                    std::map<std::string, std::string> map;
                    if (attributes && attributes->IsSet())
                        map = attributeMap(*attributes);
                    // The id is charged like an attribute: 2 for the name "id" plus its length. An
                    // id "ok" with width = 100 costs 2 + 2 for the id and 5 + 3 for the attribute,
                    // 12 bytes in all.
                    size_t bytes = id ? 2 + id->size() : 0;
                    for (const auto& [name, value] : map)
                        bytes += name.size() + value.size();
                    // The whole cost is checked before the object exists, so a refusal leaves
                    // nothing half made.
                    refuseUnless(z.RefuseScriptAttributeText(bytes), "CreateObject");
                    // A null map tells CreateObject that no attributes were given, which differs
                    // from passing an empty table.
                    ZObject* made = z.CreateObject(type, id.value_or(""), parentOf(z, L, parent),
                                                   attributes && attributes->IsSet() ? &map : nullptr);
                    // Texts of declared attributes the object keeps count like those it is given later.
                    if (made) {
                        // The sizes match those summed for the check above, name plus value, so
                        // what was asked for and what is counted follow the same rule.
                        for (const auto& [name, value] : map)
                            made->CountScriptText(name, name.size() + value.size());
                        if (id)
                            made->CountScriptText("id", 2 + id->size());
                    }
                    return made;
                })
        .method("DestroyObject",
                [](Zoom& z, ObjectArgument object, optional<double> delay) {
                    // ObjectArgument accepts any value, so a nil or a wrong type arrives as null
                    // and the call quietly does nothing. An omitted delay is 0.
                    if (object.object)
                        z.DestroyObject(object.object, delay.value_or(0));
                })
        .method("Instantiate",
                [](Zoom& z, ObjectArgument object, optional<bool> fresh, optional<bool> updateNow) -> ZObject* {
                    // This limit comes before the null test, so a script at its limit gets the
                    // error even when it passes no object.
                    refuseUnless(z.RefuseScriptObject(), "Instantiate");
                    // Has to precede the text check, which reads through the pointer.
                    if (!object.object)
                        return nullptr;
                    // The copies keep the texts scripts gave the originals.
                    refuseUnless(z.RefuseScriptAttributeText(object.object->TreeScriptTextBytes()), "Instantiate");
                    // Both flags are off unless the script sets them.
                    return z.Instantiate(object.object, fresh.value_or(false), updateNow.value_or(false));
                })
        .method("SetParent", [](Zoom& z, ObjectArgument object, ObjectArgument newParent, optional<bool> updateNow) {
            // Both values must be objects. A nil new parent does not mean the root here, unlike in
            // CreateObject; the call is then ignored.
            if (object.object && newParent.object)
                z.SetParent(object.object, newParent.object, updateNow.value_or(false));
        });
}

void registerEvents(kvlua::Class<Zoom>& cls)
{
    cls.method("SendEvent",
               [](Zoom& z, const std::string& name, optional<std::string> mode, Mask mask, optional<LuaRef> kwargs) {
                   // The event starts at the root object. An unknown mode raises a Lua error while
                   // the arguments are evaluated, so nothing is sent. The optional table is handed
                   // on as a pointer, null when it was omitted.
                   return z.Root().SendEventKwargs(name, scriptDispatchMode(mode.value_or("UNICAST")),
                                                   mask.value_or(0), scriptKwargs(&z, kwargs ? &*kwargs : nullptr));
               })
        .method("PostEvent",
                [](Zoom& z, const std::string& name, optional<std::string> mode, Mask mask, optional<double> delay,
                   optional<LuaRef> kwargs) {
                    // There is no limit check here because postScriptEvent does its own, for the
                    // number of waiting events and for their texts.
                    postScriptEvent(z.Root(), name, mode.value_or("UNICAST"), mask.value_or(0), delay.value_or(0),
                                    kwargs ? &*kwargs : nullptr);
                })
        .method("SendAlarm",
                [](Zoom& z, const std::string& text, optional<std::string> mode, Mask parameter) {
                    // The alarm history keeps the text.
                    refuseUnless(z.RefuseScriptQueuedText(text.size()), "SendAlarm");
                    // Alarms default to SIGNAL, whereas events default to UNICAST.
                    z.SendAlarm(text, scriptDispatchMode(mode.value_or("SIGNAL")), parameter.value_or(0));
                })
        .method("PostAlarm", [](Zoom& z, const std::string& text, optional<double> delay, optional<std::string> mode,
                                Mask parameter) {
            // A posted alarm must pass two limits, the one on posts and then the one on text.
            // SendAlarm asks only for the second.
            refuseUnless(z.RefuseScriptPost(), "PostAlarm");
            refuseUnless(z.RefuseScriptQueuedText(text.size()), "PostAlarm");
            z.PostAlarm(text.c_str(), scriptDispatchMode(mode.value_or("SIGNAL")), parameter.value_or(0),
                        delay.value_or(0));
        });
}

void registerFinders(kvlua::Class<Zoom>& cls)
{
    // The finders in this function search from the root object, with mask and depth 0 when the
    // script omits them. The single ones return an object directly; the all-finders go through
    // listOrNil.
    cls.method("FindByTag", [](Zoom& z, const std::string& tag, Mask mask,
                               Depth depth) { return z.Root().FindByTag(tag, mask.value_or(0), depth.value_or(0)); })
        .method("FindAllByTag",
                [](Zoom& z, const std::string& tag, Mask mask, Depth depth) {
                    return listOrNil([&](auto& l) {
                        // Here l is the vector inside listOrNil's result, so the matches reach the
                        // script without a further copy in this lambda.
                        z.Root().FindAllByTag(l, tag, mask.value_or(0), depth.value_or(0));
                    });
                })
        .method("FindByAttribute",
                [](Zoom& z, const std::string& name, const std::string& value, Mask mask, Depth depth) {
                    return z.Root().FindByAttribute(name, value, mask.value_or(0), depth.value_or(0));
                })
        .method("FindAllByAttribute",
                [](Zoom& z, const std::string& name, const std::string& value, Mask mask, Depth depth) {
                    return listOrNil([&](auto& l) {
                        z.Root().FindAllByAttribute(l, name, value, mask.value_or(0), depth.value_or(0));
                    });
                })
        .method("FindBySerialNumber",
                [](Zoom& z, uint32_t n, Mask mask, Depth depth) {
                    return z.Root().FindBySerialNumber(n, mask.value_or(0), depth.value_or(0));
                })
        .method("FindById", [](Zoom& z, const std::string& id, Mask mask,
                               Depth depth) { return z.Root().FindById(id, mask.value_or(0), depth.value_or(0)); })
        .method("FindAllById",
                [](Zoom& z, const std::string& id, Mask mask, Depth depth) {
                    return listOrNil([&](auto& l) {
                        z.Root().FindAllById(l, id, mask.value_or(0), depth.value_or(0));
                    });
                })
        .method("FindByPointInside",
                [](Zoom& z, double x, double y, optional<bool> collider, optional<bool> clip, Mask mask, Depth depth) {
                    // Scripts give the point first so that the options can be left off at the end;
                    // the C++ finder takes it last. Keep the two orders apart when changing
                    // either. Colliders are used and clipping is not, unless the script says
                    // otherwise.
                    return z.Root().FindByPointInside(collider.value_or(true), clip.value_or(false), mask.value_or(0),
                                                      depth.value_or(0), x, y);
                })
        .method("FindAllByPointInside",
                [](Zoom& z, double x, double y, optional<bool> collider, optional<bool> clip, Mask mask, Depth depth) {
                    return listOrNil([&](auto& l) {
                        z.Root().FindAllByPointInside(l, collider.value_or(true), clip.value_or(false),
                                                      mask.value_or(0), depth.value_or(0), x, y);
                    });
                })
        .method("FindByTouching",
                [](Zoom& z, ZObject& other, optional<bool> collider, Mask mask, Depth depth) {
                    // Taken as a ZObject& rather than an ObjectArgument, so there is no null case
                    // to handle in the body.
                    return z.Root().FindByTouching(other, collider.value_or(true), mask.value_or(0), depth.value_or(0));
                })
        .method("FindAllByTouching",
                [](Zoom& z, ZObject& other, optional<bool> collider, Mask mask, Depth depth) {
                    return listOrNil([&](auto& l) {
                        z.Root().FindAllByTouching(l, other, collider.value_or(true), mask.value_or(0),
                                                   depth.value_or(0));
                    });
                })
        .method("FindByCenterInRadius",
                [](Zoom& z, double x, double y, double radius, Mask mask, Depth depth) {
                    // The order changes here too: mask and depth go before the centre and radius.
                    return z.Root().FindByCenterInRadius(mask.value_or(0), depth.value_or(0), x, y, radius);
                })
        .method("FindAllByCenterInRadius",
                [](Zoom& z, double x, double y, double radius, Mask mask, Depth depth) {
                    return listOrNil([&](auto& l) {
                        z.Root().FindAllByCenterInRadius(l, mask.value_or(0), depth.value_or(0), x, y, radius);
                    });
                })
        .method("FindByRaycast",
                [](Zoom& z, double x, double y, double angle, double length, optional<bool> collider, Mask mask,
                   Depth depth) {
                    // As with the point finders, the collider flag defaults to true and the
                    // geometry moves to the end of the call.
                    return z.Root().FindByRaycast(collider.value_or(true), mask.value_or(0), depth.value_or(0), x, y,
                                                  angle, length);
                })
        .method("FindAllByRaycast",
                [](Zoom& z, double x, double y, double angle, double length, optional<bool> collider, Mask mask,
                   Depth depth) {
                    return listOrNil([&](auto& l) {
                        z.Root().FindAllByRaycast(l, collider.value_or(true), mask.value_or(0), depth.value_or(0), x,
                                                  y, angle, length);
                    });
                })
        .method("FindAllByEventHandler",
                [](Zoom& z, const std::string& name, Mask mask, Depth depth) {
                    return listOrNil([&](auto& l) {
                        z.Root().FindAllByEventHandler(l, name, mask.value_or(0), depth.value_or(0));
                    });
                })
        .method("FindAll",
                [](Zoom& z, Mask mask, Depth depth) {
                    // With no criterion of its own, this one is narrowed by mask and depth alone.
                    return listOrNil([&](auto& l) { z.Root().FindAll(l, mask.value_or(0), depth.value_or(0)); });
                })
        .method("FindAllChildren", [](Zoom& z, Mask mask, Depth depth) {
            return listOrNil([&](auto& l) { z.Root().FindAllChildren(l, mask.value_or(0), depth.value_or(0)); });
        });
}

void registerLookUps(kvlua::Class<Zoom>& cls)
{
    // Unlike the finders, these ask the Zoom itself instead of searching from Root(), and so take
    // neither mask nor depth. The lists still turn into nil when they are empty.
    cls.method("LookUpBySerialNumber", [](Zoom& z, uint32_t n) { return z.LookUpBySerialNumber(n); })
        .method("LookUpAllByEventHandler",
                [](Zoom& z, const std::string& name) {
                    return listOrNil([&](auto& l) { z.LookUpAllByEventHandler(l, name); });
                })
        .method("LookUpById", [](Zoom& z, const std::string& id) { return z.LookUpById(id); })
        .method("LookUpAllById",
                [](Zoom& z, const std::string& id) { return listOrNil([&](auto& l) { z.LookUpAllById(l, id); }); })
        .method("OptimizeImageCacheBankMemory", &Zoom::OptimizeImageCacheBankMemory)
        .method("ClearKeyboardFocus", &Zoom::ClearKeyboardFocus);
}

} // namespace

void registerZoomScripting(lua_State* L, Zoom& zoom)
{
    kvlua::Class<Zoom> cls(L, "Zoom");
    // These calls add their methods to the same class object; the names do not overlap, so their
    // order is free.
    registerObjects(cls);
    registerEvents(cls);
    registerFinders(cls);
    registerLookUps(cls);
    // The methods above work on the Zoom behind this global, while the free functions of
    // zoomGlobals.cpp use Zoom::Current(). The two agree only while this zoom is the current one.
    kvlua::Stack<Zoom*>::Push(L, &zoom);
    // Pops the pushed value, so the stack is left as it was before the push.
    lua_setglobal(L, "zoom");

    // Finders and CreateObject hand ZObjects to scripts, so this registration belongs to the same
    // setup and should be done before a script runs.
    registerZObjectScripting(L);
    registerZoomGlobals(L);
}
