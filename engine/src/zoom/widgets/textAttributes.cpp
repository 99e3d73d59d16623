/*
 * Carries text-block attributes between their text form and the fields of an EzText, through two
 * chains of name comparisons, one that writes and one that reads. Both chains know the same names
 * and share the value tables below, so a new attribute needs a branch in each. Attribute names
 * must match exactly, while the value names of enumerations match in either letter case. A name
 * outside the chains is reported to the caller and leaves the block untouched.
 */
#include "textAttributes.h"

#include "widgetAttributes.h"
#include "zoom/model/zmlText.h"

#include "text/layout/EzText.h"

#include <string_view>
#include <strings.h>

namespace {

// A name's position in these tables is the number stored in the block, so reordering a table
// changes what stored values mean. The table lengths are repeated as literal counts in both chains
// below, and a name added here is not found until those counts grow with it.
const char* const kFitModes[] = {"none", "compress", "scaleDown", "hScaleDown", "vScaleDown"};
// The centre has to stay third in both alignment tables, because alignmentFromName returns 2 for
// it without looking at the table.
const char* const kTextHorizontalAlignments[] = {"left", "right", "hCenter"};
const char* const kTextVerticalAlignments[] = {"top", "bottom", "vCenter"};
const char* const kLineHeightModes[] = {"proportional", "fixed"};
const char* const kStyles[] = {"normal", "outline", "raised", "sunken"};
const char* const kStyleModes[] = {"screen", "world"};

// The fallback of styleColor alone; the block's other colours fall back to white.
const Color kBlack = {0, 0, 0, 1};

// An alignment: its names, then "center" for the centre.
int alignmentFromName(const std::string& text, const char* const* names)
{
    // Accepted for both axes, but not kept as written: "center" set as horizontalAlignment is
    // stored as 2 and reads back as "hCenter", and as verticalAlignment it reads back as
    // "vCenter".
    if (strcasecmp(text.c_str(), "center") == 0)
        return 2;
    // A name that is not in the table gives 0, which is left or top.
    return enumFromName(text, names, 3, 0);
}

} // namespace

// Only the numeric attributes can come back as Refused. Enumerations and colours replace a text
// they cannot read with a fallback and still report Parsed, so a misspelt fitMode silently becomes
// "none". Strings are stored as they are given.
TextAttributeResult setTextAttribute(EzText& block, const std::string& name, const std::string& text,
                                     bool storeResults)
{
    // The parser is handed the field itself, with no temporary between them, so keeping the old
    // value on a refusal relies on parseNumber leaving its target alone when it fails.
    auto number = [&](double& field) {
        return parseNumber(text, &field) ? TextAttributeResult::Parsed : TextAttributeResult::Refused;
    };
    // Without storeResults the text is not even parsed: "abc" for textVisualWidth then reports
    // Parsed and changes nothing, whereas with storeResults it is Refused.
    auto result = [&](double& field) {
        if (!storeResults)
            return TextAttributeResult::Parsed;
        return number(field);
    };
    // A view of the caller's string, so the chain compares against literals without copying the
    // name; it is valid because the name outlives the call.
    const std::string_view n = name;
    // An unknown blend style falls back to 1, "normal", where the other enumerations of this chain
    // fall back to 0, their first name.
    if (n == "blitStyle")
        block.blitStyle = enumFromName(text, kBlitStyles, 8, 1);
    else if (n == "cropFlag")
        block.cropFlag = isTrueText(text);
    else if (n == "color")
        setColor(text, block.color, kWhite);
    else if (n == "colorFormattingFlag")
        block.colorFormattingFlag = isTrueText(text);
    else if (n == "displayText")
        block.displayText = text;
    else if (n == "elideFlag")
        block.elideFlag = isTrueText(text);
    else if (n == "fitMode")
        block.fitMode = enumFromName(text, kFitModes, 5, 0);
    else if (n == "font")
        block.font = text;
    else if (n == "horizontalAlignment")
        block.horizontalAlignment = alignmentFromName(text, kTextHorizontalAlignments);
    else if (n == "letterSpacing")
        return number(block.letterSpacing);
    else if (n == "lineHeight")
        return number(block.lineHeight);
    else if (n == "lineHeightMode")
        block.lineHeightMode = enumFromName(text, kLineHeightModes, 2, 0);
    else if (n == "maximumLineCount")
        return parseInt(text, &block.maximumLineCount) ? TextAttributeResult::Parsed : TextAttributeResult::Refused;
    else if (n == "overrideColor")
        setColor(text, block.overrideColor, kWhite);
    else if (n == "overrideText")
        block.overrideText = text;
    else if (n == "pointSize")
        return number(block.pointSize);
    else if (n == "style")
        block.style = enumFromName(text, kStyles, 4, 0);
    else if (n == "styleColor")
        setColor(text, block.styleColor, kBlack);
    else if (n == "styleMode")
        block.styleMode = enumFromName(text, kStyleModes, 2, 0);
    else if (n == "styleSize")
        return number(block.styleSize);
    else if (n == "styleXOffset")
        return number(block.styleXOffset);
    else if (n == "styleYOffset")
        return number(block.styleYOffset);
    else if (n == "texFilterStyle")
        block.texFilterStyle = enumFromName(text, kTexFilterStyles, 3, 0);
    else if (n == "text")
        block.text = text;
    else if (n == "textVisualTop")
        return result(block.textVisualTop);
    else if (n == "textVisualBottom")
        return result(block.textVisualBottom);
    else if (n == "textVisualLeft")
        return result(block.textVisualLeft);
    else if (n == "textVisualRight")
        return result(block.textVisualRight);
    else if (n == "textVisualWidth")
        return result(block.textVisualWidth);
    else if (n == "textVisualHeight")
        return result(block.textVisualHeight);
    else if (n == "translateTextFlag")
        block.translateTextFlag = isTrueText(text);
    else if (n == "verticalAlignment")
        block.verticalAlignment = alignmentFromName(text, kTextVerticalAlignments);
    else if (n == "wordWrapFlag")
        block.wordWrapFlag = isTrueText(text);
    else
        return TextAttributeResult::Unknown;
    // Reached by the branches that assign and cannot fail; the numeric ones have already returned
    // their own result.
    return TextAttributeResult::Parsed;
}

// Writes the text only when the name is found, so on false the caller's string keeps what it held.
// An enumeration field holding a number outside its table reads as the empty text.
bool getTextAttribute(const EzText& block, const std::string& name, std::string& text)
{
    const std::string_view n = name;
    // The branches follow the order of setTextAttribute, which makes it easy to check one chain
    // against the other. The six visual results are readable here for every block, including those
    // whose owner ignores writes to them.
    if (n == "blitStyle")
        text = enumName(block.blitStyle, kBlitStyles, 8);
    else if (n == "cropFlag")
        text = flagText(block.cropFlag);
    else if (n == "color")
        text = colorText(block.color);
    else if (n == "colorFormattingFlag")
        text = flagText(block.colorFormattingFlag);
    else if (n == "displayText")
        text = block.displayText;
    else if (n == "elideFlag")
        text = flagText(block.elideFlag);
    else if (n == "fitMode")
        text = enumName(block.fitMode, kFitModes, 5);
    else if (n == "font")
        text = block.font;
    else if (n == "horizontalAlignment")
        text = enumName(block.horizontalAlignment, kTextHorizontalAlignments, 3);
    else if (n == "letterSpacing")
        text = formatNumber(block.letterSpacing);
    else if (n == "lineHeight")
        text = formatNumber(block.lineHeight);
    else if (n == "lineHeightMode")
        text = enumName(block.lineHeightMode, kLineHeightModes, 2);
    else if (n == "maximumLineCount")
        text = std::to_string(block.maximumLineCount);
    else if (n == "overrideColor")
        text = colorText(block.overrideColor);
    else if (n == "overrideText")
        text = block.overrideText;
    else if (n == "pointSize")
        text = formatNumber(block.pointSize);
    else if (n == "style")
        text = enumName(block.style, kStyles, 4);
    else if (n == "styleColor")
        text = colorText(block.styleColor);
    else if (n == "styleMode")
        text = enumName(block.styleMode, kStyleModes, 2);
    else if (n == "styleSize")
        text = formatNumber(block.styleSize);
    else if (n == "styleXOffset")
        text = formatNumber(block.styleXOffset);
    else if (n == "styleYOffset")
        text = formatNumber(block.styleYOffset);
    else if (n == "texFilterStyle")
        text = enumName(block.texFilterStyle, kTexFilterStyles, 3);
    else if (n == "text")
        text = block.text;
    else if (n == "textVisualTop")
        text = formatNumber(block.textVisualTop);
    else if (n == "textVisualBottom")
        text = formatNumber(block.textVisualBottom);
    else if (n == "textVisualLeft")
        text = formatNumber(block.textVisualLeft);
    else if (n == "textVisualRight")
        text = formatNumber(block.textVisualRight);
    else if (n == "textVisualWidth")
        text = formatNumber(block.textVisualWidth);
    else if (n == "textVisualHeight")
        text = formatNumber(block.textVisualHeight);
    else if (n == "translateTextFlag")
        text = flagText(block.translateTextFlag);
    else if (n == "verticalAlignment")
        text = enumName(block.verticalAlignment, kTextVerticalAlignments, 3);
    else if (n == "wordWrapFlag")
        text = flagText(block.wordWrapFlag);
    else
        return false;
    // What is read is the stored value and not the text once written: "SCALEDOWN" for fitMode was
    // stored as 2 and comes back as "scaleDown".
    return true;
}
