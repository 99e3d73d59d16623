#include "ZAttributeCatalogue.h"

#include "attributeRanges.h"
#include "zmlText.h"

#include <cctype>
#include <cmath>

namespace {

// How much of an offending text a message quotes.
constexpr size_t kQuotedBytes = 40;

std::string quotedPart(const std::string& text)
{
    return text.size() <= kQuotedBytes ? text : text.substr(0, kQuotedBytes) + "...";
}

// The number within the range, or why it is not: a text that reads as no number is kept.
struct BoundNumber {
    bool inRange = true;
    double value = 0;
    std::string why;
};

BoundNumber boundNumber(const ZValueRange& range, double number, const std::string& text)
{
    if (std::isnan(number))
        return {false, number, "not a number: " + quotedPart(text)};
    if (std::isinf(number))
        return {false, number > 0 ? range.high : range.low, "infinite: " + quotedPart(text)};
    if (number > range.high)
        return {false, range.high, "larger than " + formatNumber(range.high) + ": " + quotedPart(text)};
    if (number < range.low)
        return {false, range.low, "smaller than " + formatNumber(range.low) + ": " + quotedPart(text)};
    return {};
}

// The text with each of its numbers bounded; false when the number takes the default, which
// is then the whole text's. A number of a list that would take the default reads 0, as a
// list's missing number does.
bool boundNumbers(const ZValueRange& range, const std::string& text, std::string& out, std::string& why)
{
    double number = 0;
    if (parseNumber(text, &number)) {
        const BoundNumber bound = boundNumber(range, number, text);
        if (bound.inRange)
            return true;
        why = bound.why;
        if (range.fallback == ZValueRange::DEFAULT || std::isnan(number))
            return false;
        out = formatNumber(bound.value);
        return true;
    }
    // "50%": a share, whose number is bounded as any.
    if (text.size() > 1 && text.back() == '%') {
        const std::string share = text.substr(0, text.size() - 1);
        if (!parseNumber(share, &number))
            return true;
        std::string bounded = share;
        if (!boundNumbers(range, share, bounded, why))
            return false;
        out = bounded + "%";
        return true;
    }
    // "0.5 1e308 nan": each number of a list.
    std::string list;
    bool changed = false;
    for (size_t i = 0; i < text.size();) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            list += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        std::string word = text.substr(i, end - i);
        if (parseNumber(word, &number) && !boundNumber(range, number, word).inRange) {
            std::string bounded = word;
            if (!boundNumbers(range, word, bounded, why))
                bounded = "0";
            changed = changed || bounded != word;
            word = bounded;
        }
        list += word;
        i = end;
    }
    if (changed)
        out = list;
    return true;
}

// What the value past the range took, for the log.
std::string fallbackNote(const ZValueRange& range, bool kept, const std::string& out)
{
    if (!kept)
        return "switching to the default, \"" + quotedPart(out) + "\"";
    if (range.kind == ZValueRange::TEXT)
        return "cut there";
    return "switching to " + quotedPart(out);
}

} // namespace

std::string boundAttributeText(const ZValueRange& range, const char* defaultText, const std::string& text,
                               std::string* why)
{
    std::string reason;
    std::string out = text;
    bool kept = true;
    if (range.kind == ZValueRange::NUMBER && range.fallback == ZValueRange::KEEP) {
        // The reader refuses what lies past the range, and says so.
    } else if (range.kind == ZValueRange::NUMBER) {
        kept = boundNumbers(range, text, out, reason);
    } else if (range.kind == ZValueRange::TEXT && text.size() > range.maxBytes) {
        reason = "longer than " + std::to_string(range.maxBytes) + " bytes: " + std::to_string(text.size()) + " bytes";
        kept = range.fallback == ZValueRange::CLAMP;
        // Cut at the start of a character, never inside one.
        size_t cut = range.maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        out = text.substr(0, cut);
    }
    if (!kept)
        out = defaultText ? defaultText : "";
    if (why)
        *why = reason.empty() ? std::string() : reason + " (" + fallbackNote(range, kept, out) + ")";
    return out;
}

ZAttributeCatalogue::ZAttributeCatalogue(const char* kind, std::initializer_list<ZAttributeDescriptor> descriptors)
    : ZAttributeCatalogue(kind, std::vector<ZAttributeDescriptor>(descriptors))
{
}

ZAttributeCatalogue::ZAttributeCatalogue(const char* kind, std::vector<ZAttributeDescriptor> descriptors)
    : kind(kind), entries(std::move(descriptors))
{
    for (ZAttributeDescriptor& entry : entries)
        entry.range = attributeRange(this->kind, entry.name);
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
