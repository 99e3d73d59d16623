// The OpenAL engine's streaming device: a thread that keeps four OpenAL buffers of half the
// buffer time each queued on a source of its own, refilled from the caller's callback. It
// opens paused; the engine's device calls start, stop and flush it, and destroying it ends
// the thread.
#pragma once

#include "platform/audio/AudioPlaybackEngine.h"

#include <AL/al.h>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AlStream {
public:
    // Null, with the line "AudioPlayback deviceOpen: Unsupported format", unless the sample
    // format is 8-bit, 16-bit or float (sent as 16-bit) and there are one or two channels.
    static std::unique_ptr<AlStream> Open(int32_t sampleFormat, int32_t channels, uint32_t sampleRate,
                                          AudioDeviceFill fill, uint64_t bufferTimeMs, void* userData);
    ~AlStream();

    void StartPlayback();
    void StopPlayback();
    void FlushBuffer();

private:
    static constexpr int kBuffers = 4;

    AlStream() = default;
    void run();
    // One callback call into the sample buffer, converted and handed to the buffer.
    void refill(ALuint buffer, const char* errorText);

    AudioDeviceFill fill = nullptr;
    void* userData = nullptr;
    ALenum format = 0;
    uint32_t rate = 0;
    bool fromFloat = false;
    size_t samples = 0;       // per buffer, all channels
    size_t callbackBytes = 0; // what the callback fills
    std::vector<uint8_t> sampleBuffer;
    uint64_t pollMs = 1; // an eighth of the buffer time

    std::mutex mutex; // held by the thread except while it waits
    std::condition_variable wake;
    bool finished = false;
    bool paused = true;
    bool dumpBuffers = false;
    bool threadStarted = false;
    std::thread thread;
};
