// Lua properties of the widget classes that scripts read and write as the attribute's text.
#pragma once

#include "lua/LuaClass.h"
#include "zobjectScripting.h"

#include <string>

template <class Owner>
void textProperty(kvlua::Class<Owner>& cls, const char* property, const char* attribute)
{
    cls.property(property, [attribute](Owner& o) { return o.GetAttribute(attribute); },
                 [attribute](Owner& o, const std::string& text) { setScriptAttribute(o, attribute, text); });
}

template <class Owner>
void textProperty(kvlua::Class<Owner>& cls, const char* name)
{
    textProperty(cls, name, name);
}

template <class Owner>
void readonlyTextProperty(kvlua::Class<Owner>& cls, const char* name)
{
    cls.readonly(name, [name](Owner& o) { return o.GetAttribute(name); });
}
