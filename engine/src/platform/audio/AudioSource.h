// What the audio output mixes: the sound-effect mixer and the music player.
#pragma once

// The output's one format: 44100 frames a second, two interleaved 32-bit float channels.
constexpr int AUDIO_OUTPUT_RATE = 44100;

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Adds the next frames into the buffer. Runs on the audio thread.
    virtual void Render(float* stereo, int frames) = 0;
};
