// The OpenAL sound-effect engine. Every loaded effect is one OpenAL buffer holding a whole
// WAVE file; an Ogg Vorbis file is first converted into a WAVE file in the temporary folder,
// once, and that file is used from then on. A fixed table of 24 sources plays the effects:
// when all 24 are busy the next effect is dropped. Stopping all effects fades them out on a
// short-lived thread. The streaming device keeps four buffers filled from a callback.
#pragma once

#include "platform/audio/AudioPlaybackEngine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class AlStream;

// Where the engine's sound goes: the system's default device, a device by name, or (with a
// rate) a loopback device that renders two float channels only when asked (renderLoopback).
struct OpenALOutput {
    const char* deviceName = nullptr;
    int loopbackRate = 0;
};

class AudioPlayback_OpenAL : public AudioPlaybackEngine {
public:
    static constexpr int kSources = 24;

    explicit AudioPlayback_OpenAL(OpenALOutput output = {});
    ~AudioPlayback_OpenAL() override;

    void startSoundSystem() override;
    void terminateSoundSystem() override {}
    int loadWave(const char* path) override;
    bool freeWave(int handle) override;
    bool playWave(int handle) override;
    bool stopAllWaves() override;
    void setWaveVolume(int volume) override;
    void audioInterruptionCallback(unsigned type) override;

    bool deviceOpenWithFormat(int32_t sampleFormat, int32_t channels, uint32_t sampleRate, AudioDeviceFill fill,
                              uint64_t bufferTimeMs, void* userData) override;
    void deviceStartPlayback() override;
    void deviceStopPlayback() override;
    void deviceFlushBuffer() override;
    bool deviceClose() override;

    // A loopback device's next frames; false for any other device.
    bool renderLoopback(float* stereo, int frames);
    // The pause between the steps of a fade (the fade's clock; tests count instead of wait).
    void setFadeSleep(void (*sleep)(int microseconds)) { fadeSleep = sleep; }
    // Waits until no fade-out thread runs.
    void waitForFades();

private:
    struct AlSourceSlot {
        ALuint source = 0;
        int buffer = -1;   // the handle bound last
        bool inUse = false; // set when a buffer is bound; cleared only by freeWave
        std::atomic<int> fadeState{0};
        std::mutex mutex; // held by the fade-out thread while it fades this slot
    };
    struct AlFadeJob {
        std::array<AlSourceSlot*, kSources> slots{};
        int volume = 100;
    };

    int loadWaveFile(const std::string& path, const char* callerPath);
    int getSourceForBuffer(int handle);
    void fadeOut(const std::shared_ptr<AlFadeJob>& job);
    bool sourcePlaying(const AlSourceSlot& slot) const;

    OpenALOutput outputChoice;
    int waveVolume = 100;
    ALCdevice* alDevice = nullptr;
    ALCcontext* alContext = nullptr;
    bool started = false;
    std::unique_ptr<std::array<AlSourceSlot, kSources>> alSources;
    std::set<int> loaded; // handles loaded and not freed
    std::unique_ptr<AlStream> stream;

    void (*fadeSleep)(int microseconds);
    std::mutex fadesMutex;
    std::condition_variable fadesEnded;
    int fadesRunning = 0;
};
