// The reader of WAVE files that both sound-effect engines load effects with: 8-, 16-, 24- and
// 32-bit integer or 32-bit float samples, one or two channels.
#pragma once

#include "WavHeader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Which step of reading failed; the engines turn each into its own log line.
enum class WavError {
    None,
    Open,   // missing, unreadable, or not a RIFF WAVE file
    Size,   // no data chunk, or a chunk that claims more bytes than the file holds
    Format, // no "fmt " chunk, or an encoding or channel count the engines cannot play
    Read,   // an I/O error after the file was opened
};

struct WavFile {
    WavFormat format;
    std::vector<uint8_t> data; // interleaved little-endian samples, whole frames only

    size_t Frames() const { return format.BlockAlign() ? data.size() / format.BlockAlign() : 0; }
};

WavError readWavFile(const char* path, WavFile& out);

// The samples in -1..1, channels interleaved.
std::vector<float> wavSamplesToFloat(const WavFile& wav);
// The samples as signed 16-bit values, channels interleaved; wider samples lose their low
// bits, 8-bit samples are widened.
std::vector<int16_t> wavSamplesTo16(const WavFile& wav);

// The log text of a failed read ("Unable to open sound effect"), without the path.
const char* wavErrorText(WavError error);
