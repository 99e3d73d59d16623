// Device and language information.
#pragma once

const char* cp_getDeviceModel();
const char* cp_getOSVersion();
// Two-letter code of the user's first preferred language; "en" until one is found.
const char* cp_getLanguage();
