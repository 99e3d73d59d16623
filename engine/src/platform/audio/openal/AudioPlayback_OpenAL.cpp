/*
 * Plays sound effects through OpenAL, each loaded effect being one OpenAL buffer whose name is the
 * handle, and each playing one taking a source from a fixed pool. startSoundSystem must come
 * first: without a context loads answer -1, and without the pool plays answer false. A slot stays
 * tied to its buffer after the sound ends, until it is reused or the effect is freed. stopAllWaves
 * hands the playing sources to a detached thread that fades them, and each slot's fadeState and
 * mutex settle who may touch it meanwhile. Streaming is passed on to a single AlStream.
 */
#include "AudioPlayback_OpenAL.h"

#include "AlStream.h"
#include "platform/audio/WavFile.h"
#include "alErrors.h"
#include "platform/cp_log.h"
#include "platform/cp_thread.h"
#include "platform/files/cp_path.h"
#include "oggToWav.h"
#include "platform/audio/soundFiles.h"

#include <AL/alext.h>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// Reads the device's error, which OpenAL keeps apart from the one alGetError returns. Reading also
// clears it, so each call reports only what happened since the last.
bool alcFailed(ALCdevice* device, const char* text)
{
    const ALCenum error = alcGetError(device);
    if (error == ALC_NO_ERROR)
        return false;
    cp_log("OpenAL: %s (%d)\n", text, int(error));
    return true;
}

void sleepMicroseconds(int microseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

// The converted copy of an effect sits at the same relative path under the temporary folder.
// A path that climbs out of its folder ("..") gets no copy, so a conversion never writes
// outside the temporary folder.
bool temporaryPathFor(const std::string& path, std::string* out)
{
    // Folding the path first leaves any climb at its front, where one comparison finds it:
    // "a/../../b" becomes "../b". Dropping the root turns "/sfx/hit.wav" into "sfx/hit.wav", which
    // can sit under the temporary folder.
    const std::filesystem::path inside = std::filesystem::path(path).lexically_normal().relative_path();
    if (inside.empty() || *inside.begin() == "..")
        return false;
    *out = cp_tempPath(inside.c_str());
    return !out->empty();
}

// Only 8- and 16-bit integer samples go to OpenAL as they are; wider ones are sent as 16-bit.
bool sentAsStored(const WavFormat& f)
{
    return f.formatTag == WAV_FORMAT_PCM && (f.bitsPerSample == 8 || f.bitsPerSample == 16);
}

ALenum getALFormat(const WavFormat& f)
{
    // Must agree with what loadWaveFile sends: samples it widens are 16-bit whatever the file
    // says, so a 24-bit mono file gives AL_FORMAT_MONO16.
    const bool eightBit = sentAsStored(f) && f.bitsPerSample == 8;
    if (f.channels == 1)
        return eightBit ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return eightBit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

} // namespace

AudioPlayback_OpenAL::AudioPlayback_OpenAL(OpenALOutput output) : outputChoice(output), fadeSleep(sleepMicroseconds) {}

AudioPlayback_OpenAL::~AudioPlayback_OpenAL()
{
    // Fade threads use this object and its slots, so they must end before anything is taken down.
    // The stream goes next, while its thread still has a context to delete its source and buffers
    // in.
    waitForFades();
    stream.reset();
    if (alContext)
        alcMakeContextCurrent(alContext); // the names below are this context's
    // Sources go before the buffers, because OpenAL refuses to delete a buffer that a source still
    // holds.
    if (alSources)
        for (AlSourceSlot& slot : *alSources)
            alDeleteSources(1, &slot.source);
    for (int handle : loaded) {
        const ALuint buffer = ALuint(handle);
        alDeleteBuffers(1, &buffer);
    }
    if (alContext) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(alContext);
    }
    if (alDevice)
        alcCloseDevice(alDevice);
}

void AudioPlayback_OpenAL::startSoundSystem()
{
    if (started)
        return;
    // Set before the attempt, so a failed start is not tried again by a later call.
    started = true;
    if (outputChoice.loopbackRate > 0) {
        // The loopback calls belong to an extension and are looked up at run time. The attributes
        // ask for stereo floats, the layout renderLoopback hands to its caller.
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        alDevice = openLoopback ? openLoopback(nullptr) : nullptr;
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, outputChoice.loopbackRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
        alContext = alDevice ? alcCreateContext(alDevice, attributes) : nullptr;
    } else {
        alDevice = alcOpenDevice(outputChoice.deviceName);
        alContext = alDevice ? alcCreateContext(alDevice, nullptr) : nullptr;
    }
    if (!alContext || !alcMakeContextCurrent(alContext)) {
        // Said once; from here on every load answers -1 without a line of its own.
        cp_log("OpenAL: no audio device, sound effects are silent\n");
        if (alContext)
            alcDestroyContext(alContext);
        if (alDevice)
            alcCloseDevice(alDevice);
        alContext = nullptr;
        alDevice = nullptr;
        return;
    }
    // Made only once a context is current, so the other methods can take a null alSources to mean
    // that there is no sound.
    alSources = std::make_unique<std::array<AlSourceSlot, kSources>>();
    alGetError();
    for (AlSourceSlot& slot : *alSources) {
        alGenSources(1, &slot.source);
        alFailed("Error generating source");
    }
}

// Finds the WAVE file to load and returns its handle, or -1. An existing "hit.wav" is loaded
// directly. An existing "hit.ogg", or a missing "hit.wav" with a "hit.ogg" beside it, is loaded
// from the temporary "hit.wav".
int AudioPlayback_OpenAL::loadWave(const char* path)
{
    if (!alContext)
        return -1;
    const std::string native = cp_path(path);
    const bool exists = soundFileExists(native);
    if (exists && !hasSoundExtension(native, "ogg"))
        return loadWaveFile(native, path);

    // An Ogg file, or a missing file served from the Ogg file of the same name: a converted
    // WAVE copy in the temporary folder, made once and kept across runs.
    std::string copy;
    if (!temporaryPathFor(exists ? withSoundExtension(native, ".wav") : native, &copy)) {
        cp_log("%s: %s\n", wavErrorText(WavError::Open), native.c_str());
        return -1;
    }
    const std::string ogg = exists ? native : withSoundExtension(native, ".ogg");
    // The conversion's result isn't checked here: if no copy came of it, loadWaveFile fails to
    // read one and reports that.
    if (!soundFileExists(copy) && soundFileExists(ogg))
        convertOggToWav(ogg.c_str(), copy.c_str());
    return loadWaveFile(copy, path);
}

int AudioPlayback_OpenAL::loadWaveFile(const std::string& file, const char* callerPath)
{
    WavFile wav;
    const WavError error = readWavFile(file.c_str(), wav);
    if (error != WavError::None) {
        reportWaveFault(error, file);
        return -1;
    }
    const ALenum format = getALFormat(wav.format);
    // Declared out here because data may point into it until alBufferData has copied the samples.
    std::vector<int16_t> widened;
    const void* data = wav.data.data();
    size_t bytes = wav.data.size();
    if (!sentAsStored(wav.format)) {
        widened = wavSamplesTo16(wav);
        data = widened.data();
        bytes = widened.size() * sizeof(int16_t);
    }

    // Drops any error left by earlier calls, which would otherwise be blamed on this file.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alFailedForFile(callerPath, "Error generating buffer"))
        return -1;
    alBufferData(buffer, format, data, ALsizei(bytes), ALsizei(wav.format.sampleRate));
    if (alFailedForFile(callerPath, "Error buffering audio")) {
        // The name was already generated, so a failed upload has to give it back; only buffers
        // that hold sound enter loaded.
        alDeleteBuffers(1, &buffer);
        return -1;
    }
    loaded.insert(int(buffer));
    return int(buffer);
}

// If the query fails, state stays 0 and the source counts as not playing.
bool AudioPlayback_OpenAL::sourcePlaying(const AlSourceSlot& slot) const
{
    ALint state = 0;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Picks a slot, binds the buffer to it and returns its index, or -1. Slots that were never used or
// were given back by freeWave come first, then those whose sound has ended. Both kinds have a
// source that isn't playing, which OpenAL requires before its buffer may change.
int AudioPlayback_OpenAL::getSourceForBuffer(int handle)
{
    int chosen = -1;
    for (int i = 0; i < kSources && chosen < 0; ++i)
        if (!(*alSources)[size_t(i)].inUse)
            chosen = i;
    for (int i = 0; i < kSources && chosen < 0; ++i) {
        const AlSourceSlot& slot = (*alSources)[size_t(i)];
        // A fading slot is passed over even if its source has already stopped, since the fade
        // thread may still set its gain or stop it.
        if (slot.fadeState == 0 && !sourcePlaying(slot))
            chosen = i;
    }
    if (chosen < 0)
        return -1;
    AlSourceSlot& slot = (*alSources)[size_t(chosen)];
    slot.inUse = true;
    slot.buffer = handle;
    alSourcei(slot.source, AL_BUFFER, 0);
    alFailedForSource(slot.source, "Error clearing source's buffer");
    alSourcei(slot.source, AL_BUFFER, ALint(handle));
    alFailedForSource(slot.source, "Error binding buffer to source");
    // Every bind sets the gain: a slot that was faded out would otherwise play nearly silent.
    alSourcef(slot.source, AL_GAIN, float(waveVolume) / 100.0f);
    alFailedForSource(slot.source, "Error setting gain for source");
    return chosen;
}

// Each call takes a slot of its own, so the same effect can overlap itself. Handles that were
// never loaded, or are already freed, are refused before any source is touched.
bool AudioPlayback_OpenAL::playWave(int handle)
{
    if (!alSources || loaded.count(handle) == 0)
        return false;
    alGetError();
    const int slot = getSourceForBuffer(handle);
    if (slot < 0)
        return false; // all 24 sources are playing: the effect is dropped
    const ALuint source = (*alSources)[size_t(slot)].source;
    alSourcePlay(source);
    return !alFailedForSource(source, "Error playing source");
}

bool AudioPlayback_OpenAL::freeWave(int handle)
{
    // Erasing doubles as the check: an unknown handle, or one freed before, answers false. A
    // handle found here also proves that alSources exists, since loading needs the context.
    if (loaded.erase(handle) == 0)
        return false;
    alGetError();
    // One effect may sit on several slots, and each of them has to let go of the buffer before it
    // can be deleted.
    for (AlSourceSlot& slot : *alSources) {
        if (!slot.inUse || slot.buffer != handle)
            continue;
        if (slot.fadeState != 0) {
            // Asks the fade-out thread to give the slot back and waits until it has; when the
            // thread has not taken the slot yet, it finds it given back and leaves it alone.
            slot.fadeState = 2;
            std::lock_guard<std::mutex> wait(slot.mutex);
            slot.fadeState = 0;
        }
        slot.inUse = false;
        slot.buffer = -1;
        alSourceStop(slot.source);
        alFailedForSource(slot.source, "Error stopping source");
        alSourcei(slot.source, AL_BUFFER, 0);
        alFailedForSource(slot.source, "Error setting source");
    }
    const ALuint buffer = ALuint(handle);
    alDeleteBuffers(1, &buffer);
    alFailed("Error deleting buffer");
    return true;
}

// Starts the fade and returns without waiting for it. Slots already fading are not entered twice.
bool AudioPlayback_OpenAL::stopAllWaves()
{
    if (!alSources)
        return true;
    auto job = std::make_unique<AlFadeJob>();
    // The fade starts from the volume of this moment, kept in the job so that the thread doesn't
    // read waveVolume while the game changes it.
    job->volume = waveVolume;
    bool any = false;
    for (size_t i = 0; i < kSources; ++i) {
        AlSourceSlot& slot = (*alSources)[i];
        if (slot.fadeState == 0 && sourcePlaying(slot)) {
            job->slots[i] = &slot;
            // Marked before the thread exists, so that a play straight after this call can't take
            // the slot.
            slot.fadeState = 1;
            any = true;
        }
    }
    if (!any)
        return true;
    {
        std::lock_guard<std::mutex> lock(fadesMutex);
        // Counted before the thread starts; otherwise waitForFades could see zero and return while
        // a fade was about to begin.
        ++fadesRunning;
    }
    const std::shared_ptr<AlFadeJob> shared = std::move(job);
    if (!cp_startDetachedThread("sound fade thread", [this, shared] { fadeOut(shared); })) {
        // No thread: the entered sources stop at once.
        for (AlSourceSlot* slot : shared->slots) {
            if (!slot)
                continue;
            alSourceStop(slot->source);
            slot->fadeState = 0;
        }
        std::lock_guard<std::mutex> lock(fadesMutex);
        --fadesRunning;
    }
    return true;
}

// Runs on the fade thread. A slot's fadeState is 1 while it fades, 2 once freeWave wants it back
// and 0 when it is released. The thread holds the mutex of each slot it fades, and that mutex is
// what freeWave waits on.
void AudioPlayback_OpenAL::fadeOut(const std::shared_ptr<AlFadeJob>& job)
{
    std::array<std::unique_lock<std::mutex>, kSources> held;
    for (size_t i = 0; i < kSources; ++i) {
        if (!job->slots[i])
            continue;
        held[i] = std::unique_lock<std::mutex>(job->slots[i]->mutex);
        if (job->slots[i]->fadeState != 1) {
            // Freed before this thread got to it: the slot may already play something new.
            held[i].unlock();
            job->slots[i] = nullptr;
        }
    }

    // From the volume down, halving at each step: 13 steps from 1 to 1/4096.
    for (float gain = float(job->volume) / 100.0f; gain > 0.0002f; gain /= 2) {
        for (size_t i = 0; i < kSources; ++i) {
            AlSourceSlot* slot = job->slots[i];
            if (!slot)
                continue;
            if (slot->fadeState == 2) {
                alSourceStop(slot->source);
                // Cleared before the unlock, so freeWave wakes to a slot that is already stopped
                // and released.
                slot->fadeState = 0;
                held[i].unlock();
                job->slots[i] = nullptr;
            } else {
                alSourcef(slot->source, AL_GAIN, gain);
            }
        }
        // At volume 100 the 13 steps ask for 650 microseconds of sleep in all. At volume 0 the
        // loop body never runs and the sources stop at once.
        fadeSleep(50);
    }
    for (size_t i = 0; i < kSources; ++i) {
        AlSourceSlot* slot = job->slots[i];
        if (!slot)
            continue;
        // Stopped before fadeState returns to 0, because from then on the game thread may bind and
        // play the slot again, and a late stop would cut off the new effect.
        alSourceStop(slot->source);
        slot->fadeState = 0;
        held[i].unlock();
    }
    // The notify happens under the lock as the last use of this object: once the lock is free, a
    // waiting destructor may go on and destroy it.
    std::lock_guard<std::mutex> lock(fadesMutex);
    if (--fadesRunning == 0)
        fadesEnded.notify_all();
}

void AudioPlayback_OpenAL::waitForFades()
{
    std::unique_lock<std::mutex> lock(fadesMutex);
    fadesEnded.wait(lock, [this] { return fadesRunning == 0; });
}

// Takes a percentage, so 50 sets a gain of 0.5. Without sources the value is only stored. With a
// fade running, the call returns only after a pass that met no fading slot.
void AudioPlayback_OpenAL::setWaveVolume(int volume)
{
    waveVolume = volume;
    if (!alSources)
        return;
    // Fading sources are left to their fade; passes repeat until none was skipped.
    bool skipped = true;
    while (skipped) {
        skipped = false;
        for (AlSourceSlot& slot : *alSources) {
            if (slot.fadeState != 0) {
                sleepMicroseconds(10);
                skipped = true;
                continue;
            }
            // Slots already set in an earlier pass are set again to the same gain, which changes
            // nothing.
            alSourcef(slot.source, AL_GAIN, float(volume) / 100.0f);
            alFailedForSource(slot.source, "Error setting gain for source");
        }
    }
}

void AudioPlayback_OpenAL::audioInterruptionCallback(unsigned type)
{
    if (!alContext)
        return;
    // The context is detached before it is suspended, and made current again before it is resumed.
    // Other types are ignored.
    if (type == AUDIO_INTERRUPTION_BEGAN) {
        alcMakeContextCurrent(nullptr);
        alcFailed(alDevice, "Error clearing current context");
        alcSuspendContext(alContext);
        alcFailed(alDevice, "Error clearing current context");
    } else if (type == AUDIO_INTERRUPTION_ENDED) {
        alcMakeContextCurrent(alContext);
        alcFailed(alDevice, "Error re-setting current context");
        alcProcessContext(alContext);
        alcFailed(alDevice, "Error processing current context");
    }
}

bool AudioPlayback_OpenAL::deviceOpenWithFormat(int32_t sampleFormat, int32_t channels, uint32_t sampleRate,
                                                AudioDeviceFill fill, uint64_t bufferTimeMs, void* userData)
{
    // Only one stream at a time: a second open answers false and leaves the first one running.
    if (stream)
        return false;
    stream = AlStream::Open(sampleFormat, channels, sampleRate, fill, bufferTimeMs, userData);
    return stream != nullptr;
}

void AudioPlayback_OpenAL::deviceStartPlayback()
{
    if (stream)
        stream->StartPlayback();
}

void AudioPlayback_OpenAL::deviceStopPlayback()
{
    if (stream)
        stream->StopPlayback();
}

void AudioPlayback_OpenAL::deviceFlushBuffer()
{
    if (stream)
        stream->FlushBuffer();
}

bool AudioPlayback_OpenAL::deviceClose()
{
    if (!stream)
        return false;
    // Destroying the stream joins its thread, so the callback isn't called again once this
    // returns, and its user data may then be released.
    stream.reset();
    return true;
}

// Renders the next frames of a loopback device into stereo, which needs room for 2 * frames
// floats. Answers false on an ordinary output or when the device couldn't be opened.
bool AudioPlayback_OpenAL::renderLoopback(float* stereo, int frames)
{
    if (outputChoice.loopbackRate <= 0 || !alDevice)
        return false;
    // Looked up once, at the first call that gets this far, and kept for later ones.
    static const auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!render)
        return false;
    render(alDevice, stereo, frames);
    return true;
}
