// Small text helpers: ASCII upper-casing in place, thousands separators, percent-encoding.
#pragma once

#include <string>

bool strToUpper(char* text); // false only for a null text
// "1,234,567"; an empty buffer (or just the sign) when the text would not fit.
char* formatThousands(int value, char* buffer, int size);
// Every byte but ASCII letters and digits becomes %XX.
std::string urlEncode(const std::string& text);
