/*
 * Turns setting words into layers and mixes those layers into a mono buffer. The parsing functions
 * fill a SoundLayer; renderLayer then works frame by frame through envelope, pitch, waveform,
 * low-pass and high-pass, and adds the result to what the buffer already holds. Callers can
 * therefore render several layers into one buffer, and limitPeak belongs after the last of them
 * because it measures the sum. Noise and filter state live inside one renderLayer call, so equal
 * layers give equal samples.
 */
#include "SoundLayer.h"

#include "recipeLines.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// "a", "a..b" (glide) or "a,b,c" (steps).
bool parseTones(const std::string& text, SoundLayer& layer)
{
    layer.tones.clear();
    layer.glide = false;
    const size_t dots = text.find("..");
    if (dots != std::string::npos) {
        double a = 0, b = 0;
        if (!parseRecipeNumber(text.substr(0, dots), a) || !parseRecipeNumber(text.substr(dots + 2), b))
            return false;
        layer.tones = {a, b};
        layer.glide = true;
    } else {
        size_t from = 0;
        // The bound includes text.size() so that an empty last piece is still parsed and refused:
        // "600," comes back with from = 4, and the empty word fails.
        while (from <= text.size()) {
            const size_t comma = std::min(text.find(',', from), text.size());
            double value = 0;
            if (!parseRecipeNumber(text.substr(from, comma - from), value))
                return false;
            layer.tones.push_back(value);
            from = comma + 1;
        }
    }
    // Pitches must be above 0 because a glide divides by the first tone and raises the ratio to a
    // power.
    return std::all_of(layer.tones.begin(), layer.tones.end(), [](double f) { return f > 0 && f < 100000; });
}

// A single value fills both ends, so "800" gives a constant {800, 800} and "2000..300" gives
// {2000, 300}.
bool parseRange(const std::string& text, double out[2])
{
    const size_t dots = text.find("..");
    if (dots == std::string::npos) {
        if (!parseRecipeNumber(text, out[0]))
            return false;
        out[1] = out[0];
        return true;
    }
    return parseRecipeNumber(text.substr(0, dots), out[0]) && parseRecipeNumber(text.substr(dots + 2), out[1]);
}

// A xorshift generator: a state of 0 would stay 0 for good, so it must start from another value.
uint32_t nextRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Maps 1..4294967295 onto about -1..1: the largest state divides to 2, less 1.
double randomUnit(uint32_t& state)
{
    return double(nextRandom(state)) / 2147483647.5 - 1.0;
}

// The pitch at `progress` (0..1 through the layer's length).
double pitchAt(const SoundLayer& layer, double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    // The glide is even in musical intervals, not in Hz: halfway from 400 to 100 the pitch is 200,
    // not 250.
    if (layer.glide)
        return layer.tones[0] * std::pow(layer.tones[1] / layer.tones[0], progress);
    const size_t n = layer.tones.size();
    // With three tones, progress 0.5 picks index 1; progress 1 would give index 3, so it is held
    // at the last tone.
    return layer.tones[std::min(n - 1, size_t(progress * double(n)))];
}

double oscillator(SoundWave wave, double phase, double duty)
{
    const double frac = phase - std::floor(phase);
    switch (wave) {
    case SoundWave::Sine:
        return std::sin(kTwoPi * phase);
    // With duty 0.25 the high part is 0.75 / 0.75 = 1 and the low part -0.25 / 0.75 = -1/3, which
    // average to 0 over the cycle.
    case SoundWave::Square:
        // Centred on zero whatever the duty, so narrow pulses add no offset; the longer half
        // of the cycle reaches 1.
        return ((frac < duty ? 1.0 : 0.0) - duty) / std::max(duty, 1.0 - duty);
    case SoundWave::Triangle:
        return 4.0 * std::fabs(frac - 0.5) - 1.0;
    case SoundWave::Saw:
        return 2.0 * frac - 1.0;
    case SoundWave::Noise:
        break;
    }
    return 0;
}

// The step of a filter that moves by this share of the remaining difference each frame. The
// exponential keeps it between 0 and 1 for a positive cutoff, so the filter cannot overshoot; 1000
// Hz at 44100 gives about 0.133.
double onePoleCoefficient(double cutoff, int rate)
{
    return 1.0 - std::exp(-kTwoPi * cutoff / rate);
}

} // namespace

bool parseSoundWave(const std::string& word, SoundWave& wave)
{
    static const struct {
        const char* name;
        SoundWave wave;
    } kWaves[] = {{"sine", SoundWave::Sine},
                  {"square", SoundWave::Square},
                  {"triangle", SoundWave::Triangle},
                  {"saw", SoundWave::Saw},
                  {"noise", SoundWave::Noise}};
    for (const auto& w : kWaves)
        if (word == w.name) {
            wave = w.wave;
            return true;
        }
    return false;
}

// Settings that are not named keep what the layer held before, and a repeated key overwrites the
// earlier one. On failure the pairs already read stay in the layer.
bool parseLayerSettings(const std::vector<std::string>& words, size_t first, SoundLayer& layer, std::string& error)
{
    for (size_t i = first; i < words.size(); i += 2) {
        const std::string& key = words[i];
        // These two keys take a rate and a depth, so they need two words after them and the loop
        // takes one extra step.
        const bool pair = key == "vibrato" || key == "tremolo";
        if (i + (pair ? 2 : 1) >= words.size()) {
            error = "\"" + key + "\" has no value";
            return false;
        }
        const std::string& value = words[i + 1];
        double number = 0;
        bool ok = true;
        if (key == "tone") {
            ok = parseTones(value, layer);
            layer.pitchedNoise = true;
        } else if (key == "lowpass") {
            ok = parseRange(value, layer.lowpass) && layer.lowpass[0] >= 0 && layer.lowpass[1] >= 0;
        } else if (pair) {
            double depth = 0;
            ok = parseRecipeNumber(value, number) && parseRecipeNumber(words[i + 2], depth) && number >= 0 && depth >= 0;
            (key == "vibrato" ? layer.vibratoRate : layer.tremoloRate) = number;
            (key == "vibrato" ? layer.vibratoDepth : layer.tremoloDepth) = std::min(depth, key == "tremolo" ? 1.0 : 24.0);
            ++i;
        } else if (!parseRecipeNumber(value, number)) {
            ok = false;
        } else if (key == "level") {
            layer.level = number;
        } else if (key == "start") {
            layer.start = number;
            ok = number >= 0;
        } else if (key == "length") {
            layer.length = number;
            ok = number >= 0;
        } else if (key == "attack") {
            layer.attack = number;
            ok = number >= 0;
        } else if (key == "decay") {
            layer.decay = number;
            ok = number >= 0;
        } else if (key == "release") {
            layer.release = number;
            ok = number >= 0;
        } else if (key == "duty") {
            layer.duty = number;
            ok = number > 0 && number < 1;
        } else if (key == "highpass") {
            layer.highpass = number;
            ok = number >= 0;
        } else if (key == "seed") {
            layer.seed = uint32_t(number);
            ok = number >= 1 && number < 4294967296.0;
        } else {
            error = "unknown setting \"" + key + "\"";
            return false;
        }
        if (!ok) {
            error = "bad value \"" + value + "\" for \"" + key + "\"";
            return false;
        }
    }
    return true;
}

void renderLayer(const SoundLayer& layer, int rate, bool wrap, std::vector<float>& signal)
{
    const size_t total = signal.size();
    if (total == 0 || rate <= 0)
        return;
    const double soundSeconds = double(total) / rate;
    // A sound of 2 seconds with a start of 0.5 gives an open length of 1.5; a release then falls
    // past the end, where it is cut or wrapped.
    const double length = layer.length < 0 ? std::max(0.0, soundSeconds - layer.start) : layer.length;
    const size_t lengthFrames = size_t(std::llround(length * rate));
    const size_t frames = size_t(std::llround((length + layer.release) * rate));
    const size_t first = size_t(std::llround(layer.start * rate));
    if (!wrap && first >= total)
        return;

    // Zero would leave the generator stuck, so it becomes 1.
    uint32_t noise = layer.seed ? layer.seed : 1;
    double held = randomUnit(noise);
    double phase = 0;
    double low1 = 0, low2 = 0, highState = 0;
    const double highCoefficient = layer.highpass > 0 ? onePoleCoefficient(layer.highpass, rate) : 0;
    for (size_t i = 0; i < frames; ++i) {
        size_t at = first + i;
        if (at >= total) {
            if (!wrap)
                break;
            // The remainder, rather than one subtraction, allows a layer to run round the loop
            // several times.
            at %= total;
        }
        const double t = double(i) / rate;
        // A layer of zero length is all release and sits at its final pitch; this also avoids a
        // division by zero.
        const double progress = lengthFrames ? double(i) / double(lengthFrames) : 1.0;

        double amplitude = layer.level * std::exp(-layer.decay * t);
        if (layer.attack > 0 && t < layer.attack)
            amplitude *= t / layer.attack;
        // The release scales whatever the decay has left: with length 0.4 and release 0.2, the
        // factor at 0.5 seconds is 0.5.
        if (i >= lengthFrames)
            amplitude *= layer.release > 0 ? std::max(0.0, 1.0 - (t - length) / layer.release) : 0.0;
        // Starts at full level and dips to 1 - depth, so a depth of 0.4 swings between 1 and 0.6.
        if (layer.tremoloRate > 0)
            amplitude *= 1.0 - layer.tremoloDepth * (0.5 - 0.5 * std::cos(kTwoPi * layer.tremoloRate * t));

        double pitch = pitchAt(layer, progress);
        if (layer.vibratoRate > 0)
            pitch *= std::pow(2.0, layer.vibratoDepth / 12.0 * std::sin(kTwoPi * layer.vibratoRate * t));

        double value;
        if (layer.wave == SoundWave::Noise) {
            if (!layer.pitchedNoise) {
                held = randomUnit(noise);
            } else if (phase >= 1.0) {
                // Keeping the fraction holds the average period right when it is not a whole
                // number of frames: 10000 Hz at 44100 needs 4.41.
                phase -= std::floor(phase);
                held = randomUnit(noise);
            }
            value = held;
        } else {
            value = oscillator(layer.wave, phase, layer.duty);
        }
        // Summing the phase, instead of multiplying pitch by time, keeps the waveform continuous
        // when the pitch changes.
        phase += pitch / rate;

        // The cutoff moves evenly in Hz, so 2000..300 passes 1150 halfway, and it stays at its end
        // value during the release.
        const double cutoff = layer.lowpass[0] + (layer.lowpass[1] - layer.lowpass[0]) * std::min(progress, 1.0);
        if (cutoff > 0) {
            const double a = onePoleCoefficient(cutoff, rate);
            // Two equal stages in a row give a steeper slope than one.
            low1 += a * (value - low1);
            low2 += a * (low1 - low2);
            value = low2;
        }
        if (highCoefficient > 0) {
            // The state follows the low part of the signal; subtracting it leaves the high part.
            highState += highCoefficient * (value - highState);
            value -= highState;
        }
        signal[at] += float(amplitude * value);
    }
}

// One factor scales the whole signal, which keeps the balance between layers: a largest sample of
// 1.6 with peak 0.8 halves everything.
void limitPeak(std::vector<float>& signal, double peak)
{
    float largest = 0;
    for (float v : signal)
        largest = std::max(largest, std::fabs(v));
    if (largest > peak && largest > 0) {
        const float scale = float(peak / largest);
        for (float& v : signal)
            v *= scale;
    }
}
