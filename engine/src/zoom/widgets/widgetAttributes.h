// The value forms the widgets of the scripted interface share: enumerations by name,
// colours with and without a given flag, pointer-button lists, and the class-table steps
// every widget runs (defaults, the failure line, the modified attributes).
#pragma once

#include "zoom/model/ZAttributeCatalogue.h"
#include "zoom/model/zmlText.h"

#include "core/Color.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ZObject;

// The position of the first name equal to the text ignoring letter case, else `fallback`.
int enumFromName(const std::string& text, const char* const* names, int count, int fallback);
// The name at `value`, or the empty text outside the table.
const char* enumName(int value, const char* const* names, int count);

// "#RRGGBBAA", each component times 255 and truncated.
std::string colorText(const Color& color);
// A colour that may be not given: a text Color reads sets it and marks it given; any other
// text marks it not given and makes it opaque white.
void setOptionalColor(const std::string& text, bool& given, Color& color);
std::string optionalColorText(bool given, const Color& color);
// A colour that always has a value: a text Color cannot read sets `fallback`.
void setColor(const std::string& text, Color& color, const Color& fallback);
// The usual fallback of such a colour.
inline constexpr Color kWhite = {1, 1, 1, 1};

// The names of the blend styles and of the texture filter styles, in the order of their values.
extern const char* const kBlitStyles[8];
extern const char* const kTexFilterStyles[3];

// A number that may be not given: the empty text leaves it not given, a number gives it, and
// any other text is refused (false) and leaves it not given.
bool setOptionalNumber(const std::string& text, bool& given, double& value);
std::string optionalNumberText(bool given, double value);

// The pointer buttons: row n is the bit 1 << n, "LEFTBUTTON", "RIGHTBUTTON", "MIDDLEBUTTON",
// then "EXTRABUTTON1" to "EXTRABUTTON24".
constexpr int kPointerButtonCount = 27;
// The bit of a button name (letter case ignored), 0 when the name is none of them.
uint32_t pointerButtonBit(const std::string& name);
// The name of the row whose bit equals the mask exactly, else "NOBUTTON".
const char* pointerButtonName(uint32_t mask);
// Every word (a run of letters, digits and underscores) that names a button adds its bit;
// other words are skipped.
uint32_t parseButtonList(const std::string& text);
// The names of the set bits in row order, joined by " | ".
std::string buttonListText(uint32_t mask);

// The catalogue of a table of attribute rows that each have a name and a default text; a row's
// index is its place in the table.
template <class Row, size_t N>
ZAttributeCatalogue catalogueOfRows(const char* kind, const Row (&rows)[N])
{
    std::vector<ZAttributeDescriptor> descriptors;
    for (size_t i = 0; i < N; ++i)
        descriptors.push_back({rows[i].name, int(i), rows[i].defaultText});
    return ZAttributeCatalogue(kind, descriptors);
}

// Steps shared by the widget classes over their own attribute tables.
void applyDefaultAttributes(ZObject& object, const ZAttributeCatalogue& catalogue);
void printAttributeFailure(const ZObject& object, const std::string& name, const std::string& text);

// A Lua number written to an integer property: truncated toward zero, clamped to 32 bits
// (NaN gives 0).
int32_t truncateToInt32(double value);
