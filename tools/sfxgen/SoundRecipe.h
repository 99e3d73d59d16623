// A sound effect described as text: its length and output format, then one line per layer.
//
//   # A short thump.
//   seconds 0.4
//   peak 0.9
//   layer sine  tone 140..50 decay 9
//   layer noise lowpass 2000..300 decay 14 level 0.4
//
// Top-level keys: seconds, and the output format's rate, channels, bits, quality and peak.
// A layer line names its wave (sine, square, triangle, saw, noise) and then its settings.
#pragma once

#include "SoundLayer.h"
#include "SoundFormat.h"

#include <string>
#include <vector>

class SoundRecipe {
public:
    // False, with the line and the reason in `error`, when the text is not a valid recipe;
    // settings before the bad line stay.
    bool Parse(const std::string& text, std::string& error);
    std::vector<float> Render() const;
    const SoundFormat& Format() const { return format; }

private:
    SoundFormat format;
    double seconds = 0.5;
    std::vector<SoundLayer> layers;
};
