// A JSON object written member by member, for request bodies: every text is escaped by
// jsonQuoted, numbers and booleans are written as JSON values, nested objects as their own
// text. A member's value never comes from outside unescaped, so a name, an id or a password
// cannot change the shape of the document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonObject {
public:
    JsonObject& text(std::string_view key, std::string_view value);
    JsonObject& number(std::string_view key, int64_t value);
    JsonObject& boolean(std::string_view key, bool value);
    JsonObject& object(std::string_view key, const JsonObject& value);
    JsonObject& array(std::string_view key, const std::vector<JsonObject>& values);
    JsonObject& textArray(std::string_view key, const std::vector<std::string>& values);
    // A JSON object text from elsewhere (player metadata): written as it is when it reads as
    // one JSON object, left out otherwise. Answers whether it was written.
    bool objectText(std::string_view key, const std::string& json);

    // The whole object, "{}" when it has no member.
    std::string str() const { return body + "}"; }

private:
    void key(std::string_view name);

    std::string body = "{";
};

// The backend's pointer to an object: {"__type":"Pointer","className":...,"objectId":...}.
JsonObject jsonPointer(std::string_view className, std::string_view objectId);

// Whether the text is exactly one JSON object (white space around it allowed).
bool isJsonObjectText(const std::string& json);
