// A sound-effect engine that plays nothing and records what it was asked: for tests of the
// callers of the cp_ sound functions. Every path loads (handles from 1) but those listed as
// missing, which answer -1.
#pragma once

#include "platform/audio/AudioPlaybackEngine.h"

#include <set>
#include <string>
#include <vector>

class RecordingSfxEngine : public AudioPlaybackEngine {
public:
    std::vector<std::string> loads;
    std::vector<int> plays;
    std::vector<int> frees;
    std::vector<int> volumes;
    int stops = 0;
    std::set<std::string> missing;

    void startSoundSystem() override {}
    void terminateSoundSystem() override {}
    int loadWave(const char* path) override
    {
        loads.push_back(path);
        if (missing.count(path))
            return -1;
        live.insert(next);
        return next++;
    }
    bool freeWave(int handle) override
    {
        frees.push_back(handle);
        return live.erase(handle) == 1;
    }
    bool playWave(int handle) override
    {
        plays.push_back(handle);
        return live.count(handle) == 1;
    }
    bool stopAllWaves() override
    {
        ++stops;
        return true;
    }
    void setWaveVolume(int volume) override { volumes.push_back(volume); }
    void audioInterruptionCallback(unsigned) override {}
    bool deviceOpenWithFormat(int32_t, int32_t, uint32_t, AudioDeviceFill, uint64_t, void*) override { return false; }
    void deviceStartPlayback() override {}
    void deviceStopPlayback() override {}
    void deviceFlushBuffer() override {}
    bool deviceClose() override { return false; }

private:
    int next = 1;
    std::set<int> live;
};
