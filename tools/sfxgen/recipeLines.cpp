/*
 * Splits text into numbered lines of words and reads numbers strictly from single words.
 */
#include "recipeLines.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

std::vector<RecipeLine> splitRecipeLines(const std::string& text)
{
    std::vector<RecipeLine> lines;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        RecipeLine entry{number, {}};
        for (std::string word; words >> word && word[0] != '#';)
            entry.words.push_back(word);
        // Blank and comment lines are dropped but still counted, so callers can rely on a first
        // word and on true line numbers.
        if (!entry.words.empty())
            lines.push_back(std::move(entry));
    }
    return lines;
}

bool parseRecipeNumber(const std::string& word, double& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // Refuses trailing text such as "12x", and also "inf" and "nan".
    return end == word.c_str() + word.size() && std::isfinite(value);
}
