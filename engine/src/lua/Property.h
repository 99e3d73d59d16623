// A property of a bound class as scripts see it: a field or a pair of functions behind
// obj.name and obj.name = value.
#pragma once

#include <string>

struct lua_State;

namespace kvlua {

class ClassInfo;

class Property {
public:
    Property(const ClassInfo& owner, const char* name) : owner(owner), name(name) {}
    virtual ~Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    // The class that declares the property: the object handed to Get and Set is one.
    const ClassInfo& Owner() const { return owner; }
    const char* Name() const { return name.c_str(); }

    // Pushes the value; self is the index of the object's userdata. Throws Error.
    virtual void Get(lua_State* L, int self, void* object) const = 0;
    virtual bool Writable() const = 0;
    // Sets it from the value at index; false when that value has the wrong type. Throws Error.
    virtual bool Set(lua_State* L, void* object, int value) const = 0;
    // What an assignment takes, for the error of a wrong one: "number".
    virtual const char* ValueName(lua_State* L) const = 0;

private:
    const ClassInfo& owner;
    std::string name;
};

} // namespace kvlua
