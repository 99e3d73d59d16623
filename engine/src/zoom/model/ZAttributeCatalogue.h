// The declared attributes of one class of scripted object: each name with its index (which
// selects the class's parse and print case) and its default text. Built once per class.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ZAttributeDescriptor {
    const char* name;
    int index;
    const char* defaultText;
};

// Attributes written to a document: name to text, in byte-wise name order.
using ZAttributeSet = std::map<std::string, std::string>;

class ZAttributeCatalogue {
public:
    ZAttributeCatalogue(std::initializer_list<ZAttributeDescriptor> descriptors);
    explicit ZAttributeCatalogue(std::vector<ZAttributeDescriptor> descriptors);

    // The descriptor of a declared name (letter case counts), or null.
    const ZAttributeDescriptor* Find(const std::string& name) const;
    // In index order.
    const std::vector<ZAttributeDescriptor>& Entries() const { return entries; }

private:
    // Open addressing over a power-of-two table: scripts ask for names on every generic
    // attribute call, and this keeps a look-up to one short hash and usually one comparison.
    struct Slot {
        uint32_t hash;
        int32_t entry; // -1: empty
    };
    static uint32_t Hash(std::string_view name);

    std::vector<ZAttributeDescriptor> entries;
    std::vector<Slot> slots;
};
