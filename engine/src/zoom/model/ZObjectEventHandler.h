// One installed event handler of a scripted object: Lua code from its document, a Lua
// function of the global script environment, or a native function the game registered.
#pragma once

#include "Event.h"

#include <cstddef>
#include <functional>
#include <string>

class ZObject;

// A native handler: takes the object whose handler runs and the keyword arguments, answers
// whether it took the event.
using NativeFunction = std::function<bool(ZObject& object, const Kwargs& kwargs)>;

constexpr int HANDLER_LANGUAGE_LUA = 0;
constexpr int HANDLER_LANGUAGE_C = 1;

struct ZObjectEventHandler {
    std::string name;
    int language = HANDLER_LANGUAGE_LUA;
    std::string file;
    std::string function;
    std::string functionLabel;
    NativeFunction cFunction;
    std::string code;
    std::string codeLabel;
    std::string bytecode;
    // The bytes of the texts above when a script gave them: counted with the object's
    // attribute text (ZObject::CountScriptHandler) for as long as the object keeps the handler.
    size_t scriptBytes = 0;
};
