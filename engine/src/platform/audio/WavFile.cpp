/*
 * Reads a RIFF WAVE file into memory, checks its format and converts its samples to float or
 * 16-bit. readWavFile walks the chunks in file order, takes the format from "fmt " and returns at
 * the first "data" chunk, which must come after it. The converters do not check again: they rely
 * on a playable encoding and whole frames. Integers are put together byte by byte, so the host's
 * byte order does not affect them.
 */
#include "WavFile.h"

#include "platform/files/cp_file.h"

#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {

// Builds a little-endian value of up to four bytes: 44 AC 00 00 gives 0xAC44, which is 44100.
uint32_t little(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

bool playableFormat(const WavFormat& f)
{
    const bool integer = f.formatTag == WAV_FORMAT_PCM &&
                         (f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 ||
                          f.bitsPerSample == 32);
    const bool real = f.formatTag == WAV_FORMAT_FLOAT && f.bitsPerSample == 32;
    return (integer || real) && (f.channels == 1 || f.channels == 2) && f.sampleRate >= 1 &&
           f.sampleRate <= 768000;
}

// The "fmt " chunk; an extensible header names its real encoding in its sub-format.
WavError readFormat(const uint8_t* body, uint32_t size, WavFormat& f)
{
    if (size < 16)
        return WavError::Format;
    f.formatTag = uint16_t(little(body, 2));
    f.channels = uint16_t(little(body + 2, 2));
    f.sampleRate = little(body + 4, 4);
    const uint16_t blockAlign = uint16_t(little(body + 12, 2));
    f.bitsPerSample = uint16_t(little(body + 14, 2));
    if (f.formatTag == WAV_FORMAT_EXTENSIBLE) {
        // The sub-format fills bytes 24 to 39, and its first two bytes hold the encoding tag.
        if (size < 40)
            return WavError::Format;
        f.formatTag = uint16_t(little(body + 24, 2));
    }
    // The declared frame size must equal the computed one, 2 * 3 = 6 for 24-bit stereo. A format
    // that passes has a frame size above zero, which the remainder in readWavFile needs.
    if (!playableFormat(f) || blockAlign != f.BlockAlign())
        return WavError::Format;
    return WavError::None;
}

} // namespace

WavError readWavFile(const char* path, WavFile& out)
{
    out = WavFile{};
    std::vector<char> file;
    // cp_readFile only reports failure, so the access check tells a file that is readable but
    // failed midway from one that could not be opened.
    if (!cp_readFile(path, file))
        return ::access(path, R_OK) == 0 ? WavError::Read : WavError::Open;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const size_t size = file.size();
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return WavError::Open;

    bool haveFormat = false;
    size_t pos = 12;
    // pos never exceeds size here, so the subtraction cannot wrap; fewer than 8 bytes cannot hold
    // a chunk header.
    while (size - pos >= 8) {
        const uint8_t* id = bytes + pos;
        const uint32_t length = little(bytes + pos + 4, 4);
        const size_t body = pos + 8;
        if (length > size - body)
            return WavError::Size;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            const WavError e = readFormat(bytes + body, length, out.format);
            if (e != WavError::None)
                return e;
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat)
                return WavError::Format;
            // Drops a trailing partial frame: 1003 bytes at 4 per frame keep 1000.
            const size_t whole = length - length % out.format.BlockAlign();
            out.data.assign(bytes + body, bytes + body + whole);
            return WavError::None;
        }
        // Chunks are padded to an even length, so a 5-byte body moves on by 6. If the last pad
        // byte is absent, pos lands one past the end and the loop must stop.
        pos = body + length + (length & 1);
        if (pos > size)
            break;
    }
    return haveFormat ? WavError::Size : WavError::Format;
}

std::vector<float> wavSamplesToFloat(const WavFile& wav)
{
    const int bytes = wav.format.bitsPerSample / 8;
    const size_t count = wav.Frames() * wav.format.channels;
    std::vector<float> out(count);
    const uint8_t* p = wav.data.data();
    for (size_t i = 0; i < count; ++i, p += bytes) {
        if (wav.format.formatTag == WAV_FORMAT_FLOAT) {
            float v;
            std::memcpy(&v, p, 4);
            out[i] = std::isfinite(v) ? v : 0.0f;
        } else if (bytes == 1) {
            // 8-bit samples are unsigned around 128: 0 gives -1.0, 128 gives 0 and 255 gives about
            // 0.992.
            out[i] = float(int(p[0]) - 128) / 128.0f;
        } else {
            // Sign-extend the sample from the top of a 32-bit word.
            const int32_t v = int32_t(little(p, bytes) << (32 - 8 * bytes));
            // A 16-bit 0x4000 was shifted up to 0x40000000, which gives 0.5 here.
            out[i] = float(double(v) / 2147483648.0);
        }
    }
    return out;
}

std::vector<int16_t> wavSamplesTo16(const WavFile& wav)
{
    // Taken over bit for bit; the route through float would turn -32768 into -32767.
    if (wav.format.formatTag == WAV_FORMAT_PCM && wav.format.bitsPerSample == 16) {
        std::vector<int16_t> out(wav.data.size() / 2);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = int16_t(little(&wav.data[2 * i], 2));
        return out;
    }
    const std::vector<float> samples = wavSamplesToFloat(wav);
    std::vector<int16_t> out(samples.size());
    // Float files may hold values beyond full scale, so they are clamped before scaling: 1.5
    // becomes 32767 instead of overflowing.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, samples[i])) * 32767.0f));
    return out;
}

const char* wavErrorText(WavError error)
{
    switch (error) {
    case WavError::Open:
        return "Unable to open sound effect";
    case WavError::Size:
        return "Unable to determine sound effect size";
    case WavError::Format:
        return "Unable to determine sound effect format";
    case WavError::Read:
        return "Unable to read sound effect";
    case WavError::None:
        break;
    }
    return "";
}
