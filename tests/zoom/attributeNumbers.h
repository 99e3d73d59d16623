// The numbers an attribute's text reads back as.
#pragma once

#include "zoom/model/zmlText.h"

#include <string>
#include <vector>

// The numbers of a text ("25%", "1 2 3"); words that are none ("left") are not.
inline std::vector<double> numbersOf(const std::string& text)
{
    std::vector<double> numbers;
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') {
            word += text[i];
            continue;
        }
        if (!word.empty() && word.back() == '%')
            word.pop_back();
        double number = 0;
        if (parseNumber(word, &number))
            numbers.push_back(number);
        word.clear();
    }
    return numbers;
}
