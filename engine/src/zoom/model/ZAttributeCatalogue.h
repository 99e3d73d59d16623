// The declared attributes of one class of scripted object: each name with its index (which
// selects the class's parse and print case), its default text and its range (what a text may
// set; attributeRanges.h holds every attribute's). Built once per class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// What an attribute's text may set. A number outside low..high, an infinite one included, takes
// the nearer end (CLAMP) or the attribute's default (DEFAULT), or it goes to the attribute's
// reader as it is, which refuses it and keeps the value (KEEP: a reader of whole 32-bit
// numbers, whose range is theirs); one that is not a number takes the default, or is kept. A
// text longer than maxBytes is cut there, at the start of a character (CLAMP), or takes the
// default (DEFAULT). FREE: the attribute's own reader takes only values of its own (a flag, a
// name, a colour, buttons), whatever the text.
struct ZValueRange {
    enum Kind : uint8_t { FREE, NUMBER, TEXT };
    enum Fallback : uint8_t { CLAMP, DEFAULT, KEEP };

    Kind kind = FREE;
    double low = 0, high = 0;
    size_t maxBytes = 0;
    Fallback fallback = CLAMP;
};

struct ZAttributeDescriptor {
    const char* name;
    int index;
    const char* defaultText;
    ZValueRange range = {};
};

// The text an attribute takes for `text`: the text itself when it is within the range, else
// its fallback, with what was wrong and what it took in `why` ("larger than 64: 1e300
// (switching to 64)"; empty when nothing was). Every number of a text
// counts: one that ends in "%" by the number before it, and one of several separated by blanks
// each. A text that holds no number is left to the attribute's reader.
std::string boundAttributeText(const ZValueRange& range, const char* defaultText, const std::string& text,
                               std::string* why);

// Attributes written to a document: name to text, in byte-wise name order.
using ZAttributeSet = std::map<std::string, std::string>;

class ZAttributeCatalogue {
public:
    // `kind`: the element kind whose rows of attributeRanges.h give the ranges ("OBJECT" for
    // the attributes every object has).
    ZAttributeCatalogue(const char* kind, std::initializer_list<ZAttributeDescriptor> descriptors);
    ZAttributeCatalogue(const char* kind, std::vector<ZAttributeDescriptor> descriptors);

    // The descriptor of a declared name (letter case counts), or null.
    const ZAttributeDescriptor* Find(const std::string& name) const;
    // In index order.
    const std::vector<ZAttributeDescriptor>& Entries() const { return entries; }
    const std::string& Kind() const { return kind; }

private:
    // Open addressing over a power-of-two table: scripts ask for names on every generic
    // attribute call, and this keeps a look-up to one short hash and usually one comparison.
    struct Slot {
        uint32_t hash;
        int32_t entry; // -1: empty
    };
    static uint32_t Hash(std::string_view name);

    std::string kind;
    std::vector<ZAttributeDescriptor> entries;
    std::vector<Slot> slots;
};
