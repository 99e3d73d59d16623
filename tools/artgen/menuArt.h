// The art of the menus that a program draws better than a hand: lettering from a TrueType
// face (the title's logo, the intro's "presents" line, labelled buttons), the spinning balls
// of the title in every depth and animation phase, and the intro's globe with its cut-out
// letters. Every picture is RGBA, 4 bytes a pixel, rows top to bottom; the same arguments
// always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// A text's coverage (0..255 a pixel) at a pixel size, set on one line with the face's kerning,
// tightly cropped. False with a reason when the face cannot be read or lacks a character.
struct TextCoverage {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};
bool rasteriseText(const std::string& facePath, int pixels, const std::string& text, TextCoverage& out,
                   std::string& why);

struct LetteringStyle {
    uint32_t top = 0xffffff, bottom = 0xffffff; // the fill's gradient, top to bottom
    uint32_t outline = 0x000000;
    int outlineWidth = 0;
    int down = 0; // pixels below the canvas's middle
    bool plate = false; // a rounded plate behind the text, with a border
    uint32_t plateColour = 0x1d2a3f, plateBorder = 0x8ea3c0;
};
// The text centred on a canvas of the size (0 x 0: the text's size with room for the outline,
// or for the plate), filled with the gradient, outlined, with a soft shadow below.
RgbaPicture drawLettering(const TextCoverage& text, int width, int height, const LetteringStyle& style);

// One ball of the title's ring: a sphere of the diameter whose two-coloured checks turn by
// `phase` (0..1 of one period of the pattern, so phases 0 and 1 look alike), lit from the upper left and darkened by
// `shade` (1 near, less far away).
RgbaPicture drawBall(int diameter, double phase, double shade);

// The intro's globe on a width x height frame: the planet with a band across its middle that
// carries the text; the stencil is the same picture, opaque black around it, with the letters
// cut out; the letters picture is only the rims of the letters.
struct GlobePictures {
    RgbaPicture globe, stencil, letters;
};
GlobePictures drawGlobe(int width, int height, const TextCoverage& text);

// The start-up picture: a night sky with seeded stars over a warm horizon, the title's
// lettering above the middle and a line of lettering below it.
RgbaPicture drawBumper(int width, int height, const RgbaPicture& title, const RgbaPicture& line);
