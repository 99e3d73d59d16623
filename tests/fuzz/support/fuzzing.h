// What the fuzz targets share: a property check that stops the run, and folders of their own.
#pragma once

#include "support/TempFolders.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Stops the run when a property of the reader does not hold. Under libFuzzer the input is
// kept as a finding; in the replay of a corpus the test fails, naming the input.
void fuzzRequire(bool holds, const char* property);

// Whether a fixed-size text field holds its terminating zero.
template <size_t N>
bool endsInField(const char (&field)[N])
{
    return std::memchr(field, '\0', N) != nullptr;
}

// Save, temporary and resource folders for the whole run, made on first use and removed at
// exit. The log stays on standard error: a log file would grow by a line for every refused
// input.
const TempFolders& fuzzFolders();

void writeFuzzFile(const std::string& path, const uint8_t* data, size_t size);
void writeFuzzFile(const std::string& path, const std::string& text);
