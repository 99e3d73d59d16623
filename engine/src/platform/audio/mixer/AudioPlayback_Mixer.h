// The installed sound-effect engine: a mixer of our own on the audio output. Every effect is
// decoded once, when it is loaded, into the mixer's one format, and played by one of 24
// voices taken strictly in turn, so the 25th effect in a row cuts off the first. All work on
// the mixer runs on one serial queue, so the order of the game's calls is the order of their
// effects; the game thread never waits for the audio thread.
#pragma once

#include "platform/audio/AudioPlaybackEngine.h"
#include "PcmBuffer.h"
#include "platform/SerialQueue.h"
#include "VoiceMixer.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class AudioOutput;

class AudioPlayback_Mixer : public AudioPlaybackEngine {
public:
    explicit AudioPlayback_Mixer(AudioOutput& output);
    ~AudioPlayback_Mixer() override;

    void startSoundSystem() override;
    void terminateSoundSystem() override;
    int loadWave(const char* path) override;
    bool freeWave(int handle) override;
    bool playWave(int handle) override;
    bool stopAllWaves() override;
    void setWaveVolume(int volume) override;
    void audioInterruptionCallback(unsigned type) override;

    // This engine has no streaming device: opening answers false, the rest does nothing.
    bool deviceOpenWithFormat(int32_t sampleFormat, int32_t channels, uint32_t sampleRate, AudioDeviceFill fill,
                              uint64_t bufferTimeMs, void* userData) override;
    void deviceStartPlayback() override {}
    void deviceStopPlayback() override {}
    void deviceFlushBuffer() override {}
    bool deviceClose() override { return false; }

    // Waits until the work queued so far has run, so that what the calls asked for is what
    // the mixer renders next.
    void waitForQueue();

private:
    int store(PcmBuffer decoded);
    int loadOgg(const std::string& path);
    void checkIfNeedsRestart();
    int getPlayerNode();

    AudioOutput& output;
    VoiceMixer mixer;

    // Game thread: the next handle (never reused) and the handles loaded and not freed.
    int nextHandle = 0;
    std::set<int> loaded;
    int waveVolume = 100;

    // Queue only: the decoded effects and the voice used next.
    std::map<int, std::shared_ptr<const PcmBuffer>> buffers;
    int nextPlayer = 0;

    std::mutex lock;
    bool needsRestart = false; // set by an interruption; the next play or stop restarts

    SerialQueue queue{"mixer sfx queue"}; // last: its work uses every member above
};
