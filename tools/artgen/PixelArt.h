// Pixel pictures written as text: a table of colours, each named by one character, then the
// picture row by row, one character a pixel.
//
//   # A 3 x 2 arrow.
//   colour . 00000000        (RRGGBB or RRGGBBAA; a colour without alpha is opaque)
//   colour # ffd34d
//   picture
//   .#.
//   ###
//
// Before "picture", blank lines and lines starting with "#" are skipped; after it every line
// is a row (so "#" there is a pixel), and all rows must be as wide as the first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PixelArt {
public:
    // False, with the line and the reason in `error`, for a malformed picture.
    bool Parse(const std::string& text, std::string& error);
    int Width() const { return width; }
    int Height() const { return height; }
    // Bytes red, green, blue, alpha, rows top to bottom.
    const std::vector<uint8_t>& Pixels() const { return pixels; }

private:
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
