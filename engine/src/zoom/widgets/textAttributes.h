// The text-block attributes that the text and text-edit widgets share: the same names, value
// names and fallbacks, read from and written to an EzText.
#pragma once

#include <string>

class EzText;

enum class TextAttributeResult { Unknown, Parsed, Refused };

// Writes one shared attribute. Refused: a number that does not read (the value is kept).
// `storeResults`: the six visual results are stored too (the text edit) rather than ignored.
TextAttributeResult setTextAttribute(EzText& block, const std::string& name, const std::string& text,
                                     bool storeResults);
// False for a name that is not one of them.
bool getTextAttribute(const EzText& block, const std::string& name, std::string& text);
