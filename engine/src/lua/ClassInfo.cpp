/*
 * Ancestry is kept in two forms: a bit set indexed by ordinal, which tells whether one class
 * descends from another, and a chain of parent links with cast functions, which carries an object
 * pointer up to an ancestor.
 */
#include "ClassInfo.h"

#include "Property.h"

namespace kvlua {

ClassInfo::ClassInfo(StateBindings& bindings, const char* name, uint32_t ordinal, uint32_t typeIndex)
    : bindings(bindings), name(name), ordinal(ordinal), typeIndex(typeIndex), lineage(ordinal / 64 + 1)
{
    // Ordinal 70, for example, gives a lineage of two words and sets bit 6 of word 1.
    lineage[ordinal / 64] |= uint64_t(1) << (ordinal % 64);
}

ClassInfo::~ClassInfo() = default;

void ClassInfo::SetParent(const ClassInfo& base, void* (*cast)(void*))
{
    parent = &base;
    toParent = cast;
    // A parent is registered first, so its ordinal and all of its ancestors' are smaller.
    for (size_t i = 0; i < base.lineage.size(); ++i)
        lineage[i] |= base.lineage[i];
}

void* ClassInfo::CastToAncestor(void* object, uint32_t ancestorType) const
{
    // Climbs one link at a time, as each cast may shift the pointer under multiple inheritance.
    for (const ClassInfo* c = this; c->parent; c = c->parent) {
        object = c->toParent(object);
        if (c->parent->typeIndex == ancestorType)
            return object;
    }
    return nullptr;
}

void ClassInfo::SetStorage(size_t bytes, size_t alignment, void (*destroyValue)(void*))
{
    size = bytes;
    align = alignment;
    destroy = destroyValue;
}

const Property& ClassInfo::AddProperty(std::unique_ptr<Property> property)
{
    properties.push_back(std::move(property));
    // The property lives on the heap, so this reference survives later growth of the vector.
    return *properties.back();
}

} // namespace kvlua
