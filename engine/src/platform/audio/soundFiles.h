// File names of sound effects, shared by both sound-effect engines.
#pragma once

#include <string>

enum class WavError;

bool soundFileExists(const std::string& path);
// Whether the file name's extension is the one given (without the dot), ignoring case.
bool hasSoundExtension(const std::string& path, const char* extension);
// The same path with the extension replaced (or added, when there is none); the extension
// comes with its dot.
std::string withSoundExtension(const std::string& path, const char* extension);
// A sound effect that cannot be read: a file that is there is broken content, a missing one
// only a log line.
void reportWaveFault(WavError error, const std::string& path);
