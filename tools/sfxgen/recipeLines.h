// The line syntax shared by sound recipes and songs: one statement a line, words separated by
// blanks; a word that begins with "#" starts a comment that runs to the end of the line (a "#"
// inside a word, as in the note F#3, is part of it).
#pragma once

#include <string>
#include <vector>

// The statements of the text: for each line that has words, its number (from 1) and its words.
struct RecipeLine {
    int number = 0;
    std::vector<std::string> words;
};
std::vector<RecipeLine> splitRecipeLines(const std::string& text);

// Decimal number filling the whole word.
bool parseRecipeNumber(const std::string& word, double& value);
