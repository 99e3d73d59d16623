// Reading the text sources of the content tools (recipes, songs, pixel pictures, SVG).
#pragma once

#include <string>

// The whole file; false when it cannot be read.
bool readSourceText(const char* path, std::string& text);
