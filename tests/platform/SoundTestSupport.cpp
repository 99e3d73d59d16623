/*
 * Reads, writes and copies whole files for the sound tests, and measures rendered samples. The
 * measures take interleaved stereo, so frame n of a channel is at index 2 * n + channel. Callers
 * keep the frame range inside the buffer, as it is not checked.
 */
#include "SoundTestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

std::string soundFixture(const std::string& name)
{
    return std::string(SOUND_FIXTURES) + "/" + name;
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void copyFile(const std::string& from, const std::string& to)
{
    writeBytes(to, readBytes(from));
}

double toneAmplitude(const std::vector<float>& stereo, int channel, double hz, size_t from, size_t count)
{
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i) {
        const double v = stereo[2 * (from + i) + size_t(channel)];
        const double w = 2 * M_PI * hz * double(i) / 44100.0;
        re += v * std::cos(w);
        im -= v * std::sin(w);
    }
    // Correlating with both cosine and sine makes the phase irrelevant. A sine of amplitude A
    // averages to A / 2 against its own frequency, hence the factor 2.
    return 2 * std::hypot(re, im) / double(count);
}

double channelRms(const std::vector<float>& stereo, int channel, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double v = stereo[2 * (from + i) + size_t(channel)];
        sum += v * v;
    }
    return count ? std::sqrt(sum / double(count)) : 0;
}

float peak(const std::vector<float>& stereo)
{
    float m = 0;
    for (float v : stereo)
        m = std::max(m, std::fabs(v));
    return m;
}
