/*
 * Converts decoded samples to the mixer's stereo buffer by walking the output frames and
 * interpolating between the two source frames around each. An input it can't convert gives an
 * empty buffer.
 */
#include "PcmBuffer.h"

#include "platform/audio/AudioSource.h"

#include <cstdint>

PcmBuffer makePcmBuffer(const float* interleaved, size_t frames, int channels, int rate)
{
    PcmBuffer out;
    if (frames == 0 || rate <= 0 || channels < 1)
        return out;
    const auto sample = [&](size_t frame, int side) {
        return interleaved[frame * size_t(channels) + size_t(channels > 1 ? side : 0)];
    };
    // Rounding up still keeps the last j * rate below frames * AUDIO_OUTPUT_RATE, so index i below
    // never leaves the input.
    const uint64_t length = (uint64_t(frames) * AUDIO_OUTPUT_RATE + uint64_t(rate) - 1) / uint64_t(rate);
    out.left.resize(length);
    out.right.resize(length);
    for (uint64_t j = 0; j < length; ++j) {
        // The source position of output frame j, as a whole frame and a fraction, exactly.
        const uint64_t scaled = j * uint64_t(rate);
        const size_t i = size_t(scaled / AUDIO_OUTPUT_RATE);
        const float t = float(scaled % AUDIO_OUTPUT_RATE) / float(AUDIO_OUTPUT_RATE);
        // The last source frame has no successor and is paired with itself.
        const size_t next = i + 1 < frames ? i + 1 : i;
        for (int side = 0; side < 2; ++side) {
            const float v = sample(i, side) + (sample(next, side) - sample(i, side)) * t;
            (side == 0 ? out.left : out.right)[j] = v;
        }
    }
    return out;
}
