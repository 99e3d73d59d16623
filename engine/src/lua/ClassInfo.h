// What one Lua state knows of one C++ class that its scripts see: the Lua name, the parent,
// the ancestry as a bit set (so "is a" is one look-up), how values of the class are stored
// in userdata, and the properties the class declares. Records belong to the state's
// StateBindings and die with the state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvlua {

class Property;
class StateBindings;

class ClassInfo {
public:
    ClassInfo(StateBindings& bindings, const char* name, uint32_t ordinal, uint32_t typeIndex);
    ~ClassInfo();
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const char* Name() const { return name.c_str(); }
    StateBindings& Bindings() const { return bindings; }
    uint32_t TypeIndex() const { return typeIndex; }
    const ClassInfo* Parent() const { return parent; }

    // Declares the parent (once); toParent turns a pointer to this class into one to it.
    void SetParent(const ClassInfo& parent, void* (*toParent)(void*));
    bool IsA(const ClassInfo& base) const
    {
        uint32_t word = base.ordinal / 64;
        return word < lineage.size() && (lineage[word] >> (base.ordinal % 64) & 1);
    }
    // The object of this class seen as its ancestor of that C++ type; null when it has none.
    void* CastTo(void* object, uint32_t ancestorType) const
    {
        return ancestorType == typeIndex ? object : CastToAncestor(object, ancestorType);
    }

    void SetStorage(size_t size, size_t align, void (*destroy)(void*));
    size_t Size() const { return size; }
    size_t Align() const { return align; }
    void Destroy(void* object) const { destroy(object); }

    // What an object of the class keeps outside the state of what scripts handed it (texts and
    // lists it copies): counted against the state's memory cap (ScriptLimits::Recount), and let
    // go of by release when that would pass the cap.
    void SetHeldBytes(size_t (*measure)(const void*), void (*release)(void*))
    {
        heldBytes = measure;
        releaseHeld = release;
    }
    bool CountsHeldBytes() const { return heldBytes != nullptr; }
    size_t HeldBytes(const void* object) const { return heldBytes ? heldBytes(object) : 0; }
    void ReleaseHeld(void* object) const { releaseHeld(object); }

    // Scripts may keep fields of their own on the objects of the class.
    bool HasScriptFields() const { return scriptFields; }
    void EnableScriptFields() { scriptFields = true; }

    // The metatable's registry reference.
    int Metatable() const { return metatable; }
    void SetMetatable(int reference) { metatable = reference; }

    const Property& AddProperty(std::unique_ptr<Property> property);

private:
    void* CastToAncestor(void* object, uint32_t ancestorType) const;

    StateBindings& bindings;
    std::string name;
    uint32_t ordinal;
    uint32_t typeIndex;
    std::vector<uint64_t> lineage; // bit n: the class of ordinal n is this one or an ancestor
    const ClassInfo* parent = nullptr;
    void* (*toParent)(void*) = nullptr;
    size_t size = 0;
    size_t align = 1;
    void (*destroy)(void*) = nullptr;
    size_t (*heldBytes)(const void*) = nullptr;
    void (*releaseHeld)(void*) = nullptr;
    bool scriptFields = false;
    int metatable = 0;
    std::vector<std::unique_ptr<Property>> properties;
};

} // namespace kvlua
