// The common fonts: the vector font, the small bitmap font and the console font (both taken
// from the native bank). The fonts themselves belong to the text layer, above the common
// services; it hands them the operations below when it is installed, so that initCommon can
// load the fonts and the common drawing can write with the console font. Until then the fonts
// are absent and nothing is written.
#pragma once

#include <string>

struct CommonFontConfig {
    std::string vectorDirectory; // the vector font's glyph files: directory + prefix + code
    std::string vectorPrefix;
    int vectorSpacing = 0;
    std::string smallPrefix;   // image-name prefixes in the native bank
    std::string consolePrefix;
};

struct CommonFontLinks {
    // The initFonts step and its release at terminateCommon.
    void (*load)(const CommonFontConfig& config);
    void (*free)();
    // The console font, with its draw state reset: measures and positions in design units.
    void (*resetConsoleFont)();
    double (*consoleTextWidth)(const char* text);
    double (*consoleLineHeight)();
    // justification: 0 left, 1 right, 2 centre.
    void (*drawConsoleText)(int x, int y, const char* text, int justification);
    // The vector font, fixed-pitch with colour codes, centred on (x, y) in screen pixels and
    // scaled so that the text is that many pixels wide.
    void (*drawNoticeText)(int x, int y, double width, const char* text);
};

void setCommonFonts(const char* vectorDirectory, const char* vectorPrefix, int vectorSpacing,
                    const char* smallPrefix, const char* consolePrefix);
// Installed by the text layer (null removes them).
void setCommonFontLinks(const CommonFontLinks* links);
// Null until installed.
const CommonFontLinks* getCommonFontLinks();

// The initFonts step of initCommon, and the release at terminateCommon.
void initCommonFonts();
void freeCommonFonts();
