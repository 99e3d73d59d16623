/*
 * Finds attribute descriptors by name through positions in one vector, into which the returned
 * pointers point.
 */
#include "ZAttributeCatalogue.h"

ZAttributeCatalogue::ZAttributeCatalogue(std::initializer_list<ZAttributeDescriptor> descriptors)
    : ZAttributeCatalogue(std::vector<ZAttributeDescriptor>(descriptors))
{
}

ZAttributeCatalogue::ZAttributeCatalogue(std::vector<ZAttributeDescriptor> descriptors) : entries(std::move(descriptors))
{
    // An existing key is left alone, so of two descriptors with one name the first is found.
    for (size_t i = 0; i < entries.size(); ++i)
        byName.emplace(entries[i].name, i);
}

const ZAttributeDescriptor* ZAttributeCatalogue::Find(const std::string& name) const
{
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &entries[it->second];
}
