// The player of one music file: the stand-in for the platform's audio player. It decodes an
// Ogg Vorbis file as it plays, loops it without a gap, keeps its position when stopped, and
// is a source of the audio output. The game thread controls it while the audio thread
// renders it.
#pragma once

#include "AudioSource.h"
#include "VorbisDecoder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class AudioFilePlayer : public AudioSource {
public:
    // Null when the file cannot be opened as Ogg Vorbis.
    static std::unique_ptr<AudioFilePlayer> Create(const char* path);

    // How often the track repeats after its first play; -1 for ever.
    void SetNumberOfLoops(int loops);
    // 0..1.
    void SetVolume(float volume);
    // Decodes the beginning, so that playing starts without delay. False for an empty track.
    bool PrepareToPlay();
    bool Play();
    // Keeps the position: the next Play continues from it.
    void Stop();
    bool IsPlaying() const;
    double CurrentTime() const;
    void SetCurrentTime(double seconds);

    void Render(float* stereo, int frames) override;

private:
    AudioFilePlayer() = default;
    // The next frame of the track, starting it again at its end while loops are left.
    bool fetch(float frame[2]);
    bool prime();
    void seek(uint32_t frame);

    std::vector<char> file; // the decoder reads from here
    VorbisDecoder vorbis;
    int channels = 0;
    uint32_t rate = 0;
    uint32_t length = 0; // frames

    mutable std::mutex mutex;
    bool playing = false;
    int loopsLeft = 0;
    float volume = 1.0f;

    std::vector<int16_t> chunk; // decoded frames, the track's channels interleaved
    int chunkFrames = 0;
    int chunkPos = 0;
    uint32_t fetchedFrame = 0; // the track frame that fetch hands out next

    // Linear resampling to the output rate: the output lies between two track frames.
    bool primed = false;
    float previous[2] = {};
    float next[2] = {};
    uint32_t previousFrame = 0;
    double fraction = 0;
};
