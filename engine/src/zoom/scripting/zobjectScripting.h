// The interface state's class ZObject, the base of every object class scripts see.
#pragma once

#include <cstddef>
#include <string>

struct lua_State;
class ZObject;

void registerZObjectScripting(lua_State* L);

// Texts scripts hand an object to keep (its attributes, its data, a widget's text) live in the
// interface, not in the state: each is held to the interface's bound on such text
// (Zoom::RefuseScriptAttributeText), and a script past it fails with the bound's error.
// An attribute, declared or of the script's own naming, set from a script.
void setScriptAttribute(ZObject& o, const std::string& name, const std::string& text);
// A text the caller then stores on the object itself, counted under the name as its bytes.
void keepScriptText(ZObject& o, const std::string& name, size_t bytes);
