/*
 * Writes events as XML text and reads them back from a parsed property tree. Serialize puts the
 * event's own fields in attributes and each keyword argument in a Kwarg child, whose type
 * attribute tells Deserialize how to read the text inside. Both directions share the two name
 * tables, so a name that is written is also one that is accepted; reading ignores case.
 */
#include "Event.h"

#include "zmlText.h"

#include "platform/cp_assert.h"

#include <boost/property_tree/ptree.hpp>

#include <strings.h>

namespace pt = boost::property_tree;

namespace {

// Both tables are indexed by the enum's numeric value, so their order must follow the enums, and
// the bounds 6 and 5 in the functions below must change with them.
const char* const kModeNames[] = {"UNICAST", "BROADCAST", "UPWARD", "ROUTED", "CHAINED", "SIGNAL"};
const char* const kTypeNames[] = {"NIL", "OBJECT", "TEXT", "NUMBER", "BOOL"};

std::string attributeOf(const pt::ptree& element, const char* name)
{
    // A missing attribute gives an empty text, the same as one that is present but empty.
    return element.get<std::string>(std::string("<xmlattr>.") + name, "");
}

void appendAttribute(std::string& text, const char* name, const std::string& value, bool first)
{
    // The opening tag already ends in a space, so the first attribute adds none.
    if (!first)
        text += ' ';
    text += name;
    text += "=\"";
    text += escapeAttribute(value);
    text += '"';
}

std::string valueText(const Kwarg& kwarg)
{
    switch (kwarg.Type()) {
    // Only for the reader's eye: readKwarg goes by the type and ignores the text of a NIL.
    case KwargType::NIL: return "NULL";
    case KwargType::OBJECT: return std::to_string(std::get<uint32_t>(kwarg.value));
    case KwargType::TEXT: return std::get<std::string>(kwarg.value);
    case KwargType::NUMBER: return formatNumber(std::get<double>(kwarg.value));
    case KwargType::BOOL: return std::get<bool>(kwarg.value) ? "TRUE" : "FALSE";
    }
    return {};
}

bool readKwarg(const pt::ptree& element, Kwarg* kwarg, std::string* error)
{
    kwarg->name = attributeOf(element, "name");
    const std::string typeWord = attributeOf(element, "type");
    const std::string& value = element.data();
    KwargType type;
    if (!kwargTypeFromName(typeWord, &type)) {
        *error = "unknown keyword-argument type \"" + typeWord + "\"";
        return false;
    }
    switch (type) {
    case KwargType::NIL:
        kwarg->value = std::monostate{};
        return true;
    case KwargType::OBJECT: {
        int32_t serial = 0;
        if (!parseInt(value, &serial)) {
            *error = "an OBJECT value that is not a number: \"" + value + "\"";
            return false;
        }
        kwarg->value = uint32_t(serial);
        return true;
    }
    case KwargType::TEXT:
        kwarg->value = value;
        return true;
    case KwargType::NUMBER: {
        double number = 0;
        if (!parseNumber(value, &number)) {
            *error = "a NUMBER value that is not a number: \"" + value + "\"";
            return false;
        }
        kwarg->value = number;
        return true;
    }
    case KwargType::BOOL:
        // Any text other than TRUE reads as false without an error, unlike a malformed NUMBER,
        // which fails the whole event.
        kwarg->value = strcasecmp(value.c_str(), "TRUE") == 0;
        return true;
    }
    return false;
}

} // namespace

const char* dispatchModeName(DispatchMode mode)
{
    auto index = static_cast<uint32_t>(mode);
    CP_ASSERT(index < 6);
    return kModeNames[index];
}

bool dispatchModeFromName(const std::string& name, DispatchMode* mode)
{
    // On no match the output is left untouched and only the return value tells.
    for (uint32_t i = 0; i < 6; ++i)
        if (strcasecmp(name.c_str(), kModeNames[i]) == 0) {
            *mode = DispatchMode(i);
            return true;
        }
    return false;
}

const char* kwargTypeName(KwargType type)
{
    auto index = static_cast<uint32_t>(type);
    CP_ASSERT(index < 5);
    return kTypeNames[index];
}

bool kwargTypeFromName(const std::string& name, KwargType* type)
{
    for (uint32_t i = 0; i < 5; ++i)
        if (strcasecmp(name.c_str(), kTypeNames[i]) == 0) {
            *type = KwargType(i);
            return true;
        }
    return false;
}

void Event::Serialize(std::string& text, int indent) const
{
    // A negative indent counts as 0, since converted to size_t it would ask for an enormous
    // string. An indent of 2 puts the event at two tabs and its arguments at three.
    const std::string tabs(size_t(indent > 0 ? indent : 0), '\t');
    text += tabs;
    text += "<Event ";
    appendAttribute(text, "dispatch", dispatchModeName(dispatchMode), true);
    appendAttribute(text, "statusMask", std::to_string(statusMask), false);
    appendAttribute(text, "delay", formatNumber(delay), false);
    appendAttribute(text, "objSerialNumber", std::to_string(objSerialNumber), false);
    appendAttribute(text, "handlerName", handlerName, false);
    if (kwargs.empty()) {
        text += "/>\n";
        return;
    }
    text += ">\n";
    for (const Kwarg& kwarg : kwargs) {
        text += tabs;
        text += "\t<Kwarg ";
        appendAttribute(text, "name", kwarg.name, true);
        appendAttribute(text, "type", kwargTypeName(kwarg.Type()), false);
        text += "><![CDATA[";
        // A raw ]]> in the value would end the section early, hence the escaping.
        text += escapeCdata(valueText(kwarg));
        text += "]]></Kwarg>\n";
    }
    text += tabs;
    text += "</Event>\n";
}

bool Event::Deserialize(const pt::ptree& element, std::string* error)
{
    *this = Event();
    // The event was reset above, so arguments of an earlier read do not pile up. After a failure
    // it may be partly filled and should not be used.
    const std::string mode = attributeOf(element, "dispatch");
    if (!dispatchModeFromName(mode, &dispatchMode)) {
        *error = "unknown dispatch mode \"" + mode + "\"";
        return false;
    }
    double number = 0;
    uint32_t whole = 0;
    // Missing or malformed numbers quietly become 0: a statusMask of "12" gives 12, "abc" gives 0.
    // Only the dispatch mode, the handler name and the arguments can make the read fail.
    statusMask = parseUnsigned(attributeOf(element, "statusMask"), &whole) ? whole : 0;
    delay = parseNumber(attributeOf(element, "delay"), &number) ? number : 0;
    objSerialNumber = parseUnsigned(attributeOf(element, "objSerialNumber"), &whole) ? whole : 0;
    handlerName = attributeOf(element, "handlerName");
    if (handlerName.empty()) {
        *error = "no handler name";
        return false;
    }
    for (const auto& [name, child] : element) {
        // The tree also lists the attributes as a child named <xmlattr>, which this test passes
        // over along with unknown elements.
        if (strcasecmp(name.c_str(), "Kwarg") != 0)
            continue;
        Kwarg kwarg;
        if (!readKwarg(child, &kwarg, error))
            return false;
        kwargs.push_back(std::move(kwarg));
    }
    return true;
}
