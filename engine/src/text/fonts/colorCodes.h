// The default colour-code table of every font: '0'..'9' colours, 'a'..'j' greys from dark to
// light, every other code black.
#pragma once

struct DefaultColorCode {
    char code;
    double r, g, b;
};

constexpr DefaultColorCode kDefaultColorCodes[] = {
    {'0', 0, 0, 0},
    {'1', 1, 1, 1},
    {'2', 1, 0, 0},
    {'3', 1, 0.549, 0},
    {'4', 1, 1, 0},
    {'5', 0, 1, 0},
    {'6', 0, 1, 1},
    {'7', 0, 0, 1},
    {'8', 0.549, 0.235, 1},
    {'9', 1, 0, 1},
    {'a', 0.082, 0.082, 0.082},
    {'b', 0.164, 0.164, 0.164},
    {'c', 0.247, 0.247, 0.247},
    {'d', 0.333, 0.333, 0.333},
    {'e', 0.416, 0.416, 0.416},
    {'f', 0.5, 0.5, 0.5},
    {'g', 0.58, 0.58, 0.58},
    {'h', 0.667, 0.667, 0.667},
    {'i', 0.831, 0.831, 0.831},
    {'j', 0.918, 0.918, 0.918},
};
