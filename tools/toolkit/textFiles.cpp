/*
 * Reads a file's bytes unchanged into a string; an empty file still succeeds.
 */
#include "textFiles.h"

#include <fstream>
#include <sstream>

bool readSourceText(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return bool(in);
}
