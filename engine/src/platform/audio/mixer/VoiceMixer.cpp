/*
 * Keeps a buffer and a read position per voice and adds the sounding voices into the output.
 * Scheduling swaps a voice's buffer and rewinds it, and rendering moves the position on. One mutex
 * guards both, so a render never sees a new buffer with an old position.
 */
#include "VoiceMixer.h"

#include <algorithm>

void VoiceMixer::Schedule(int voice, std::shared_ptr<const PcmBuffer> buffer)
{
    std::shared_ptr<const PcmBuffer> replaced;
    {
        std::lock_guard<std::mutex> lock(mutex);
        replaced = std::move(voices[voice].buffer);
        voices[voice].buffer = std::move(buffer);
        voices[voice].position = 0;
    }
    // A buffer that nothing else holds is freed here, outside the lock.
}

void VoiceMixer::SilenceAll()
{
    for (int voice = 0; voice < kVoices; ++voice)
        Schedule(voice, nullptr);
}

void VoiceMixer::SetVolume(float v)
{
    std::lock_guard<std::mutex> lock(mutex);
    volume = v;
}

int VoiceMixer::Sounding() const
{
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const Voice& v : voices)
        n += v.buffer && v.position < v.buffer->Frames();
    return n;
}

// Adds to what stereo already holds and doesn't clear it first.
void VoiceMixer::Render(float* stereo, int frames)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (Voice& v : voices) {
        if (!v.buffer || v.position >= v.buffer->Frames())
            continue;
        const float* left = v.buffer->left.data() + v.position;
        const float* right = v.buffer->right.data() + v.position;
        // With 1000 frames, position 900 and 256 asked for, 100 are mixed and the voice is then
        // skipped.
        const size_t n = std::min(size_t(frames), v.buffer->Frames() - v.position);
        for (size_t i = 0; i < n; ++i) {
            stereo[2 * i] += left[i] * volume;
            stereo[2 * i + 1] += right[i] * volume;
        }
        v.position += n;
    }
}
