// The event handlers of ZObject: installing them from documents and scripts, the per-frame
// handler cache, the handler phases, key input, and sending and posting events.
#include "ZObject.h"

#include "Zoom.h"
#include "ZmlProject.h"
#include "zmlText.h"

#include "core/pathnames.h"

#include <boost/property_tree/ptree.hpp>

#include <cstdio>
#include <strings.h>
#include <utf8.h>

namespace {

// The order has to match the slots arrays in CacheSlot and RefreshHandlerCache index by index:
// entry 2, "OnFixedDo", belongs to onFixedDoHandler. Both loops run to the size of this table, so
// a name added here without a slot in both arrays would read past their ends.
const char* const kCachedNames[] = {"OnDo", "OnLateDo", "OnFixedDo", "OnLateFixedDo", "OnUpdate", "OnLateUpdate",
                                    "OnDraw"};

// The pattern must take a string, an int and two strings in that order. snprintf cuts the label at
// 1023 characters, so a very long id shortens the text instead of overrunning the buffer.
std::string format(const char* pattern, const std::string& tag, uint32_t serial, const std::string& id,
                   const std::string& name)
{
    char text[1024];
    std::snprintf(text, sizeof text, pattern, tag.c_str(), int(serial), id.c_str(), name.c_str());
    return text;
}

// Encodes one code point as UTF-8: 0x20AC gives the three bytes E2 82 AC. A surrogate such as
// 0xD800, or a value above 0x10FFFF, makes the library throw and yields an empty string.
std::string utf8Of(uint32_t character)
{
    std::string text;
    try {
        utf8::append(char32_t(character), std::back_inserter(text));
    } catch (const utf8::exception&) {
        text.clear(); // not a code point: no text
    }
    return text;
}

} // namespace

// The tag of each child is the event name and its text the in-line code. The result of
// SetEventHandler is not looked at, so a refused handler does not stop those after it. Of two
// accepted children with the same name the later one replaces the earlier.
bool ZObject::LoadScripts(const boost::property_tree::ptree& scripts)
{
    for (const auto& [name, child] : scripts) {
        // The property tree keeps attributes and comments as children under these names; without
        // the test they would be installed as events.
        if (name == "<xmlattr>" || name == "<xmlcomment>")
            continue;
        // The defaults stand in for missing attributes: <OnDo function="f"/> arrives as language
        // "lua", file "", function "f" and code "".
        SetEventHandler(name, child.get<std::string>("<xmlattr>.language", "lua"),
                        child.get<std::string>("<xmlattr>.file", ""),
                        child.get<std::string>("<xmlattr>.function", ""), trimText(child.data()));
    }
    return true;
}

// Letter case is ignored, so "ondo" reaches the slot of "OnDo". Null means that the event has no
// slot, which callers take as nothing to update.
std::shared_ptr<ZObjectEventHandler>* ZObject::CacheSlot(const std::string& name)
{
    std::shared_ptr<ZObjectEventHandler>* slots[] = {&onDoHandler,     &onLateDoHandler,     &onFixedDoHandler,
                                                     &onLateFixedDoHandler, &onUpdateHandler, &onLateUpdateHandler,
                                                     &onDrawHandler};
    for (size_t i = 0; i < std::size(kCachedNames); ++i)
        if (strcasecmp(name.c_str(), kCachedNames[i]) == 0)
            return slots[i];
    return nullptr;
}

// Rebuilds the slots from eventHandlers and empties those without a handler. A slot shares
// ownership of its record, so one left stale would go on running a handler that the map no longer
// holds.
void ZObject::RefreshHandlerCache()
{
    std::shared_ptr<ZObjectEventHandler>* slots[] = {&onDoHandler,     &onLateDoHandler,     &onFixedDoHandler,
                                                     &onLateFixedDoHandler, &onUpdateHandler, &onLateUpdateHandler,
                                                     &onDrawHandler};
    for (size_t i = 0; i < std::size(kCachedNames); ++i) {
        auto it = eventHandlers.find(kCachedNames[i]);
        *slots[i] = it == eventHandlers.end() ? nullptr : it->second;
    }
}

// Every check that fails refuses the handler; its message is printed and the later checks
// still run, so one document line reports everything that is wrong with it.
bool ZObject::SetEventHandler(const std::string& name, const std::string& languageText, const std::string& file,
                              const std::string& function, const std::string& code)
{
    bool ok = true;
    if (name.empty()) {
        if (zoom)
            zoom->Print("\n** ERROR: [%s id=\"%s\"] INVALID SCRIPT HANDLER NAME (empty) **\n", tag.c_str(), id.c_str());
        ok = false;
    }
    // The default in LoadScripts covers only a missing attribute; language="" or an empty argument
    // from another caller is turned into Lua here.
    const std::string language = languageText.empty() ? "lua" : languageText;
    const bool lua = strcasecmp(language.c_str(), "lua") == 0;
    const bool native = strcasecmp(language.c_str(), "c") == 0;
    if (!lua && !native) {
        if (zoom)
            zoom->Print("\n** ERROR: [%s id=\"%s\"] INVALID SCRIPT HANDLER LANGUAGE '%s' **\n", tag.c_str(),
                        id.c_str(), language.c_str());
        ok = false;
    }
    // Loading, compiling and registering go through zoom, and the code below uses it without
    // further tests.
    if (!zoom)
        return false;

    if (!file.empty() && lua) {
        std::string path = file;
        if (!isAbsolutePath(file.c_str()) && project)
            path = project->GetDirectory() + "\\" + file;
        if (!zoom->Lua_LoadFile(path.c_str())) {
            zoom->Print("\n** LUA: [%s id=\"%s\"] SCRIPTING FILE NOT FOUND '%s' **\n", tag.c_str(), id.c_str(),
                        file.c_str());
            ok = false;
        }
    }

    // The record is built aside and enters the map only after the checks have passed, so a refused
    // call leaves an earlier handler of the same name installed and running.
    ZObjectEventHandler handler;
    handler.name = name;
    handler.language = native ? HANDLER_LANGUAGE_C : HANDLER_LANGUAGE_LUA;
    handler.file = file;
    if (!function.empty()) {
        handler.function = function;
        // Gives for example Button(s/n=7 id="ok"):OnDo:file('default'):func(f). RunInlineScript
        // prints this label when the function fails.
        char label[1024];
        std::snprintf(label, sizeof label, "%s(s/n=%d id=\"%s\"):%s:file(%s):func(%s)", tag.c_str(),
                      int(serialNumber), id.c_str(), name.c_str(), file.empty() ? "'default'" : file.c_str(),
                      function.c_str());
        handler.functionLabel = label;
        // While scripting is suspended the lookup is skipped and the function name is accepted
        // untested.
        if (lua && !zoom->IsScriptingSuspended() && !zoom->IsGlobalFunction(function.c_str())) {
            zoom->Print("\n** LUA: [%s id=\"%s\"] SCRIPT FUNCTION NOT FOUND '%s' **\n", tag.c_str(), id.c_str(),
                        name.c_str());
            ok = false;
        }
        // The native function is looked up once, here, and kept in the record. Running the handler
        // does not repeat the lookup, so the function has to be registered beforehand.
        if (native) {
            handler.cFunction = zoom->LookUpNativeFunction(function);
            if (!handler.cFunction) {
                zoom->Print("\n** C: [%s id=\"%s\"] SCRIPT FUNCTION NOT FOUND... REGISTER FUNCTIONS BEFORE LOADING "
                            "ZML **\n '%s' **\n",
                            tag.c_str(), id.c_str(), name.c_str());
                ok = false;
            }
        }
    }
    // Compiling at installation reports a syntax error now and not at the first event. Empty
    // bytecode is the sign of failure.
    if (!code.empty() && lua) {
        const std::string label = format("%s(s/n=%d id=\"%s\")::script(%s)", tag, serialNumber, id, name);
        std::string bytecode = zoom->Lua_CompileToBytecode(code, label);
        if (bytecode.empty()) {
            zoom->Print("\n** LUA: [%s id=\"%s\"] IN-LINE SCRIPT ENCODING ERROR **\n '%s' **\n", tag.c_str(),
                        id.c_str(), name.c_str());
            ok = false;
        } else {
            handler.code = code;
            handler.codeLabel = label;
            handler.bytecode = std::move(bytecode);
        }
    }
    // A file on its own makes no handler: it has been loaded by this point, but with neither
    // function nor code there is nothing to run for the event.
    if (!ok || (function.empty() && code.empty()))
        return false;

    // The old record has to go first. Its removal takes back its counted bytes, unregisters the
    // name and empties the cache slot, which would undo the steps below if it came after them.
    RemoveEventHandler(name);
    auto stored = std::make_shared<ZObjectEventHandler>(std::move(handler));
    eventHandlers[name] = stored;
    zoom->RegisterEventHandler(name, this);
    if (auto* slot = CacheSlot(name))
        *slot = stored;
    return true;
}

// Drops the references held by the map and the slot. A record that is running through
// RunCachedHandler lives on until that call returns. Returns false when the name has no handler.
bool ZObject::RemoveEventHandler(const std::string& name)
{
    auto it = eventHandlers.find(name);
    if (it == eventHandlers.end())
        return false;
    // Takes back exactly what CountScriptHandler last added for this record, and must read it
    // before the erase releases the record.
    AddScriptTextBytes(-ptrdiff_t(it->second->scriptBytes));
    eventHandlers.erase(it);
    if (zoom)
        zoom->UnregisterEventHandler(name, this);
    if (auto* slot = CacheSlot(name))
        *slot = nullptr;
    return true;
}

// Can be called again after a record has changed, since only the difference is added: a handler
// counted at 300 bytes that now has 340 adds 40, and an unchanged one adds 0.
void ZObject::CountScriptHandler(const std::string& name)
{
    auto it = eventHandlers.find(name);
    if (it == eventHandlers.end())
        return;
    ZObjectEventHandler& handler = *it->second;
    const size_t bytes = handler.name.size() + handler.file.size() + handler.function.size() +
                         handler.functionLabel.size() + handler.code.size() + handler.codeLabel.size() +
                         handler.bytecode.size();
    // The signed casts let the difference go below zero when a record has shrunk; a size_t
    // subtraction would wrap to a huge value.
    AddScriptTextBytes(ptrdiff_t(bytes) - ptrdiff_t(handler.scriptBytes));
    handler.scriptBytes = bytes;
}

// The pointer is borrowed from the map; replacing or removing the handler may free the record, so
// it should not be kept across such calls.
const ZObjectEventHandler* ZObject::FindEventHandler(const std::string& name) const
{
    auto it = eventHandlers.find(name);
    return it == eventHandlers.end() ? nullptr : it->second.get();
}

void ZObject::RunCachedHandler(const std::shared_ptr<ZObjectEventHandler>& cached, bool withDeltaTime,
                               double deltaTime)
{
    // A copy of the pointer keeps the record whole while it runs, even if it removes itself.
    std::shared_ptr<ZObjectEventHandler> handler = cached;
    if (!handler)
        return;
    // The Do phases pass deltaTime as their single argument; the Update phases run with an empty
    // list.
    Kwargs kwargs;
    if (withDeltaTime)
        kwargs.push_back({"deltaTime", deltaTime});
    RunEventHandler(*handler, kwargs);
}

void ZObject::SendStart()
{
    // Set before the event goes out, so a start check reached from inside OnStart does not send it
    // a second time. The flag is not tested here; that is left to the callers.
    startedFlag = true;
    SendEvent("OnStart", DispatchMode::UNICAST, 0, 0);
}

// The start check shares startedFlag with RunStartAndDoHandlers and UpdateSelf, so whichever runs
// first sends OnStart.
void ZObject::RunStartAndUpdateHandlers()
{
    if (!startedFlag)
        SendStart();
    RunCachedHandler(onUpdateHandler, false, 0);
}

void ZObject::RunLateUpdateHandler()
{
    RunCachedHandler(onLateUpdateHandler, false, 0);
}

void ZObject::RunStartAndDoHandlers(double deltaTime)
{
    if (!startedFlag)
        SendStart();
    RunDoHandler(deltaTime);
}

void ZObject::RunDoHandler(double deltaTime)
{
    RunCachedHandler(onDoHandler, true, deltaTime);
}

void ZObject::RunLateDoHandler(double deltaTime)
{
    RunCachedHandler(onLateDoHandler, true, deltaTime);
}

// Runs both phases back to back for this object. Unlike RunStartAndDoHandlers it does not send
// OnStart.
void ZObject::DoSelf(bool runHandlers, double deltaTime)
{
    if (!runHandlers)
        return;
    RunCachedHandler(onDoHandler, true, deltaTime);
    RunCachedHandler(onLateDoHandler, true, deltaTime);
}

void ZObject::FixedDoSelf(bool runHandlers, double deltaTime)
{
    if (!runHandlers)
        return;
    RunCachedHandler(onFixedDoHandler, true, deltaTime);
    RunCachedHandler(onLateFixedDoHandler, true, deltaTime);
}

// OnUpdate runs before layout, transform and collider are brought up to date, so changes it makes
// count in this same pass. OnLateUpdate runs after them and sees the results. With runHandlers
// false the geometry is still updated.
void ZObject::UpdateSelf(bool runHandlers)
{
    LeaveDeferredSets();
    if (runHandlers) {
        if (!startedFlag)
            SendStart();
        RunCachedHandler(onUpdateHandler, false, 0);
    }
    UpdateLayout();
    UpdateTransform();
    SortChildrenByZOrder();
    UpdateCollider();
    // The parent sorts its children again only when this object's zOrder differs from the value
    // kept at the end of the last update.
    if (zOrder != lastZOrder && parent)
        parent->SortChildrenByZOrder();
    if (runHandlers)
        RunCachedHandler(onLateUpdateHandler, false, 0);
    lastZOrder = zOrder;
}

bool ZObject::HandleInputEventSelf(const CP_EVENT& event)
{
    // Only the low eight bits of the code are passed on: 0x0141 arrives as 65. Numbers travel as
    // doubles in the argument list.
    const double scancode = event.code & 0xFF;
    const double mod = event.mods;
    constexpr uint32_t activeAndEnabled = STATUS_ACTIVE | STATUS_ENABLED;
    switch (event.type) {
    case CP_EVENT_KEYDOWN:
        return SendEventKwargs("OnKeyDown", DispatchMode::ROUTED, activeAndEnabled,
                               {{"scancode", scancode}, {"mod", mod}});
    case CP_EVENT_KEYUP:
        return SendEventKwargs("OnKeyUp", DispatchMode::ROUTED, activeAndEnabled, {{"scancode", scancode}, {"mod", mod}});
    case CP_EVENT_CHAR: {
        // For a value that is no code point, "utf8" is empty while "character" still carries the
        // number.
        const uint32_t character = cp_eventChar(event);
        return SendEventKwargs("OnTextInput", DispatchMode::ROUTED, activeAndEnabled,
                               {{"scancode", scancode},
                                {"mod", mod},
                                {"character", double(character)},
                                {"utf8", utf8Of(character)}});
    }
    default: return false;
    }
}

// kwargCount has to agree with the arguments that follow, because the conversion walks the
// variable list by it. The work is then done by the overload that takes the finished list.
bool ZObject::RunEventHandler(const ZObjectEventHandler& handler, int kwargCount, ...)
{
    Kwargs kwargs;
    va_list args;
    va_start(args, kwargCount);
    Zoom::ConvertVarargsToOrderedKwargs(kwargs, kwargCount, args);
    va_end(args);
    return RunEventHandler(handler, kwargs);
}

// A Lua handler is refused with false while Lua is already running, for instance when a running
// script causes another event at once. Native handlers pass this test.
bool ZObject::RunEventHandler(const ZObjectEventHandler& handler, const Kwargs& kwargs)
{
    if (handler.language == HANDLER_LANGUAGE_LUA && zoom && zoom->IsLuaRunning()) {
        zoom->Print("\n** (ZOBJECT) LUA: LOCKED ERROR - NESTED LUA SCRIPTING IS NOT ALLOWED!!! **\n");
        return false;
    }
    return RunInlineScript(handler, kwargs);
}

bool ZObject::SendEvent(const std::string& name, DispatchMode mode, uint32_t statusMask, int kwargCount, ...)
{
    Kwargs kwargs;
    va_list args;
    va_start(args, kwargCount);
    Zoom::ConvertVarargsToOrderedKwargs(kwargs, kwargCount, args);
    va_end(args);
    return SendEventKwargs(name, mode, statusMask, kwargs);
}

// Dispatches within the call and returns what DispatchEvent reports; without a Zoom the answer is
// false. The event carries both the object pointer and its serial number.
bool ZObject::SendEventKwargs(const std::string& name, DispatchMode mode, uint32_t statusMask, const Kwargs& kwargs)
{
    if (!zoom)
        return false;
    Event event;
    event.dispatchMode = mode;
    event.statusMask = statusMask;
    event.object = this;
    event.objSerialNumber = serialNumber;
    event.handlerName = name;
    event.kwargs = kwargs;
    return zoom->DispatchEvent(event);
}

void ZObject::PostEventKwargs(const std::string& name, DispatchMode mode, uint32_t statusMask, const Kwargs& kwargs,
                              double delay)
{
    if (!zoom)
        return;
    // Unlike SendEventKwargs this sets no object pointer, only the serial number, so the queued
    // event holds no address of an object that could be destroyed during the delay.
    Event event;
    event.dispatchMode = mode;
    event.statusMask = statusMask;
    event.delay = delay;
    event.objSerialNumber = serialNumber;
    event.handlerName = name;
    event.kwargs = kwargs;
    zoom->PostEvent(std::move(event));
}
