// The platform's audio output: one SDL audio device that mixes the sources added to it. With
// no device (or before one is opened) Render does the same work for whoever calls it, so the
// mixed samples can be checked without sound hardware.
#pragma once

#include "AudioSource.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class AudioOutput {
public:
    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput();

    // Opens the system's default device, or the one named. False with the reason when there
    // is none; then nothing renders the sources but explicit Render calls.
    bool Open(const char* deviceName, std::string* error);
    void Close();
    bool IsOpen() const { return device != 0; }

    void AddSource(AudioSource* source);
    // Waits for a Render that is under way, so the source may go away afterwards.
    void RemoveSource(AudioSource* source);

    // Zeroes the buffer and adds every source into it.
    void Render(float* stereo, int frames);

private:
    static void fill(void* self, uint8_t* stream, int bytes);

    std::mutex mutex; // the sources, against the audio thread
    std::vector<AudioSource*> sources;
    uint32_t device = 0;
};
