// A decoded sound effect in the mixer's one format: two channels of 32-bit floats at the
// output rate, not interleaved. Effects are converted once, when they are loaded, so that
// playing one is only a matter of pointing a voice at it.
#pragma once

#include <cstddef>
#include <vector>

struct PcmBuffer {
    std::vector<float> left;
    std::vector<float> right;

    size_t Frames() const { return left.size(); }
};

// Interleaved samples of one or two channels at any rate, converted: a single channel feeds
// both sides, and another rate is resampled linearly into ceil(output rate / rate x frames)
// frames.
PcmBuffer makePcmBuffer(const float* interleaved, size_t frames, int channels, int rate);
