/*
 * Reads a recipe's text into an output format, a length and a list of layers, then renders them
 * into one mono buffer. Parse comes first; Render only reads the stored fields, so it can be
 * repeated with the same result.
 */
#include "SoundRecipe.h"

#include "recipeLines.h"

#include <cmath>

bool SoundRecipe::Parse(const std::string& text, std::string& error)
{
    for (const RecipeLine& line : splitRecipeLines(text)) {
        const std::vector<std::string>& w = line.words;
        std::string why;
        if (w[0] == "layer") {
            SoundLayer layer;
            if (w.size() < 2 || !parseSoundWave(w[1], layer.wave))
                why = "a layer needs a wave: sine, square, triangle, saw or noise";
            else
                parseLayerSettings(w, 2, layer, why);
            // The reason text decides success here, so a layer with a bad setting is never added.
            if (why.empty())
                layers.push_back(layer);
        } else if (w.size() != 2) {
            why = "\"" + w[0] + "\" takes one value";
        } else if (w[0] == "seconds") {
            // The upper limit bounds the buffer: 600 seconds at 44100 is 26,460,000 frames.
            if (!parseRecipeNumber(w[1], seconds) || seconds < 0 || seconds > 600)
                why = "bad length \"" + w[1] + "\"";
        } else if (!readSoundFormatSetting(w[0], w[1], format, why)) {
            why = "unknown statement \"" + w[0] + "\"";
        }
        if (!why.empty()) {
            error = "line " + std::to_string(line.number) + ": " + why;
            return false;
        }
    }
    return true;
}

std::vector<float> SoundRecipe::Render() const
{
    std::vector<float> signal(size_t(std::llround(seconds * format.rate)));
    for (const SoundLayer& layer : layers)
        renderLayer(layer, format.rate, false, signal);
    // Limited once, after the layers have been summed.
    limitPeak(signal, format.peak);
    return signal;
}
