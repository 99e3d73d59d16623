/*
 * Builds JSON by appending to one string kept without its closing brace; str() adds the brace to a
 * copy, so an object can be nested and still grow afterwards. Members stand in call order, and a
 * name given twice is written twice.
 */
#include "JsonObject.h"

#include "jsonText.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>

void JsonObject::key(std::string_view name)
{
    // The body starts as a lone brace, so a size above 1 means a member precedes: after
    // number("n", 5) it is {"n":5 and the next name needs a comma.
    if (body.size() > 1)
        body += ',';
    body += jsonQuoted(name);
    body += ':';
}

JsonObject& JsonObject::text(std::string_view name, std::string_view value)
{
    key(name);
    body += jsonQuoted(value);
    return *this;
}

JsonObject& JsonObject::number(std::string_view name, int64_t value)
{
    key(name);
    body += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::boolean(std::string_view name, bool value)
{
    key(name);
    body += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::object(std::string_view name, const JsonObject& value)
{
    key(name);
    body += value.str();
    return *this;
}

JsonObject& JsonObject::array(std::string_view name, const std::vector<JsonObject>& values)
{
    key(name);
    body += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            body += ',';
        body += values[i].str();
    }
    body += ']';
    return *this;
}

JsonObject& JsonObject::textArray(std::string_view name, const std::vector<std::string>& values)
{
    key(name);
    body += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            body += ',';
        body += jsonQuoted(values[i]);
    }
    body += ']';
    return *this;
}

bool JsonObject::objectText(std::string_view name, const std::string& json)
{
    // Checked before key() runs, so a refused text leaves no name without a value.
    if (!isJsonObjectText(json))
        return false;
    key(name);
    body += json;
    return true;
}

JsonObject jsonPointer(std::string_view className, std::string_view objectId)
{
    JsonObject pointer;
    pointer.text("__type", "Pointer").text("className", className).text("objectId", objectId);
    return pointer;
}

bool isJsonObjectText(const std::string& json)
{
    const size_t first = json.find_first_not_of(" \t\r\n");
    // The reader would also accept an array such as [1], hence the test for a brace; empty or
    // blank text ends here too.
    if (first == std::string::npos || json[first] != '{')
        return false;
    // The reader checks the whole text: one value and nothing after it.
    try {
        std::istringstream in(json);
        boost::property_tree::ptree tree;
        boost::property_tree::read_json(in, tree);
        return true;
    } catch (const std::exception&) {
        // read_json throws on malformed text, which here simply means no.
        return false;
    }
}
