// Helpers of the sound tests: the synthesised fixture files, byte-level file edits for broken
// variants, and measures of rendered samples (two channels interleaved at the output rate).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A fixture made by the build's sound tool (see this folder's CMakeLists.txt).
std::string soundFixture(const std::string& name);

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void copyFile(const std::string& from, const std::string& to);

// The amplitude of the sine at the frequency in one channel of the frames [from, from + count).
double toneAmplitude(const std::vector<float>& stereo, int channel, double hz, size_t from, size_t count);
// The root mean square of one channel over the frames [from, from + count).
double channelRms(const std::vector<float>& stereo, int channel, size_t from, size_t count);
// The largest magnitude of any sample.
float peak(const std::vector<float>& stereo);
