// How a synthesised sound is written: its rate, channels, sample depth, Vorbis quality and the
// peak its mix is kept under. Recipes and songs read these settings from their text.
#pragma once

#include <string>

struct SoundFormat {
    int rate = 44100;      // frames a second
    int channels = 1;      // all alike
    int bits = 16;         // WAVE: 8, 16, 24 or 32 (integer), or 0 for 32-bit float
    float quality = 0.6f;  // Ogg: the encoder's quality, -0.1..1
    double peak = 1.0;     // the mix is scaled down when it would exceed this
};

// Reads the setting when its key names one of the format's fields: true when the key was one
// (with `error` set when its value is bad), false when it is some other key.
bool readSoundFormatSetting(const std::string& key, const std::string& value, SoundFormat& format,
                            std::string& error);
