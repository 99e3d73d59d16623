// Device and language information.
#pragma once

#include <string>

// Read once; the texts stay valid for the whole process.
const char* cp_getDeviceModel();
const char* cp_getOSVersion();
// Two-letter code of the user's first preferred language; "en" until one is found.
std::string cp_getLanguage();
