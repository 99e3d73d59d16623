// Finding the picture behind an image source name: "scheme:" URLs naming an image inside a
// bank (host "localhost" stands for the first bank), and scaled variants of a plain file
// ("button@150p.png" is button.png drawn at 150 percent).
#pragma once

#include <string>

// "scheme:" (letters, '+', '-', '.'; a letter first) followed by one to three separators.
bool isUrl(const char* text);
// Each is empty when text is no URL.
std::string getUrlScheme(const char* text);
std::string getUrlHost(const char* text);
std::string getUrlPath(const char* text);

// The file that best serves the wanted display scale: the smallest variant at or above it,
// else the plain file. SVG files serve any scale as they are.
std::string getScaledFilename(const char* name, double* scale, double* inverseScale, double wantedScale);
