// One voice of a synthesised sound: a waveform with its pitch, envelope and filters, placed in
// time. Sound recipes are made of layers, and every note of a song becomes one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SoundWave { Sine, Square, Triangle, Saw, Noise };

struct SoundLayer {
    SoundWave wave = SoundWave::Sine;
    // Hz. One value is a steady pitch; "a..b" glides from a to b over the layer; "a,b,c" plays
    // the values one after another in equal parts of the layer. Noise takes a pitch only when
    // one is given: it then holds each random value for one period, a coarser, pitched hiss.
    std::vector<double> tones{440};
    bool glide = false;
    bool pitchedNoise = false;
    double level = 0.5;     // peak amplitude
    double start = 0;       // seconds from the start of the sound
    double length = -1;     // seconds, before the release; below 0: to the end of the sound
    double attack = 0;      // seconds of linear rise
    double decay = 0;       // the amplitude falls by exp(-decay x seconds)
    double release = 0;     // seconds of linear fall after the length
    double duty = 0.5;      // square waves: the part of each period spent high
    double lowpass[2] = {0, 0}; // Hz at the start and at the end of the layer; 0: none
    double highpass = 0;    // Hz; 0: none
    double vibratoRate = 0, vibratoDepth = 0; // Hz, semitones
    double tremoloRate = 0, tremoloDepth = 0; // Hz, 0..1
    uint32_t seed = 1;      // of the noise
};

// Reads "key value" pairs into the layer, starting at words[first]. False, with the reason in
// `error`, for an unknown key, a missing value or a value out of range.
bool parseLayerSettings(const std::vector<std::string>& words, size_t first, SoundLayer& layer, std::string& error);
bool parseSoundWave(const std::string& word, SoundWave& wave);

// Adds the layer into the mono signal at `rate` frames a second. With `wrap`, what sounds past
// the end continues at the start (seamless loops); otherwise it is cut off there.
void renderLayer(const SoundLayer& layer, int rate, bool wrap, std::vector<float>& signal);

// Scales the signal down so its peak does not exceed `peak` (never up).
void limitPeak(std::vector<float>& signal, double peak);
