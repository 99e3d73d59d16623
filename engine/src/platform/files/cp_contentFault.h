// Broken content: a file of the game's content (an image bank, an emitter file, a weapon pack
// or its script, an interface document, a font, a sound, a music track) that is there but
// cannot be used. Every reader reports such a file through this one path: the log line (which
// names the file and the fault), a record that the game shows the player as a notice, and a
// count that makes a test run end with a non-zero exit status. Thread-safe.
#pragma once

#include <string>
#include <vector>

// Logs the formatted line (it names the file) and records the file, once per file.
void cp_contentFault(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Only a file that is there can be broken; a missing one is its caller's to report. The path
// is a native one (through cp_path).
bool cp_contentFileExists(const char* nativePath);
// How many faults were reported since the start (or the last reset).
int cp_getContentFaultCount();
// The files reported since the last call, oldest first, for the notice.
std::vector<std::string> cp_takeContentFaultFiles();
void cp_resetContentFaults();
