// The canonical 44-byte header of a WAVE file: "RIFF", the "fmt " chunk and the head of the
// "data" chunk. Header-only, so the sound tools can write WAVE files without the platform
// library and the decoders it links.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr uint16_t WAV_FORMAT_FLOAT = 3;
constexpr uint16_t WAV_FORMAT_EXTENSIBLE = 0xFFFE;
constexpr int WAV_HEADER_SIZE = 44;

struct WavFormat {
    uint16_t formatTag = WAV_FORMAT_PCM;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;

    uint16_t BlockAlign() const { return uint16_t(channels * (bitsPerSample / 8)); }
};

inline std::array<uint8_t, WAV_HEADER_SIZE> makeWavHeader(const WavFormat& format, uint32_t dataBytes)
{
    std::array<uint8_t, WAV_HEADER_SIZE> h{};
    auto put = [&h](int at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h[std::size_t(at + i)] = uint8_t(value >> (8 * i));
    };
    auto text = [&h](int at, const char* four) {
        for (int i = 0; i < 4; ++i)
            h[std::size_t(at + i)] = uint8_t(four[i]);
    };
    text(0, "RIFF");
    put(4, 36 + dataBytes, 4);
    text(8, "WAVE");
    text(12, "fmt ");
    put(16, 16, 4);
    put(20, format.formatTag, 2);
    put(22, format.channels, 2);
    put(24, format.sampleRate, 4);
    put(28, format.sampleRate * format.BlockAlign(), 4);
    put(32, format.BlockAlign(), 2);
    put(34, format.bitsPerSample, 2);
    text(36, "data");
    put(40, dataBytes, 4);
    return h;
}
