#include "ZAttributeCatalogue.h"

ZAttributeCatalogue::ZAttributeCatalogue(std::initializer_list<ZAttributeDescriptor> descriptors)
    : ZAttributeCatalogue(std::vector<ZAttributeDescriptor>(descriptors))
{
}

ZAttributeCatalogue::ZAttributeCatalogue(std::vector<ZAttributeDescriptor> descriptors) : entries(std::move(descriptors))
{
    size_t size = 8;
    while (size < entries.size() * 2)
        size *= 2;
    slots.assign(size, Slot{0, -1});
    for (size_t i = 0; i < entries.size(); ++i) {
        if (Find(entries[i].name))
            continue; // the first declaration of a name holds
        const uint32_t hash = Hash(entries[i].name);
        size_t at = hash & (size - 1);
        while (slots[at].entry >= 0)
            at = (at + 1) & (size - 1);
        slots[at] = {hash, int32_t(i)};
    }
}

// FNV-1a.
uint32_t ZAttributeCatalogue::Hash(std::string_view name)
{
    uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash;
}

const ZAttributeDescriptor* ZAttributeCatalogue::Find(const std::string& name) const
{
    const uint32_t hash = Hash(name);
    const size_t mask = slots.size() - 1;
    for (size_t at = hash & mask; slots[at].entry >= 0; at = (at + 1) & mask) {
        const ZAttributeDescriptor& entry = entries[size_t(slots[at].entry)];
        if (slots[at].hash == hash && name == entry.name)
            return &entry;
    }
    return nullptr;
}
