// Where each piece of a help page goes: rows of words wrapped to a width, indents, bullets,
// headings and pictures, worked out once for a page and a width and kept, so that a frame only
// draws the runs it can see. The measures come from the caller (the window's fonts and
// pictures), so the layout needs no interface library of its own.
#pragma once

#include "helpMarkup.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HelpPictureSize {
    int picture = -1; // the caller's number for it; -1 for the placeholder
    float width = 0, height = 0;
};

struct HelpMetrics {
    float indentStep = 0;  // one step of indent
    float bulletWidth = 0; // the bullet and the gap before its text
    float itemSpacing = 0; // between rows
    // Row heights of the body text and the three heading levels.
    float lineHeight[4] = {};
    // The width of text in the font of a level (0 the body).
    std::function<float(int level, const char* begin, const char* end)> textWidth;
    // The picture a target names; asked once per image of the page, in the page's order.
    std::function<HelpPictureSize(const std::string& target)> picture;
};

struct HelpRun {
    enum Kind : uint8_t { Text, Link, Picture, Bullet, Separator };
    Kind kind = Text;
    uint8_t level = 0; // the font: 0 the body, 1 to 3 the heading levels
    int picture = -1;
    float x = 0, y = 0, width = 0, height = 0;
    size_t start = 0, end = 0; // the text shown (a picture's tooltip)
    // The link or picture this run belongs to: its text's start and its target.
    size_t owner = 0, targetStart = 0, targetEnd = 0;
};

struct HelpPageLayout {
    std::vector<HelpRun> runs; // rows top to bottom, each left to right
    float width = 0, height = 0;

    // The first run whose row reaches below `top`.
    size_t FirstRunBelow(float top) const;
    // The text or link run where the page offset lies, or runs.size().
    size_t RunAt(size_t offset) const;
};

HelpPageLayout layoutHelpPage(const std::string& page, const HelpMetrics& metrics, float wrapWidth);
