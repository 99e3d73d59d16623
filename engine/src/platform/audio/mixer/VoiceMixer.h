// The sound-effect mixer's voices: each plays one buffer from its start to its end, once, and
// a buffer scheduled on a voice cuts off whatever that voice still played. The engine's work
// queue schedules; the audio output renders.
#pragma once

#include "platform/audio/AudioSource.h"
#include "PcmBuffer.h"

#include <memory>
#include <mutex>

class VoiceMixer : public AudioSource {
public:
    static constexpr int kVoices = 24;

    // An empty buffer (or none) only silences the voice.
    void Schedule(int voice, std::shared_ptr<const PcmBuffer> buffer);
    void SilenceAll();
    // The output volume, 0..1, applied to the sum of the voices.
    void SetVolume(float volume);
    // How many voices are still sounding.
    int Sounding() const;

    void Render(float* stereo, int frames) override;

private:
    struct Voice {
        // Kept after the voice ends; replaced only by the next schedule, so the audio thread
        // never frees a buffer.
        std::shared_ptr<const PcmBuffer> buffer;
        size_t position = 0;
    };

    mutable std::mutex mutex; // the voices and the volume, against the audio thread
    Voice voices[kVoices];
    float volume = 1.0f;
};
