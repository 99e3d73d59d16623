// The interface of a sound-effect engine behind the shared player (AudioPlayback). Handles are
// the engine's own numbers; -1 means "not loaded" to every caller.
#pragma once

#include <cstdint>

// Fills a stream buffer of the given size in bytes (the streaming device's callback).
using AudioDeviceFill = void (*)(void* userData, void* buffer, uint32_t bytes);

// Sample formats of the streaming device: bytes per sample.
enum AUDIO_SAMPLE_FORMAT : int32_t {
    AUDIO_SAMPLE_8BIT = 1,
    AUDIO_SAMPLE_16BIT = 2,
    AUDIO_SAMPLE_FLOAT = 4,
};

// Interruption types: another user of the audio device took it, or gave it back.
constexpr unsigned AUDIO_INTERRUPTION_BEGAN = 1;
constexpr unsigned AUDIO_INTERRUPTION_ENDED = 0;

class AudioPlaybackEngine {
public:
    virtual ~AudioPlaybackEngine() = default;

    virtual void startSoundSystem() = 0;
    virtual void terminateSoundSystem() = 0;
    // A native path; -1 when the sound cannot be loaded (with a log line saying why).
    virtual int loadWave(const char* path) = 0;
    // False for a handle that is not loaded: a sound is freed once.
    virtual bool freeWave(int handle) = 0;
    // False when nothing was started: a handle that is not loaded, or no voice free.
    virtual bool playWave(int handle) = 0;
    virtual bool stopAllWaves() = 0;
    virtual void setWaveVolume(int volume) = 0;
    virtual void audioInterruptionCallback(unsigned type) = 0;

    // A streaming output fed by a callback.
    virtual bool deviceOpenWithFormat(int32_t sampleFormat, int32_t channels, uint32_t sampleRate,
                                      AudioDeviceFill fill, uint64_t bufferTimeMs, void* userData) = 0;
    virtual void deviceStartPlayback() = 0;
    virtual void deviceStopPlayback() = 0;
    virtual void deviceFlushBuffer() = 0;
    virtual bool deviceClose() = 0;
};
