/*
 * Decodes effects into float buffers and plays them through a voice mixer that is itself a source
 * on the audio output. The calling side decodes files and answers from its own set of loaded
 * handles, while the buffer map, the voice counter and the mixer's voices are handled in queued
 * tasks. The code relies on those tasks running in the order they were queued, so that a buffer is
 * stored before a play looks it up.
 */
#include "AudioPlayback_Mixer.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/WavFile.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/audio/VorbisDecoder.h"
#include "platform/audio/soundFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Longer effects are refused rather than decoded into memory (about 25 minutes).
constexpr int kMaxFrames = 1 << 26;

} // namespace

AudioPlayback_Mixer::AudioPlayback_Mixer(AudioOutput& output) : output(output) {}

AudioPlayback_Mixer::~AudioPlayback_Mixer()
{
    // Queued tasks use this object, so they must finish before its members go; then the output
    // gives up its pointer to the mixer.
    queue.Sync([] {});
    output.RemoveSource(&mixer);
}

void AudioPlayback_Mixer::startSoundSystem()
{
    queue.Async([this] { output.AddSource(&mixer); });
    setWaveVolume(waveVolume);
    std::lock_guard<std::mutex> guard(lock);
    // The source has just been queued for adding, so a restart left over from an interruption is
    // no longer needed.
    needsRestart = false;
}

void AudioPlayback_Mixer::terminateSoundSystem()
{
    queue.Async([this] { output.RemoveSource(&mixer); });
}

int AudioPlayback_Mixer::loadWave(const char* path)
{
    const std::string file = path ? path : "";
    // Only a missing file falls back to Ogg; a WAVE file that exists but cannot be read gives -1
    // below.
    if (!soundFileExists(file) || hasSoundExtension(file, "ogg"))
        return loadOgg(file);
    WavFile wav;
    const WavError error = readWavFile(file.c_str(), wav);
    if (error != WavError::None) {
        reportWaveFault(error, file);
        return -1;
    }
    const std::vector<float> samples = wavSamplesToFloat(wav);
    return store(makePcmBuffer(samples.data(), wav.Frames(), wav.format.channels, int(wav.format.sampleRate)));
}

// An Ogg Vorbis file, or the one of the same name when a file is missing.
int AudioPlayback_Mixer::loadOgg(const std::string& path)
{
    const std::string oggPath = withSoundExtension(path, ".ogg");
    std::vector<char> file;
    if (!cp_readFile(oggPath.c_str(), file)) {
        cp_log("Failed to open file: %s (%s)\n", std::strerror(errno), oggPath.c_str());
        return -1;
    }
    VorbisDecoder vorbis;
    std::string why;
    if (!vorbis.Open(file, &why)) {
        cp_log("Failed to decode file (%s): %s\n", oggPath.c_str(), why.c_str());
        return -1;
    }
    // Decoded piece by piece: the length the last page declares is not what sizes the buffer.
    const int channels = vorbis.Channels();
    std::vector<float> samples;
    std::vector<int16_t> piece(size_t(4096) * size_t(channels));
    int read = 0;
    // The limit is tested before each read, so samples can pass it by one piece at most, and the
    // check below then refuses the effect. The <= lets a stream of exactly kMaxFrames frames reach
    // its end and be accepted.
    while (channels <= 2 && samples.size() <= size_t(kMaxFrames) * size_t(channels) &&
           (read = vorbis.Read(piece.data(), 4096)) > 0) {
        std::transform(piece.begin(), piece.begin() + read * channels, std::back_inserter(samples),
            [](int16_t s) { return float(s) / 32768.0f; });
    }
    const size_t frames = samples.size() / size_t(channels);
    // A negative read refuses the whole effect, even when earlier pieces decoded well.
    if (read < 0 || channels > 2 || frames > size_t(kMaxFrames)) {
        cp_log("Failed to decode file (%s): %d channels, %zu frames decoded\n", oggPath.c_str(), channels, frames);
        return -1;
    }
    return store(makePcmBuffer(samples.data(), frames, channels, int(vorbis.Rate())));
}

int AudioPlayback_Mixer::store(PcmBuffer decoded)
{
    const int handle = nextHandle++;
    // The handle counts as loaded at once, although its buffer arrives through the queue. The task
    // holds a shared pointer, so queueing copies no samples.
    loaded.insert(handle);
    auto buffer = std::make_shared<const PcmBuffer>(std::move(decoded));
    queue.Async([this, handle, buffer] { buffers[handle] = buffer; });
    return handle;
}

bool AudioPlayback_Mixer::freeWave(int handle)
{
    // The erase count makes a second free return false. The buffer itself is dropped behind any
    // plays already queued for it.
    if (loaded.erase(handle) == 0)
        return false;
    queue.Async([this, handle] { buffers.erase(handle); });
    return true;
}

int AudioPlayback_Mixer::getPlayerNode()
{
    // Voices are handed out in turn, whether or not one is still sounding; after kVoices - 1 comes
    // 0.
    const int voice = nextPlayer;
    nextPlayer = (nextPlayer + 1) % VoiceMixer::kVoices;
    return voice;
}

bool AudioPlayback_Mixer::playWave(int handle)
{
    checkIfNeedsRestart();
    // True from here on means that the play was queued, not that it is already heard.
    if (loaded.count(handle) == 0)
        return false;
    queue.Async([this, handle] {
        const auto it = buffers.find(handle);
        if (it != buffers.end())
            mixer.Schedule(getPlayerNode(), it->second);
    });
    return true;
}

bool AudioPlayback_Mixer::stopAllWaves()
{
    checkIfNeedsRestart();
    queue.Async([this] { mixer.SilenceAll(); });
    return true;
}

void AudioPlayback_Mixer::setWaveVolume(int volume)
{
    waveVolume = volume;
    queue.Async([this, volume] { mixer.SetVolume(float(volume) / 100.0f); });
}

void AudioPlayback_Mixer::checkIfNeedsRestart()
{
    // The first play or stop after an interruption puts the mixer back on the output, removing it
    // first so that it is not added twice. startSoundSystem must not be called here: it takes this
    // same non-recursive lock and would deadlock.
    std::lock_guard<std::mutex> guard(lock);
    if (needsRestart) {
        needsRestart = false;
        terminateSoundSystem();
        queue.Async([this] { output.AddSource(&mixer); });
    }
}

void AudioPlayback_Mixer::audioInterruptionCallback(unsigned type)
{
    // The end of an interruption needs no work, as checkIfNeedsRestart reconnects on the next use.
    if (type != AUDIO_INTERRUPTION_BEGAN)
        return;
    // Sync instead of Async, so the mixer is off the output before this returns.
    queue.Sync([this] { output.RemoveSource(&mixer); });
    std::lock_guard<std::mutex> guard(lock);
    needsRestart = true;
}

bool AudioPlayback_Mixer::deviceOpenWithFormat(int32_t, int32_t, uint32_t, AudioDeviceFill, uint64_t, void*)
{
    // This engine offers no streaming output, so every request is refused.
    return false;
}

void AudioPlayback_Mixer::waitForQueue()
{
    queue.Sync([] {});
}
