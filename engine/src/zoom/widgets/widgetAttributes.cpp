/*
 * Converts between attribute text and the plain values that widgets keep, in pairs of a reader and
 * a writer. The readers turn unreadable text into a defined value instead of leaving the target
 * half set. Button names come from one row-naming function, which the parser, the name lookup and
 * the list writer all use, so they agree on the spelling.
 */
#include "widgetAttributes.h"

#include "zoom/model/ZObject.h"
#include "zoom/model/Zoom.h"
#include "zoom/model/zmlText.h"

#include <array>
#include <cctype>
#include <cmath>
#include <strings.h>

int enumFromName(const std::string& text, const char* const* names, int count, int fallback)
{
    // The first match wins if a table holds a name twice.
    for (int i = 0; i < count; ++i)
        if (strcasecmp(text.c_str(), names[i]) == 0)
            return i;
    return fallback;
}

const char* enumName(int value, const char* const* names, int count)
{
    return value >= 0 && value < count ? names[value] : "";
}

const char* const kBlitStyles[8] = {"copy",        "normal",         "additive",         "additiveAlpha",
                                    "subtractive", "multiplicative", "multiplicative2x", "premultipliedAlpha"};
const char* const kTexFilterStyles[3] = {"auto", "nearest", "linear"};

std::string colorText(const Color& color)
{
    return color.ToString(1);
}

void setOptionalColor(const std::string& text, bool& given, Color& color)
{
    // Parsed into a local, so that whatever a failed Parse leaves behind does not reach the
    // caller's colour.
    Color parsed;
    given = parsed.Parse(text);
    color = given ? parsed : Color{1, 1, 1, 1};
}

std::string optionalColorText(bool given, const Color& color)
{
    return given ? colorText(color) : std::string();
}

void setColor(const std::string& text, Color& color, const Color& fallback)
{
    Color parsed;
    color = parsed.Parse(text) ? parsed : fallback;
}

bool setOptionalNumber(const std::string& text, bool& given, double& value)
{
    // Cleared before anything is read, so a refused text also discards the earlier number: after
    // 5, the text "abc" returns false with given false and value 0.
    given = false;
    value = 0;
    if (text.empty())
        return true;
    double parsed = 0;
    if (!parseNumber(text, &parsed))
        return false;
    given = true;
    value = parsed;
    return true;
}

std::string optionalNumberText(bool given, double value)
{
    return given ? formatNumber(value) : std::string();
}

namespace {

std::string pointerButtonRowName(int row)
{
    static const char* const kFirst[] = {"LEFTBUTTON", "RIGHTBUTTON", "MIDDLEBUTTON"};
    // Rows 0 to 2 have their own names and row 3 is "EXTRABUTTON1", so row 26, the last, is
    // "EXTRABUTTON24".
    return row < 3 ? kFirst[row] : "EXTRABUTTON" + std::to_string(row - 2);
}

bool isWordCharacter(char c)
{
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

uint32_t pointerButtonBit(const std::string& name)
{
    for (int row = 0; row < kPointerButtonCount; ++row)
        if (strcasecmp(name.c_str(), pointerButtonRowName(row).c_str()) == 0)
            return 1u << row;
    return 0;
}

const char* pointerButtonName(uint32_t mask)
{
    // Built once and kept for the life of the program, because the function returns a pointer into
    // these strings; a temporary's text would be gone on return.
    static const std::array<std::string, kPointerButtonCount> names = [] {
        std::array<std::string, kPointerButtonCount> table;
        for (int row = 0; row < kPointerButtonCount; ++row)
            table[size_t(row)] = pointerButtonRowName(row);
        return table;
    }();
    // A mask with two bits set, such as 3, equals no single row and ends as "NOBUTTON";
    // buttonListText is the one for combinations.
    for (int row = 0; row < kPointerButtonCount; ++row)
        if (mask == 1u << row)
            return names[size_t(row)].c_str();
    return "NOBUTTON";
}

uint32_t parseButtonList(const std::string& text)
{
    uint32_t mask = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (!isWordCharacter(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && isWordCharacter(text[end]))
            ++end;
        // For "LeftButton | foo, MIDDLEBUTTON" the words add 1, 0 and 4, giving 5. A repeated name
        // changes nothing.
        mask |= pointerButtonBit(text.substr(i, end - i));
        i = end;
    }
    return mask;
}

std::string buttonListText(uint32_t mask)
{
    std::string text;
    for (int row = 0; row < kPointerButtonCount; ++row) {
        if (!(mask & (1u << row)))
            continue;
        if (!text.empty())
            text += " | ";
        text += pointerButtonRowName(row);
    }
    return text;
}

void applyDefaultAttributes(ZObject& object, const ZAttributeCatalogue& catalogue)
{
    // Defaults go through SetAttribute in table order, so they take the same path as values set
    // later.
    for (const ZAttributeDescriptor& entry : catalogue.Entries())
        object.SetAttribute(entry.name, entry.defaultText);
}

void printAttributeFailure(const ZObject& object, const std::string& name, const std::string& text)
{
    if (Zoom* zoom = object.GetZoom())
        zoom->Print("failed SetAttribute(\"%s\",\"%s\")\n", name.c_str(), text.c_str());
}

int32_t truncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    // Both limits are tested before the cast, since converting a double outside the integer's
    // range is undefined.
    if (value <= double(INT32_MIN))
        return INT32_MIN;
    if (value >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(value);
}
